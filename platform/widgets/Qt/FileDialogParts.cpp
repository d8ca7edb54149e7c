#include "FileDialogParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>

namespace platform {

QComboBox* FileTypeComboOf(const QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QLineEdit* FileNameEditOf(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QListView* FileListOf(const QFileDialog& dialog) {
    return dialog.findChild<QListView*>(QStringLiteral("listView"));
}

QWidget* PlacesBarOf(const QFileDialog& dialog) {
    return dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
}

} // namespace platform
