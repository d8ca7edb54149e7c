#pragma once

// The parts of Qt's own file dialog that the Open dialog and its tests reach. Qt gives no handle
// on them but their object names, which are not part of its interface: this is the one place
// that knows those names, and a test fails if a Qt release renames them.

class QComboBox;
class QFileDialog;
class QLineEdit;
class QListView;
class QWidget;

namespace platform {

QComboBox* FileTypeComboOf(const QFileDialog& dialog);
QLineEdit* FileNameEditOf(const QFileDialog& dialog);
QListView* FileListOf(const QFileDialog& dialog);
QWidget* PlacesBarOf(const QFileDialog& dialog);

} // namespace platform
