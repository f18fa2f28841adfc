// Creating windows and their gadgets from parsed dialog templates.
#include "toolkit/dialogs/dialog.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "platform/os_window.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/dlgtemplate.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// Measured as one string to get the font's average character width for dialog units.
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Fonts by (face, points); made once and kept for the program's life.
std::map<std::pair<std::string, int32_t>, os_font>& fonts()
{
    // Allocated and never deleted, so the map has no destructor to run at exit and its fonts stay
    // usable to the end.
    static auto* made = new std::map<std::pair<std::string, int32_t>, os_font>;
    return *made;
}

os_hwnd make_window(const tk_dialog_template& dialog, os_font font, os_hwnd owner)
{
    const int32_t width = tk_dialog_units_x(font, dialog.width);
    const int32_t height = tk_dialog_units_y(font, dialog.height);
    const int32_t x = tk_dialog_units_x(font, dialog.x);
    const int32_t y = tk_dialog_units_y(font, dialog.y);
    char title[1024];
    tk_strncpy_quiet(title, dialog.title.c_str(), sizeof title);
    tk_msg_expand(title, sizeof title);
    // The creation owner is swapped in only around os_create_window and then restored.
    os_hwnd previous = tk_set_creation_owner(owner);
    // WS_VISIBLE is removed so the window stays hidden while its gadgets are made;
    // tk_create_window shows it afterwards if the template asked.
    os_hwnd window = os_create_window(dialog.ex_style, dialog.class_name.c_str(), title, dialog.style & ~WS_VISIBLE, x,
                                      y, width, height, owner, 0, nullptr);
    tk_set_creation_owner(previous);
    return window;
}

bool make_gadgets(os_hwnd window, const tk_dialog_template& dialog, os_font font)
{
    for (const tk_dialog_item& item : dialog.items) {
        const int32_t x = tk_dialog_units_x(font, item.x);
        const int32_t y = tk_dialog_units_y(font, item.y);
        // Width and height come from converting the far edge and subtracting the converted near
        // edge, so rounding cannot open gaps between neighbouring gadgets.
        const int32_t width = tk_dialog_units_x(font, item.x + item.width) - x;
        const int32_t height = tk_dialog_units_y(font, item.y + item.height) - y;
        uint32_t style = item.style | WS_CHILD | (item.hidden ? 0u : uint32_t{WS_VISIBLE});
        // Texts may hold message tokens; an abx gadget's description expands its own when drawn.
        char text[1024];
        tk_strncpy_quiet(text, item.text.c_str(), sizeof text);
        if (item.class_name != "abx") tk_msg_expand(text, sizeof text);
        os_hwnd gadget = os_create_window(item.ex_style, item.class_name.c_str(), text, style, x, y, width, height,
                                          window, item.id, nullptr);
        // The first gadget that cannot be made stops the loop; gadgets made before it stay on the
        // window.
        if (!gadget) return false;
        os_send_message(gadget, WM_SETFONT, reinterpret_cast<os_wparam>(font), 0);
    }
    return true;
}

}  // namespace

os_font tk_dialog_font(const tk_dialog_template* dialog)
{
    // With no template, or one naming neither face nor size, the default font is used and nothing
    // is cached.
    if (!dialog || (dialog->font_points <= 0 && dialog->font_face.empty())) return os_font_default();
    auto key = std::make_pair(dialog->font_face, dialog->font_points);
    auto found = fonts().find(key);
    if (found != fonts().end()) return found->second;
    int32_t pixels = 0;
    if (dialog->font_points > 0) {
        int32_t dpi = tk_screen_info()->dpi_y > 0 ? tk_screen_info()->dpi_y : 96;
        // Points become a negative pixel height: 9 points at 96 dpi give 9 * 96 / 72 = 12, so -12;
        // a screen reporting no dpi counts as 96, and the height is at least 1 pixel.
        pixels = -std::max(tk_muldiv(dialog->font_points, dpi, 72), 1);
    }
    os_font font = os_font_create(dialog->font_face.c_str(), pixels, 0, 0, false, false);
    // A font that could not be made is not cached, so a later call tries again; the null font is
    // returned.
    if (font) fonts()[key] = font;
    return font;
}

void tk_dialog_base_units(os_font font, int32_t* out_x, int32_t* out_y)
{
    const int32_t letters = static_cast<int32_t>(sizeof alphabet - 1);
    // The average width is rounded to nearest: an alphabet 312 pixels wide gives (312 + 26) / 52 =
    // 6; if measuring yields nothing, 6 and 13 are used.
    int32_t width = os_text_width(font, alphabet, letters);
    os_text_metrics metrics{};
    os_font_metrics(font, &metrics);
    *out_x = width > 0 ? (width + letters / 2) / letters : 6;
    *out_y = metrics.height > 0 ? metrics.height : 13;
}

int32_t tk_dialog_units_x(os_font font, int32_t units)
{
    int32_t base_x, base_y;
    tk_dialog_base_units(font, &base_x, &base_y);
    // Four horizontal units make one average character width: 100 units with a base of 6 give 150
    // pixels; each call measures the font again.
    return tk_muldiv(units, base_x, 4);
}

int32_t tk_dialog_units_y(os_font font, int32_t units)
{
    int32_t base_x, base_y;
    tk_dialog_base_units(font, &base_x, &base_y);
    // Eight vertical units make one line height: 16 units with a height of 13 give 26 pixels.
    return tk_muldiv(units, base_y, 8);
}

tk_err tk_create_window(int32_t key, const char* title, os_hwnd* out_window, os_hwnd owner)
{
    *out_window = nullptr;
    const void* found = nullptr;
    TK_TRY(tk_find_template(key, &found));
    const auto* dialog = static_cast<const tk_dialog_template*>(found);
    // A key with no template gives an error naming it, or "?" when the key has no name.
    if (!dialog) return tk_make_error_f(TK_ERR_TEMPLATE, tk_template_name(key) ? tk_template_name(key) : "?");
    os_font font = tk_dialog_font(dialog);
    os_hwnd window = make_window(*dialog, font, owner);
    if (!window) return tk_os_last_error_always("CreateDialogIndirect", "%s", dialog->name.c_str());
    os_send_message(window, WM_SETFONT, reinterpret_cast<os_wparam>(font), 0);
    // If any gadget fails, the window is deleted and the error names the template.
    if (!make_gadgets(window, *dialog, font)) {
        tk_err err = tk_os_last_error_always("CreateDialogIndirect", "%s", dialog->name.c_str());
        tk_delete_window(window);
        return err;
    }
    // A given title replaces the template's, with its message tokens expanded.
    if (title) {
        char text[1024];
        tk_strncpy_quiet(text, title, sizeof text);
        tk_msg_expand(text, sizeof text);
        os_set_window_text(window, text);
    }
    if (dialog->style & WS_VISIBLE) os_show_window(window, SW_SHOW);
    *out_window = window;
    return nullptr;
}

tk_err tk_delete_window_var(os_hwnd* window)
{
    if (!*window) return nullptr;
    // The window is closed before it is deleted; the close error is preferred, and the variable is
    // cleared even when either step fails.
    tk_err first = tk_close_window(*window);
    tk_err second = tk_delete_window(*window);
    *window = nullptr;
    return first ? first : second;
}
