// Owner-drawn combo boxes with icons, through window-procedure filters of their window.
#include "toolkit/dialogs/iconcombo.h"

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "platform/os_draw.h"
#include "platform/os_font.h"
#include "platform/os_icon.h"
#include "platform/os_ownerdraw.h"
#include "platform/os_window.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/abx.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/handlers.h"

namespace {

// Height in pixels given to every item of each registered combo on WM_MEASUREITEM. Pictures are
// drawn 16 pixels tall from middle - 8, so a 20-pixel item at top 100 has middle 110 and its
// picture spans 102 to 118, leaving 2 pixels above and below.
constexpr int32_t item_height = 20;

// The combo boxes made so by (window, gadget), with their handlers.
std::map<std::pair<os_hwnd, int32_t>, tk_icon_combo_fn> combos;

// True only for a pair registered through tk_icon_combo whose window and control still exist. When
// either is gone, the stale entry is erased here, so the map sheds entries as messages for them
// are checked.
bool is_icon_combo(os_hwnd window, int32_t gadget)
{
    auto found = combos.find({window, gadget});
    if (found == combos.end()) return false;
    if (os_is_window(window) && os_get_dlg_item(window, gadget)) return true;
    combos.erase(found);
    return false;
}

// Fills the item's rectangle in the highlight or window colour, then walks the item text as an abx
// description. Text, pictures and gaps each advance x from the item's left edge in turn.
void draw(const os_draw_item* item)
{
    const bool selected = (item->item_state & ODS_SELECTED) != 0;
    const uint32_t background = os_get_sys_color(selected ? OS_COLOR_HIGHLIGHT : OS_COLOR_WINDOW);
    const uint32_t foreground = os_get_sys_color(selected ? OS_COLOR_HIGHLIGHTTEXT : OS_COLOR_WINDOWTEXT);
    os_fill_rect(item->dc, &item->item, background);
    // An index below zero (no item) or missing text leaves only the background painted.
    if (item->item_id < 0 || !item->item_text) return;
    const std::string description = item->item_text;
    // The control's own font is used for both metrics and drawing.
    const auto font = reinterpret_cast<os_font>(os_send_message(item->control, WM_GETFONT, 0, 0));
    const int32_t middle = (item->item.top + item->item.bottom) / 2;
    int32_t x = item->item.left;
    size_t pos = 0;
    tk_abx_command command;
    // Each command yields a letter and the span of its argument within description; the argument
    // is unescaped before use.
    while (tk_abx_next(description, &pos, &command)) {
        const std::string raw = tk_abx_unescape(description.substr(command.start, command.length));
        switch (command.letter) {
        case 's': {
            char text[1024];
            // The text goes into a fixed 1024-byte buffer so tk_msg_expand can expand it in place
            // within that size.
            tk_strncpy_quiet(text, raw.c_str(), sizeof text);
            tk_msg_expand(text, sizeof text);
            os_text_metrics metrics{};
            os_font_metrics(font, &metrics);
            os_text_style style{font, foreground, false, 0, OS_TA_LEFT | OS_TA_TOP};
            // os_text_draw returns the width drawn, which moves x on for the next element; the top
            // is set so the font's height is centred on middle.
            x += os_text_draw(item->dc, x, middle - metrics.height / 2, text,
                              static_cast<int32_t>(std::char_traits<char>::length(text)), &style);
            break;
        }
        case 'l': {
            char* rest = nullptr;
            // The argument is two decimal numbers. For "3 7", strtol stops at the space, and index
            // parsing starts one character past it, giving list 3 and index 7. With a single
            // number rest points at the terminator, so index is -1.
            long list = std::strtol(raw.c_str(), &rest, 10);
            long index = rest && *rest ? std::strtol(rest + 1, nullptr, 10) : -1;
            os_image_list_draw(static_cast<int32_t>(list), static_cast<int32_t>(index), item->dc, x + 4, middle - 8,
                               false);
            // A picture is drawn at x + 4 and x advances 24, so a 16-pixel picture leaves 4 pixels
            // after it.
            x += 4 + 20;
            break;
        }
        case 'i':
            os_draw_icon(item->dc, raw.c_str(), x + 4, middle - 8, 16, false);
            x += 4 + 20;
            break;
        // The argument is a signed pixel count added to x; a negative one moves back.
        case 't': x += static_cast<int32_t>(std::strtol(raw.c_str(), nullptr, 10)); break;
        default: break;
        }
    }
}

// Registered on the dialog for three messages, it claims only messages about registered combos.
// For anything else it returns null with claimed untouched, so normal processing goes on.
tk_err filter(os_msg* message, void*, bool* claimed, os_lresult* result, bool*)
{
    switch (message->message) {
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<os_measure_item*>(message->lparam);
        if (!item || !is_icon_combo(message->hwnd, static_cast<int32_t>(item->control_id))) return nullptr;
        item->item_height = item_height;
        *claimed = true;
        *result = 1;
        return nullptr;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const os_draw_item*>(message->lparam);
        if (!item || !is_icon_combo(message->hwnd, static_cast<int32_t>(item->control_id))) return nullptr;
        draw(item);
        *claimed = true;
        *result = 1;
        return nullptr;
    }
    case WM_COMMAND: {
        // The low word of wparam is the control id and the high word the notification; only
        // CBN_SELENDOK reaches the handler.
        const int32_t gadget = os_low_word(message->wparam);
        if (os_high_word(message->wparam) != static_cast<int>(CBN_SELENDOK) || !is_icon_combo(message->hwnd, gadget))
            return nullptr;
        // operator[] cannot insert here, because is_icon_combo has just found the pair.
        tk_icon_combo_fn handler = combos[{message->hwnd, gadget}];
        if (!handler) return nullptr;
        auto control = reinterpret_cast<os_hwnd>(message->lparam);
        // The selection is read from the control passed in lparam, and the handler's error becomes
        // the filter's result.
        return handler(message->hwnd, gadget, static_cast<int32_t>(os_send_message(control, CB_GETCURSEL, 0, 0)));
    }
    default: return nullptr;
    }
}

}  // namespace

// All three filter registrations come before the map or the style is touched, so a failing one
// leaves the control as it was. Calling again replaces the handler. Invalidating repaints the
// control through the new owner-draw path.
tk_err tk_icon_combo(os_hwnd window, int32_t gadget, tk_icon_combo_fn handler)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    for (uint32_t message : {uint32_t{WM_MEASUREITEM}, uint32_t{WM_DRAWITEM}, uint32_t{WM_COMMAND}})
        TK_TRY(tk_register_wpfilter_msg(message, window, nullptr, filter));
    combos[{window, gadget}] = handler;
    os_set_window_style(control, os_get_window_style(control) | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    os_invalidate_rect(control, nullptr, true);
    return nullptr;
}

tk_err tk_icon_combo_add(os_hwnd window, int32_t gadget, const char* description, int32_t* out_index)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    // With CBS_HASSTRINGS the description is stored as the item's text, which draw later receives
    // as item_text; the returned index is passed back unchanged.
    auto index = static_cast<int32_t>(os_send_message(control, CB_ADDSTRING, 0, reinterpret_cast<os_lparam>(description)));
    if (out_index) *out_index = index;
    return nullptr;
}

tk_err tk_icon_combo_select(os_hwnd window, int32_t gadget, int32_t index)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    // Widening through intptr_t keeps -1 sign-extended in wparam, which clears the selection.
    os_send_message(control, CB_SETCURSEL, static_cast<os_wparam>(static_cast<intptr_t>(index)), 0);
    return nullptr;
}

tk_err tk_icon_combo_selection(os_hwnd window, int32_t gadget, int32_t* out_index)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    *out_index = static_cast<int32_t>(os_send_message(control, CB_GETCURSEL, 0, 0));
    return nullptr;
}
