// The progress window. The process it reports on keeps the main thread busy, so the window is
// painted from inside each percentage update, and at most every few tens of milliseconds. Times
// are read from the program's clock and the hide delay is one of its timers, so that tests can
// say when they pass.
#include "platform/os_progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/os_app.h"
#include "platform/os_progress.h"
#include "platform/os_timer.h"

namespace {

constexpr uint64_t repaint_every_ms = 40;

struct ProgressWindow {
    QPointer<QWidget> window;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    uintptr_t hide_timer = 0;    // running while percentages keep coming
    bool started = false;        // a process is reporting, since started_ms
    uint64_t started_ms = 0;
    bool painted = false;        // the window was painted at painted_ms
    uint64_t painted_ms = 0;
    os_progress_hook previous = nullptr;
    bool installed = false;
} progress;

void stop_hide_timer()
{
    if (progress.hide_timer) os_kill_timer(nullptr, progress.hide_timer);
    progress.hide_timer = 0;
}

void hide_window()
{
    stop_hide_timer();
    if (progress.window) progress.window->hide();
    progress.started = false;
}

void hide_timer_fired(os_hwnd, uint32_t, uintptr_t, uint32_t) { hide_window(); }

void restart_hide_timer()
{
    stop_hide_timer();
    progress.hide_timer = os_set_timer(nullptr, 0, OS_PROGRESS_HIDE_AFTER_MS, hide_timer_fired);
}

void make_window(const QString& title, const QString& text)
{
    auto* window = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(16, 12, 16, 14);
    progress.label = new QLabel(text, window);
    progress.bar = new QProgressBar(window);
    progress.bar->setRange(0, 100);
    progress.bar->setMinimumWidth(280);
    layout->addWidget(progress.label);
    layout->addWidget(progress.bar);
    progress.window = window;
}

void show_percent(int percent)
{
    if (progress.previous) progress.previous(percent);
    if (!progress.window) return;
    // A pause longer than the hide delay means this is a new process.
    const uint64_t now = os_ticks_ms();
    if (!progress.started || (!progress.window->isVisible() && !progress.hide_timer)) {
        progress.started = true;
        progress.started_ms = now;
    }
    restart_hide_timer();
    if (now - progress.started_ms < OS_PROGRESS_SHOW_AFTER_MS) return;
    progress.bar->setValue(percent);
    if (!progress.window->isVisible()) {
        progress.window->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            progress.window->move(area.center() - progress.window->rect().center());
        }
        progress.window->show();
        progress.painted = false;
    }
    if (progress.painted && now - progress.painted_ms < repaint_every_ms) return;
    progress.painted = true;
    progress.painted_ms = now;
    // Only painting and the window system's own housekeeping run here: input waits for the
    // process to end.
    progress.window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void os_progress_window_install(const char* title, const char* text)
{
    if (!os_app_start(0, nullptr) || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    const QString title_text = QString::fromUtf8(title ? title : "");
    const QString line = QString::fromUtf8(text ? text : "");
    if (!progress.window) make_window(title_text, line);
    progress.window->setWindowTitle(title_text);
    progress.label->setText(line);
    if (!progress.installed) {
        progress.previous = os_progress_set_hook(show_percent);
        progress.installed = true;
    }
}

void os_progress_window_remove()
{
    if (!progress.installed) return;
    os_progress_set_hook(progress.previous);
    progress.previous = nullptr;
    progress.installed = false;
    stop_hide_timer();
    delete progress.window;
    progress = ProgressWindow{};
}

bool os_progress_window_shown() { return progress.window && progress.window->isVisible(); }
