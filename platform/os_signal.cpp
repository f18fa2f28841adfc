// Quit requests from signals. The handler only writes a byte to a pipe (safe in a signal
// handler); the event loop watches the pipe and posts the quit request on the main thread.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/os_app.h"
#include "platform/os_message.h"
#include "platform/os_msgbox.h"

namespace {

int pipe_fds[2] = {-1, -1};

extern "C" void on_signal(int)
{
    int saved = errno;
    char byte = 1;
    ssize_t written = write(pipe_fds[1], &byte, 1);
    (void)written;  // a full pipe already holds a request
    errno = saved;
}

void drain_and_quit()
{
    char buffer[64];
    while (read(pipe_fds[0], buffer, sizeof buffer) > 0) {
    }
    os_message_boxes_dismiss();
    os_post_quit_message(0);
}

}  // namespace

bool os_quit_on_signals()
{
    if (pipe_fds[0] >= 0) return true;
    if (!os_app_start(0, nullptr)) return false;
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier = new QSocketNotifier(pipe_fds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { drain_and_quit(); });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}
