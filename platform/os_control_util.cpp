// Helpers shared by the built-in control classes.
#include "platform/os_control_util.h"

#include <algorithm>
#include <cstring>

// wparam holds the notification code in its high word and the control id in its low word, each cut
// to 16 bits; lparam is the control. The message is posted, so the parent handles it later. A
// control without a parent notifies no one.
void os_control_notify(os_hwnd control, uint32_t code)
{
    os_hwnd parent = os_get_parent(control);
    if (!parent) return;
    uintptr_t wparam = (static_cast<uintptr_t>(code & 0xFFFF) << 16) | (os_get_window_id(control) & 0xFFFF);
    os_post_message(parent, WM_COMMAND, wparam, reinterpret_cast<os_lparam>(control));
}

QString os_control_create_text(const os_create_struct* create)
{
    return QString::fromUtf8(create->title ? create->title : "");
}

QString os_control_text_from(os_lparam lparam)
{
    return QString::fromUtf8(lparam ? reinterpret_cast<const char*>(lparam) : "");
}

// At most size - 1 bytes are copied, and a terminator is always written: "hello" with size 4 gives
// "hel" and returns 3. Size 0 or no buffer copies nothing and returns 0.
os_lresult os_control_copy_text(const QString& text, os_wparam size, os_lparam buffer)
{
    if (size == 0 || !buffer) return 0;
    QByteArray bytes = text.toUtf8();
    size_t length = std::min(static_cast<size_t>(bytes.size()), static_cast<size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), bytes.constData(), length);
    reinterpret_cast<char*>(buffer)[length] = '\0';
    return static_cast<os_lresult>(length);
}

QWidget* os_control_widget(os_hwnd control)
{
    // The result is null when the control has no record or its widget is gone.
    os_window* record = os_window_record(control);
    return record ? record->client.data() : nullptr;
}
