// The "Associate" group of the options panes: the associated extensions in a field, and a pop-up
// menu of all the format's extensions that toggles them.
#include <cstdio>
#include <cstring>

#include "app/formats/assoc.h"
#include "app/views/options.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/menus/menus.h"

namespace {

// The menu key and the first command id come from options.h, so the dialogues that test
// OPTIONS_ASSOC_MENU and this file agree on the same numbers.
constexpr int32_t menu_associate = OPTIONS_ASSOC_MENU_KEY;
constexpr int32_t first_command = OPTIONS_ASSOC_FIRST_COMMAND;

// One entry for the pop-up's key, then the -1 that ends the table; it is registered on the first
// pop-up only.
tk_menu_entry menus[] = {
    {menu_associate, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
tk_menu_list menus_node;

// What the pop-up open now works on.
struct Popup {
    os_hwnd window;
    const FileFormat* format;
    // This points at a dialogue's working copy of the mask, and options_assoc_forget clears it so
    // later choices do nothing.
    int32_t* mask;
} popup;

// Each command id maps back to a bit: with 40900 as the first command, id 40902 gives n = 2 and
// toggles the mask's bit 2 (value 4).
tk_err chosen(const int32_t* path, os_hwnd)
{
    const int32_t n = path[0] - first_command;
    // The 0 to 30 range keeps 1 << n inside a positive int32_t; a forgotten pop-up or a missing
    // extension is ignored.
    if (!popup.mask || n < 0 || n >= 31 || !format_extension(popup.format, n)) return nullptr;
    *popup.mask ^= 1 << n;
    return options_assoc_show(popup.window, popup.format, *popup.mask);
}

}  // namespace

void options_assoc_text(const FileFormat* format, int32_t mask, char* out, size_t capacity)
{
    // The output is first set to an empty string, and each extension is appended only while space
    // remains; snprintf cuts off what does not fit.
    if (capacity == 0) return;
    out[0] = '\0';
    for (int32_t n = 0; n < 31; ++n) {
        const char* extension = format_extension(format, n);
        // The format's extensions end at the first null, so later bits of the mask are never read.
        if (!extension) break;
        if (!(mask & (1 << n))) continue;
        const size_t length = std::strlen(out);
        // The ", " goes in only when text is already there: mask 5 over the extensions a, b and c
        // gives "a, c".
        std::snprintf(out + length, capacity - length, "%s%s", length ? ", " : "", extension);
    }
}

tk_err options_assoc_show(os_hwnd window, const FileFormat* format, int32_t mask)
{
    char text[256];
    options_assoc_text(format, mask, text, sizeof text);
    return tk_set_abx_command(window, OPTIONS_ASSOC_FIELD, 's', text);
}

tk_err options_assoc_popup(os_hwnd window, const FileFormat* format, int32_t* mask)
{
    if (!tk_menu_find(menu_associate)) TK_TRY(tk_menu_register(menus, &menus_node));
    // The items are built anew on every pop-up, so their ticks follow the mask as it is now.
    TK_TRY(tk_menu_rebuild(menu_associate, chosen, nullptr));
    for (int32_t n = 0; n < 31; ++n) {
        const char* extension = format_extension(format, n);
        if (!extension) break;
        TK_TRY(tk_menu_add_item(menu_associate, extension, (*mask & (1 << n)) ? uint32_t{TK_MENU_TICKED} : 0u, first_command + n));
    }
    // This is set just before the pop-up shows, and it replaces any earlier target.
    popup = {window, format, mask};
    return tk_menu_popup(window, menu_associate);
}

void options_assoc_forget(const int32_t* mask)
{
    // It clears only when the mask matches, so closing one dialogue leaves another's pop-up
    // working.
    if (popup.mask == mask) popup = {};
}
