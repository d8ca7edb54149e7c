/*
 * Searches the dialog's descendants by type and object name, giving null if none matches.
 */
#include "FileDialogTestParts.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>

namespace testing_support {

QLineEdit* FileNameEditOf(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QListView* FileListOf(const QFileDialog& dialog) {
    // The dialog owns the list; don't delete it.
    return dialog.findChild<QListView*>(QStringLiteral("listView"));
}

} // namespace testing_support
