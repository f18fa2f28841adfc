// Gadget texts, numbers, enabling and checks.
#include "toolkit/dialogs/gadgets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os_window.h"
#include "toolkit/base/strfmt.h"

namespace {

// The buffer tk_gadget_text returns, overwritten by each call.
char shared_text[1024];

// The gadget's whole text.
std::string whole_text(os_hwnd gadget)
{
    // Sizes the buffer from WM_GETTEXTLENGTH, plus one byte for the terminator, then cuts it to
    // the count actually copied, because that length can be larger than the text.
    int length = static_cast<int>(os_send_message(gadget, WM_GETTEXTLENGTH, 0, 0));
    if (length < 0) length = 0;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = os_get_window_text(gadget, text.data(), length + 1);
    text.resize(static_cast<size_t>(got));
    return text;
}

tk_err set_text(os_hwnd window, int32_t gadget, const char* text, bool only_if_changed)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    // A null TEXT compares as empty, so setting null on an empty gadget does nothing.
    if (only_if_changed && whole_text(control) == (text ? text : "")) return nullptr;
    os_set_window_text(control, text);
    return nullptr;
}

tk_err set_textf(os_hwnd window, int32_t gadget, bool only_if_changed, const char* format, va_list args)
{
    // Results longer than the buffer are cut to fit.
    char text[1024];
    tk_msg_vformat(sizeof text, text, format, args);
    return set_text(window, gadget, text, only_if_changed);
}

}  // namespace

tk_err tk_gadget_window(os_hwnd window, int32_t gadget, os_hwnd* out_gadget)
{
    *out_gadget = os_get_dlg_item(window, gadget);
    // The error carries the gadget id.
    if (!*out_gadget) return tk_os_last_error_always("GetDlgItem", "%d", gadget);
    return nullptr;
}

tk_err tk_gadget_text(os_hwnd window, int32_t gadget, const char** out_text)
{
    // Cleared first so that a failed lookup leaves an empty string behind *out_text.
    shared_text[0] = '\0';
    *out_text = shared_text;
    return tk_gadget_text_into(window, gadget, shared_text, sizeof shared_text);
}

tk_err tk_gadget_text_into(os_hwnd window, int32_t gadget, char* out_text, size_t size)
{
    // A SIZE of 0 writes nothing.
    if (size > 0) out_text[0] = '\0';
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    // The count is clamped because the system call takes an int.
    os_get_window_text(control, out_text, static_cast<int>(std::min<size_t>(size, 0x7FFFFFFF)));
    return nullptr;
}

tk_err tk_set_gadget_text(os_hwnd window, int32_t gadget, const char* text)
{
    return set_text(window, gadget, text, false);
}

tk_err tk_set_gadget_text_if_changed(os_hwnd window, int32_t gadget, const char* text)
{
    return set_text(window, gadget, text, true);
}

tk_err tk_set_gadget_textf(os_hwnd window, int32_t gadget, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tk_err err = set_textf(window, gadget, false, format, args);
    va_end(args);
    return err;
}

tk_err tk_set_gadget_textf_if_changed(os_hwnd window, int32_t gadget, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tk_err err = set_textf(window, gadget, true, format, args);
    va_end(args);
    return err;
}

// The digit check after the optional sign stops strtoll from reading text such as "+" or "x" as 0.
// For example, " -12x" gives -12 when WHOLE is false and an error when it is true; "3000000000" is
// outside int32_t and gives an error.
tk_err tk_text_int(const char* text, bool whole, int32_t* out_value)
{
    // As "%d" reads: spaces, a sign and digits.
    const char* start = text;
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    const char* digits = start + (*start == '+' || *start == '-');
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return tk_make_error(TK_ERR_BAD_INTEGER);
    // errno is cleared so that ERANGE can only come from this strtoll.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(start, &end, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return tk_make_error(TK_ERR_BAD_INTEGER);
    if (whole) {
        while (std::isspace(static_cast<unsigned char>(*end))) ++end;
        if (*end) return tk_make_error(TK_ERR_BAD_INTEGER);
    }
    *out_value = static_cast<int32_t>(value);
    return nullptr;
}

// Reads through the shared 1024-byte buffer, so text past its first 1023 bytes is not seen.
tk_err tk_gadget_int(os_hwnd window, int32_t gadget, int32_t* out_value)
{
    const char* text = nullptr;
    TK_TRY(tk_gadget_text(window, gadget, &text));
    // What follows the number is not looked at.
    return tk_text_int(text, false, out_value);
}

tk_err tk_shade_gadget(os_hwnd window, int32_t gadget, bool shade)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    // Shading disables the gadget; unshading enables it.
    os_enable_window(control, !shade);
    return nullptr;
}

tk_err tk_enable_gadget(os_hwnd window, int32_t gadget) { return tk_shade_gadget(window, gadget, false); }

tk_err tk_disable_gadget(os_hwnd window, int32_t gadget) { return tk_shade_gadget(window, gadget, true); }

tk_err tk_set_gadget_check(os_hwnd window, int32_t gadget, bool on)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    os_send_message(control, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    return nullptr;
}

tk_err tk_select_gadget(os_hwnd window, int32_t gadget) { return tk_set_gadget_check(window, gadget, true); }

tk_err tk_deselect_gadget(os_hwnd window, int32_t gadget) { return tk_set_gadget_check(window, gadget, false); }

tk_err tk_gadget_checked(os_hwnd window, int32_t gadget, bool* out_on)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    *out_on = os_send_message(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return nullptr;
}
