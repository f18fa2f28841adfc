// The template registry: tables of template numbers and resource names, each template parsed once.
#include "toolkit/dialogs/templates.h"

#include <cctype>
#include <cstddef>
#include <deque>
#include <string>

#include "platform/os_resource.h"
#include "toolkit/dialogs/dlgtemplate.h"

namespace {

tk_template_link* tables = nullptr;

tk_template_entry toolkit_table[] = {
    {3, 0, nullptr, "Info"},
    {0, 0, nullptr, nullptr},
};
tk_template_link toolkit_link;

// Every template parsed so far, by resource name; they live as long as the program.
std::deque<tk_dialog_template> parsed;

const tk_template_entry* find(int32_t key)
{
    for (const tk_template_link* link = tables; link; link = link->next)
        for (const tk_template_entry* entry = link->table; entry->key != 0; ++entry)
            if (entry->key == key) return entry;
    return nullptr;
}

std::string folded(const char* name)
{
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The parsed template of the resource NAME, parsing it on first use.
tk_err load(const char* name, const tk_dialog_template** out_template)
{
    std::string key = folded(name);
    for (const tk_dialog_template& each : parsed) {
        if (folded(each.name.c_str()) == key) {
            *out_template = &each;
            return nullptr;
        }
    }
    const void* data = nullptr;
    size_t size = 0;
    if (!os_find_resource(name, "DIALOG", &data, &size)) return tk_os_last_error_always("FindResource", "%s", name);
    tk_dialog_template result;
    TK_TRY(tk_dialog_template_parse(name, static_cast<const char*>(data), size, &result));
    parsed.push_back(std::move(result));
    *out_template = &parsed.back();
    return nullptr;
}

}  // namespace

tk_err tk_register_templates(tk_template_entry* table, tk_template_link* link)
{
    for (tk_template_entry* entry = table; entry->key != 0; ++entry) {
        const tk_dialog_template* loaded = nullptr;
        if (entry->name) TK_TRY(load(entry->name, &loaded));
        entry->loaded = loaded;
    }
    // A table registered again (a second start-up) moves to the front instead of looping.
    for (tk_template_link** each = &tables; *each; each = &(*each)->next) {
        if (*each == link) {
            *each = link->next;
            break;
        }
    }
    link->table = table;
    link->next = tables;
    tables = link;
    return nullptr;
}

tk_err tk_find_template(int32_t key, const void** out_template)
{
    const tk_template_entry* entry = find(key);
    if (!entry) return tk_make_error_f(TK_ERR_TEMPLATE_TAG, key);
    if (out_template) *out_template = entry->loaded;
    return nullptr;
}

const char* tk_template_name(int32_t key)
{
    const tk_template_entry* entry = find(key);
    return entry ? entry->name : nullptr;
}

void tk_templates_clear() { tables = nullptr; }

tk_err tk_register_toolkit_templates() { return tk_register_templates(toolkit_table, &toolkit_link); }
