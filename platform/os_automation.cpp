// Finding the platform's dialog controls by name and working them.
#include "platform/os_automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

// The widget NAME, preferring one that is shown.
QWidget* find(const char* name)
{
    // Returns null for a null name or before any QApplication exists. When several widgets share
    // the name, the first visible one wins; failing that, the first hidden one in allWidgets
    // order.
    if (!name || !qApp) return nullptr;
    QWidget* hidden = nullptr;
    const QString wanted = QString::fromUtf8(name);
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() != wanted) continue;
        if (widget->isVisible()) return widget;
        if (!hidden) hidden = widget;
    }
    return hidden;
}

// Copies at most size - 1 bytes of the UTF-8 text and always ends them with a NUL: with size 4,
// "hello" becomes "hel". Returns false only when there is no buffer or size is 0.
bool put(const QString& text, char* out, size_t size)
{
    QByteArray bytes = text.toUtf8();
    if (!out || size == 0) return false;
    size_t length = std::min(static_cast<size_t>(bytes.size()), size - 1);
    std::memcpy(out, bytes.constData(), length);
    out[length] = '\0';
    return true;
}

}  // namespace

// Only a visible, enabled button is clicked; click() emits the button's signals before returning.
bool os_automation_click(const char* name)
{
    auto* button = qobject_cast<QAbstractButton*>(find(name));
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

// The widget types are tried in the order below and the first match decides; a widget of any other
// type, or a null value, gives false.
bool os_automation_set(const char* name, const char* value)
{
    QWidget* widget = find(name);
    if (!widget || !value) return false;
    const QString text = QString::fromUtf8(value);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The text must match an item exactly and with case; when no item matches, the current
        // selection stays as it was.
        int index = combo->findText(text);
        if (index < 0) return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        if (items.isEmpty()) return false;
        list->setCurrentItem(items.first());
        return true;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        bool ok = false;
        // Text that is not an integer is refused; setValue clamps an out-of-range number to the
        // spin box's limits.
        int number = text.toInt(&ok);
        if (!ok) return false;
        spin->setValue(number);
        return true;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
        bool ok = false;
        double number = text.toDouble(&ok);
        if (!ok) return false;
        spin->setValue(number);
        return true;
    }
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        // Only the exact text "1" checks the box; any other value clears it.
        check->setChecked(text == "1");
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        // setText does not emit editingFinished, so it is emitted here, and handlers that wait for
        // the user to finish typing run as well.
        emit edit->editingFinished();
        return true;
    }
    return false;
}

// QCheckBox is tried before QAbstractButton, so a check box reports "1" or "0" to match
// os_automation_set, not its label. A widget of no listed type reports its window title.
bool os_automation_get(const char* name, char* out, size_t size)
{
    QWidget* widget = find(name);
    if (!widget) return false;
    if (auto* label = qobject_cast<QLabel*>(widget)) return put(label->text(), out, size);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return put(combo->currentText(), out, size);
    if (auto* list = qobject_cast<QListWidget*>(widget))
        return put(list->currentItem() ? list->currentItem()->text() : QString(), out, size);
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) return put(QString::number(spin->value()), out, size);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) return put(QString::number(spin->value()), out, size);
    if (auto* check = qobject_cast<QCheckBox*>(widget)) return put(check->isChecked() ? "1" : "0", out, size);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return put(edit->text(), out, size);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) return put(QString::number(bar->value()), out, size);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return put(button->text(), out, size);
    return put(widget->windowTitle(), out, size);
}

// Returns -1 for a missing widget or one that is neither combo box nor list, so it cannot be
// mistaken for an empty one, which gives 0.
int32_t os_automation_count(const char* name)
{
    QWidget* widget = find(name);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(widget)) return list->count();
    return -1;
}

bool os_automation_visible(const char* name)
{
    QWidget* widget = find(name);
    return widget && widget->isVisible();
}

bool os_automation_enabled(const char* name)
{
    QWidget* widget = find(name);
    return widget && widget->isEnabled();
}

bool os_automation_rect(const char* name, os_rect* out)
{
    QWidget* widget = find(name);
    if (!widget || !out) return false;
    // This is the rectangle of the top-level window around the widget, frame included.
    // QRect::right() is left + width - 1, hence the + 1: a left of 10 and a width of 100 give a
    // right of 110.
    QRect frame = widget->window()->frameGeometry();
    *out = os_rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
    return true;
}

// Coordinates are fractions of the widget's size, so 0.5, 0.5 is its centre. sendEvent delivers a
// press, four evenly spaced moves (the fourth lands on x1, y1) and a release, each before it
// returns.
bool os_automation_drag(const char* name, double x0, double y0, double x1, double y1)
{
    QWidget* widget = find(name);
    if (!widget || !widget->isVisible()) return false;
    auto at = [widget](double x, double y) { return QPointF(x * widget->width(), y * widget->height()); };
    auto send = [widget](QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, at(x0, y0), Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, at(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4), Qt::LeftButton);
    // A release carries no buttons still held, hence Qt::NoButton here, while the press and the
    // moves report the left button as down.
    send(QEvent::MouseButtonRelease, at(x1, y1), Qt::NoButton);
    return true;
}

bool os_automation_close(const char* name)
{
    QWidget* widget = find(name);
    if (!widget) return false;
    // Closes the whole top-level window, not just the widget, and returns true whether or not the
    // window accepts the close.
    widget->window()->close();
    return true;
}

void os_automation_later(int32_t delay_ms, void (*fn)(void* ref), void* ref)
{
    // The timer belongs to qApp and fires from the event loop after delay_ms; fn is called with
    // ref exactly as it was passed.
    QTimer::singleShot(delay_ms, qApp, [fn, ref] { fn(ref); });
}

void os_automation_wait(int32_t ms)
{
    QElapsedTimer clock;
    clock.start();
    // Runs nested event loops, so events and timers are handled during the wait; it loops again if
    // one returns before the time is up. A zero or negative ms returns at once.
    while (clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(std::max<qint64>(1, ms - clock.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
}
