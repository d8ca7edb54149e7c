#pragma once

// The parts of Qt's own file dialog that only the tests reach, found as FileDialogParts.h finds
// the ones the Open dialog uses: by the object names Qt gives them, which are not part of its
// interface. A test fails if a Qt release renames them.

class QFileDialog;
class QLineEdit;
class QListView;

namespace testing_support {

QLineEdit* FileNameEditOf(const QFileDialog& dialog);
QListView* FileListOf(const QFileDialog& dialog);

} // namespace testing_support
