// Trial connections to the displays, made before Qt starts: a few milliseconds on a local display.

#include "DisplayChoice.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstdarg>
#include <cstdio>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Also refuses a screen number the server does not have (":0.5"), on which Qt would fail too.
bool canReachX11(const std::string& display) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    const bool reached = xcb_connection_has_error(connection) == 0 &&
                         screen < xcb_setup_roots_length(xcb_get_setup(connection));
    xcb_disconnect(connection);
    return reached;
}

void ignoreWaylandLog(const char*, va_list) {}
void printWaylandLog(const char* format, va_list arguments) {
    std::vfprintf(stderr, format, arguments);
}

bool canReachWayland(const std::string& display) {
    // libwayland explains a failure on stderr itself (an unset XDG_RUNTIME_DIR); the program's
    // own line says it instead.
    wl_log_set_handler_client(ignoreWaylandLog);
    wl_display* connection = wl_display_connect(display.c_str());
    wl_log_set_handler_client(printWaylandLog);
    if (!connection)
        return false;
    wl_display_disconnect(connection);
    return true;
}

bool hasWaylandPlugin() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty();
}

} // namespace

DisplayProbes SystemDisplayProbes() {
    return {canReachX11, canReachWayland, hasWaylandPlugin};
}

} // namespace platform
