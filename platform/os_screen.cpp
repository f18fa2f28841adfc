// Display change notices: Qt's screen signals become WM_DISPLAYCHANGE for the top-level windows.
#include "platform/os_screen.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include "platform/os_app.h"
#include "platform/os_window.h"

namespace {

// Set once and never cleared, so the primaryScreenChanged connection is made only once.
bool watching = false;
// Kept so that follow can drop the old primary screen's connections before it makes new ones.
QMetaObject::Connection screen_connections[3];

void post_change()
{
    // The screen is read when the notice is posted, so each notice carries current values; with no
    // screen nothing is posted.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect geometry = screen->geometry();
    os_lparam size = os_make_lparam(geometry.width(), geometry.height());
    auto depth = static_cast<os_wparam>(screen->depth());
    // The lambda captures nothing so that it converts to a plain function pointer; the values
    // reach it through ref instead.
    struct Notice {
        os_wparam depth;
        os_lparam size;
    } notice{depth, size};
    os_enum_windows(
        [](os_hwnd window, void* ref) {
            const auto* each = static_cast<const Notice*>(ref);
            // Only windows without a parent get the notice; returning true keeps the enumeration
            // going.
            if (!os_get_parent(window)) os_post_message(window, WM_DISPLAYCHANGE, each->depth, each->size);
            return true;
        },
        &notice);
}

void follow(QScreen* screen)
{
    // Disconnecting first stops a screen that is no longer primary from posting notices; an empty
    // connection is simply not disconnected.
    for (QMetaObject::Connection& connection : screen_connections) QObject::disconnect(connection);
    if (!screen) return;
    screen_connections[0] = QObject::connect(screen, &QScreen::geometryChanged, screen, [] { post_change(); });
    screen_connections[1] = QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, screen, [] { post_change(); });
    screen_connections[2] = QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, screen, [] { post_change(); });
}

}  // namespace

bool os_screen_watch()
{
    if (watching) return true;
    // The application must exist before qGuiApp is used below.
    if (!os_app_start(0, nullptr)) return false;
    watching = true;
    follow(QGuiApplication::primaryScreen());
    // A new primary screen is followed and announced at once, since its size can differ without
    // any of its own signals firing.
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, qGuiApp, [](QScreen* screen) {
        follow(screen);
        post_change();
    });
    return true;
}
