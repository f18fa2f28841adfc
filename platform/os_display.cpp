// The X11 connection behind Qt.
#include <QGuiApplication>
#include <xcb/xcb.h>

#include "platform/os_app.h"
#include "platform/os_display_qt.h"

xcb_connection_t* os_display_xcb()
{
    // Qt is only asked for its native interface once the application has started. On a window
    // system other than X11 the interface is null, and so is the result.
    if (!os_app_started()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

_XDisplay* os_display_xlib()
{
    if (!os_app_started()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? reinterpret_cast<_XDisplay*>(x11->display()) : nullptr;
}

uint32_t os_display_root()
{
    xcb_connection_t* connection = os_display_xcb();
    if (!connection) return 0;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Only the first screen listed in the setup is used. A count of 0 gives 0, as when there is no
    // X11.
    return screens.rem ? screens.data->root : 0;
}

void os_display_flush()
{
    // Does nothing without an X11 connection.
    if (xcb_connection_t* connection = os_display_xcb()) xcb_flush(connection);
}
