/*
 * Looks up two X atoms once, at construction, then compares each native event with them to
 * recognise a window manager's request to close the main window. If a modal widget is active at
 * that moment, onClose_ runs; the event is passed on to Qt in either case. The QApplication must
 * exist before the object is constructed, since the connection comes from qApp.
 */
#include "BlockedClose.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {
namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    // The 1 asks only for an atom that already exists, so an unknown name gives 0, as a failed
    // request does; a 0 for WM_DELETE_WINDOW switches the filter off.
    const auto cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

BlockedClose::BlockedClose(std::function<std::uintptr_t()> mainWindow,
                           std::function<void()> onClose)
    : mainWindow_(std::move(mainWindow)), onClose_(std::move(onClose)) {
    // Only on X11: elsewhere (Wayland, offscreen) there is no connection to ask.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        protocolsAtom_ = internAtom(connection, "WM_PROTOCOLS");
        deleteWindowAtom_ = internAtom(connection, "WM_DELETE_WINDOW");
    }
}

bool BlockedClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (deleteWindowAtom_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 161 & 0x7f is 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
    // data32 is meaningful only at format 32, so the format is tested before it.
    if (request->type != protocolsAtom_ || request->format != 32 ||
        request->data.data32[0] != deleteWindowAtom_ || request->window != mainWindow_())
        return false;
    if (QApplication::activeModalWidget())
        onClose_();
    return false; // Qt goes on as it would; unblocked, it closes the window itself
}

} // namespace platform
