// The template registry.
#include "toolkit/templates.h"

#include <cstddef>

#include "platform/os_resource.h"

namespace {

// The registered tables, newest first. tk_templates_clear only drops this head; each link stays
// owned by whoever passed it in.
tk_template_link* tables = nullptr;

// The toolkit's own table: key 3 loads the dialog resource "Info". The all-zero entry ends the
// table, because every scan stops at key 0.
tk_template_entry toolkit_table[] = {
    {3, 0, nullptr, "Info"},
    {0, 0, nullptr, nullptr},
};
tk_template_link toolkit_link;

const tk_template_entry* find(int32_t key)
{
    // Tables are searched newest first, so a key registered again in a later table shadows the
    // earlier one.
    for (const tk_template_link* link = tables; link; link = link->next)
        for (const tk_template_entry* entry = link->table; entry->key != 0; ++entry)
            if (entry->key == key) return entry;
    return nullptr;
}

}  // namespace

tk_err tk_register_templates(tk_template_entry* table, tk_template_link* link)
{
    for (tk_template_entry* entry = table; entry->key != 0; ++entry) {
        const void* data = nullptr;
        size_t size = 0;
        // An entry with no name, or with no "DIALOG" resource of that name, gets a null template.
        // Registration still succeeds, so tk_find_template can return null for a known key.
        entry->loaded = entry->name && os_find_resource(entry->name, "DIALOG", &data, &size) ? data : nullptr;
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
