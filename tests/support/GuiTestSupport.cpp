#include "GuiTestSupport.h"

#include "TestFiles.h"
#include "TextBreaks.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace testing_support {

namespace {
constexpr int pollMs = 10;
constexpr int giveUpTicks = 500; // 5 s on one dialog
} // namespace

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    return testing_support::waitUntil(done, std::chrono::milliseconds(timeoutMs),
                                      [] { QTest::qWait(pollMs); });
}

ModalDialogs::ModalDialogs(std::vector<Action> actions)
    : actions_(std::move(actions)), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
    timer_->start(pollMs);
}

ModalDialogs::~ModalDialogs() = default;

void ModalDialogs::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        current_ = nullptr;
        return;
    }
    if (modal == current_) {
        // Acted on, still open: close it after a while, so that the test fails instead of hangs.
        if (++ticksOnCurrent_ > giveUpTicks) {
            ++unexpected_;
            modal->close();
        }
        return;
    }
    if (QApplication::activeWindow() != modal)
        return;
    current_ = modal;
    ticksOnCurrent_ = 0;
    Seen seen{modal->metaObject()->className(), modal->windowTitle(), {}, 0};
    if (const auto* box = qobject_cast<QMessageBox*>(modal)) {
        // What the reader sees: the invisible breaks let into long runs are left out.
        seen.text = box->text().remove(platform::AnywhereBreak);
        seen.icon = box->icon();
    }
    seen_.push_back(seen);
    if (seen_.size() > actions_.size()) {
        ++unexpected_;
        modal->close();
        return;
    }
    actions_[seen_.size() - 1](modal);
}

void pressKey(QWidget* dialog, int key) {
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

} // namespace testing_support
