#pragma once

// The Qt back end's widgets behind the class library's types, for the back end itself and for
// tests that look at what Qt shows.

#include "ToolkitParts.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QIcon>
#include <QMimeData>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TForm::Window : public QWidget {
public:
    explicit Window(TForm& form);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Local files are taken, and nothing else: text, remote addresses and folders are refused
    // while they are dragged, so the pointer shows that nothing would happen.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TForm& form_;
};

// The local files a drag carries, in its order; nothing when it carries anything else (text,
// remote addresses, folders).
std::optional<std::vector<std::string>> DroppedFiles(const QMimeData& data);

class TButton::Control : public QPushButton {
public:
    Control(TButton& button, QWidget* parent);

protected:
    // A plain Qt window clicks a focused button only on Space; Enter clicks it too.
    void keyPressEvent(QKeyEvent* event) override;
};

class TerminationSignals;
class BlockedClose;

class TApplication::Toolkit : public QApplication {
public:
    using QApplication::QApplication;
    ~Toolkit() override;

    std::unique_ptr<TerminationSignals> terminationSignals;
    std::unique_ptr<BlockedClose> blockedClose;
};

inline QWidget* WidgetOf(const TForm& form) {
    return WindowOf(form);
}

// The window a dialog or box belongs to: the active window, else the form's (which may be none).
inline QWidget* OwnerWindow(const TForm* form) {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return form ? WidgetOf(*form) : nullptr;
}
inline QPushButton* WidgetOf(const TButton& button) {
    return ControlOf(button);
}

// The font as Qt draws it: where the named family is missing, one of the same line height.
QFont QtFont(const TFont& font);

// Reads a PNG icon from the resources.
QIcon loadIcon(const QString& path);

} // namespace platform
