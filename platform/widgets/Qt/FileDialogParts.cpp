/*
 * Finds the dialog's inner widgets by object name and type; the result is null when none matches,
 * so callers must test it.
 */
#include "FileDialogParts.h"

#include <QComboBox>
#include <QFileDialog>

namespace platform {

QComboBox* FileTypeComboOf(const QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QWidget* PlacesBarOf(const QFileDialog& dialog) {
    return dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
}

} // namespace platform
