#pragma once

// What the window tests share: an application object on Qt's offscreen platform, and a way to
// act inside a modal dialog while the code under test waits for it to close.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace testing_support {

// waitUntil (TestFiles.h) with Qt's events processed between two looks, as a window's test must.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Acts on each modal dialog as soon as it is the active window: a dialog's name field and keys
// only work once it has the focus. Use it around code that shows dialogs and waits for them:
//
//   ModalDialogs dialogs({[](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }});
//   form.Button1->click();
//
// Each dialog gets the next action in turn. A dialog beyond the actions, or one still open after
// its action and a timeout, is closed and counted as unexpected, so a test never hangs on one.
class ModalDialogs {
public:
    using Action = std::function<void(QWidget* dialog)>;
    explicit ModalDialogs(std::vector<Action> actions);
    ~ModalDialogs();

    struct Seen {
        QString className;
        QString title;
        QString text; // a message box's text
        int icon = 0; // a message box's QMessageBox::Icon
    };
    const std::vector<Seen>& seen() const { return seen_; }
    int unexpected() const { return unexpected_; }

private:
    void poll();

    std::vector<Action> actions_;
    std::vector<Seen> seen_;
    int unexpected_ = 0;
    QPointer<QWidget>
        current_; // cleared when the dialog goes, though the next may reuse its address
    int ticksOnCurrent_ = 0;
    std::unique_ptr<QTimer> timer_;
};

// Presses a key on a dialog's focused widget, as a user would.
void pressKey(QWidget* dialog, int key);

} // namespace testing_support
