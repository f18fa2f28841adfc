// The one QApplication of the process.
#include "platform/os_app.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
QApplication* application = nullptr;
int saved_argc = 0;
char* saved_argv[2] = {nullptr, nullptr};
char program_name[] = "quorix";
}  // namespace

bool os_display_available()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool x11 = display && *display;
    const bool wayland_shown = wayland && *wayland;
    // A platform named outright needs its own server (Qt ends the process when it is missing);
    // the others (offscreen, minimal, vnc and the like) need none.
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    if (platform.rfind("xcb", 0) == 0) return x11;
    if (platform.rfind("wayland", 0) == 0) return wayland_shown;
    if (!platform.empty()) return true;
    return x11 || wayland_shown;
}

bool os_app_start(int argc, char** argv)
{
    if (application) return true;
    if (!os_display_available()) return false;
    // Qt keeps references to argc and argv for the life of the application.
    saved_argc = 1;
    saved_argv[0] = (argc > 0 && argv && argv[0]) ? argv[0] : program_name;
    // Qt sets the locale from the environment; the program has chosen its own already.
    std::string locale = std::setlocale(LC_ALL, nullptr);
    application = new QApplication(saved_argc, saved_argv);
    std::setlocale(LC_ALL, locale.c_str());
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

bool os_app_started() { return application != nullptr; }

int os_process_id() { return static_cast<int>(getpid()); }
