// The template registry: tables that map template numbers to dialog resource names.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// One entry; a table ends with an entry whose key is 0.
struct tk_template_entry {
    int32_t key;           // the number the program names the template by
    int32_t flags;         // not read by the toolkit
    const void* loaded;    // the parsed template (a tk_dialog_template), filled in at registration
    const char* name;      // the resource name (compared without regard to case)
};

// The caller-owned link that holds a registered table in the list.
struct tk_template_link {
    tk_template_entry* table;
    tk_template_link* next;
};

// Fills in each entry's template from the "DIALOG" resource of its name (parsed once per name) and
// puts TABLE at the front of the list (newest first). A missing resource fails with the
// "FindResource" error naming it, a damaged one with error 27; the table is not linked in then.
tk_err tk_register_templates(tk_template_entry* table, tk_template_link* link);
// The parsed template (a const tk_dialog_template*) of KEY from the first table that has it.
// Error 21, "Bad template tag %d.", for a key in no table.
tk_err tk_find_template(int32_t key, const void** out_template);
// The resource name of KEY, or null.
const char* tk_template_name(int32_t key);
// Forgets every table (start-up, tests).
void tk_templates_clear();
// Registers the toolkit's own table (the About box, 3 "Info").
tk_err tk_register_toolkit_templates();
