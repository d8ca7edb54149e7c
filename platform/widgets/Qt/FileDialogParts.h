#pragma once

// The parts of Qt's own file dialog that the Open dialog reaches. Qt gives no handle on them but
// their object names, which are not part of its interface: this is the one place in the program
// that knows those names, and a test fails if a Qt release renames them. The parts only the tests
// reach are found on the tests' side (tests/support/FileDialogTestParts.h).

class QComboBox;
class QFileDialog;
class QWidget;

namespace platform {

QComboBox* FileTypeComboOf(const QFileDialog& dialog);
QWidget* PlacesBarOf(const QFileDialog& dialog);

} // namespace platform
