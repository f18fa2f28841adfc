// The progress window. The process it reports on keeps the main thread busy, so the window is
// painted from inside each percentage update, and at most every few tens of milliseconds.
#include "platform/os_progress_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/os_app.h"
#include "platform/os_progress.h"

namespace {

constexpr qint64 repaint_every_ms = 40;

struct ProgressWindow {
    QPointer<QWidget> window;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    QTimer* hide_timer = nullptr;
    QElapsedTimer since_start;   // running while a process reports
    QElapsedTimer since_paint;
    os_progress_hook previous = nullptr;
    bool installed = false;
} progress;

void hide_window()
{
    if (progress.window) progress.window->hide();
    progress.since_start.invalidate();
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
    progress.hide_timer = new QTimer(window);
    progress.hide_timer->setSingleShot(true);
    QObject::connect(progress.hide_timer, &QTimer::timeout, window, hide_window);
    progress.window = window;
}

void show_percent(int percent)
{
    if (progress.previous) progress.previous(percent);
    if (!progress.window) return;
    // A pause longer than the hide delay means this is a new process.
    if (!progress.since_start.isValid() || (!progress.window->isVisible() && !progress.hide_timer->isActive()))
        progress.since_start.start();
    progress.hide_timer->start(OS_PROGRESS_HIDE_AFTER_MS);
    if (progress.since_start.elapsed() < OS_PROGRESS_SHOW_AFTER_MS) return;
    progress.bar->setValue(percent);
    if (!progress.window->isVisible()) {
        progress.window->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            progress.window->move(area.center() - progress.window->rect().center());
        }
        progress.window->show();
        progress.since_paint.invalidate();
    }
    if (progress.since_paint.isValid() && progress.since_paint.elapsed() < repaint_every_ms) return;
    progress.since_paint.start();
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
    delete progress.window;
    progress = ProgressWindow{};
}

bool os_progress_window_shown() { return progress.window && progress.window->isVisible(); }
