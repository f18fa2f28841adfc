// Menus from the program's menu resources (the text form is described in toolkit/menus/menus.h).
#include <string>
#include <strings.h>
#include <vector>

#include "platform/os_resource.h"
#include "toolkit/base/restext.h"
#include "toolkit/menus/menus.h"

namespace {

// The open menus never go beyond the root plus 14 submenus, since a new one is pushed only while
// open.size() is at most 14.
constexpr size_t max_depth = 14;

bool read_item(tk_text_reader& reader, os_hmenu menu)
{
    int32_t id = 0;
    std::string text;
    std::string shortcut;
    // An item needs a command id from 0 to 65535 and a quoted text.
    if (!reader.number(&id, 0, 0xFFFF) || !reader.quoted(&text)) return false;
    // An optional second quoted string is the shortcut, shown after a tab.
    if (!reader.at_end() && reader.quoted(&shortcut)) text += "\t" + shortcut;
    uint32_t flags = OS_MF_STRING;
    std::string word;
    // Only "grey" and "tick" may follow; any other word makes the line, and so the resource,
    // damaged.
    while (reader.word(&word)) {
        if (strcasecmp(word.c_str(), "grey") == 0) flags |= OS_MF_GRAYED;
        else if (strcasecmp(word.c_str(), "tick") == 0) flags |= OS_MF_CHECKED;
        else return false;
    }
    return reader.at_end() && os_append_menu(menu, flags, static_cast<uintptr_t>(id), text.c_str());
}

}  // namespace

tk_err tk_menu_load(const char* name, os_hmenu* out_menu)
{
    *out_menu = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    if (!os_find_resource(name, "MENU", &data, &size)) return tk_os_last_error_always("FindResource", "%s", name);
    os_hmenu root = os_create_menu();
    if (!root) return tk_os_last_error_always("LoadMenuIndirect", "%s", name);
    std::vector<os_hmenu> open{root};
    tk_text_reader reader(static_cast<const char*>(data), size);
    bool good = true;
    while (good && reader.next_line()) {
        std::string keyword;
        good = reader.word(&keyword);
        if (!good) break;
        // Items, separators and submenus go into the innermost menu still open.
        os_hmenu current = open.back();
        if (strcasecmp(keyword.c_str(), "item") == 0) {
            good = read_item(reader, current);
        } else if (strcasecmp(keyword.c_str(), "separator") == 0) {
            good = reader.at_end() && os_append_menu(current, OS_MF_SEPARATOR, 0, nullptr);
        } else if (strcasecmp(keyword.c_str(), "menu") == 0) {
            std::string text;
            os_hmenu sub = nullptr;
            // The checks are ordered so the popup is created only after the line's syntax and the
            // depth are good; if appending it fails, it is destroyed just below.
            good = reader.quoted(&text) && reader.at_end() && open.size() <= max_depth &&
                   (sub = os_create_popup_menu()) != nullptr &&
                   os_append_menu(current, OS_MF_POPUP, reinterpret_cast<uintptr_t>(sub), text.c_str());
            if (good) open.push_back(sub);
            else if (sub) os_destroy_menu(sub);
        } else if (strcasecmp(keyword.c_str(), "end") == 0) {
            // "end" closes a submenu only, never the root.
            good = reader.at_end() && open.size() > 1;
            if (good) open.pop_back();
        } else {
            good = false;
        }
    }
    // A submenu still open at the end of the resource is damage too.
    if (good && open.size() != 1) good = false;
    if (!good) {
        os_destroy_menu(root);
        // The error names the resource and the line the reader reached.
        return tk_make_error_f(TK_ERR_RESOURCE_DAMAGED, name, reader.line_number());
    }
    *out_menu = root;
    return nullptr;
}
