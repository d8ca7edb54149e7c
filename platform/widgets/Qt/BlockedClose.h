#pragma once

// While a message box or dialog is up, Qt drops a request to close the window it blocks, so a
// drop of many files that each show a box could not be left. On X11 the window manager's request
// (the close button, the taskbar's Close) is seen here all the same and ends the program, as
// closing the main window does: the box returns and no further file is opened.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

namespace platform {

class BlockedClose : public QAbstractNativeEventFilter {
public:
    // onClose runs when the window manager asks to close mainWindow (an X window) while a modal
    // window blocks it.
    BlockedClose(std::function<std::uintptr_t()> mainWindow, std::function<void()> onClose);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<std::uintptr_t()> mainWindow_;
    std::function<void()> onClose_;
    std::uint32_t protocolsAtom_ = 0;
    std::uint32_t deleteWindowAtom_ = 0;
};

} // namespace platform
