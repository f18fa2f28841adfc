// Text fields of bound dialogues: reading them back (an unedited field keeps its variable's exact
// value), all fields of a dialogue committed together or not at all, and parsing as typed or when
// a field loses the focus.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/os_window.h"
#include "toolkit/dialogs/bound_internal.h"

namespace {

using namespace tk_bound;

struct Staged {
    int32_t* variable;
    int32_t value;
};

// Reads every text field of the open panes FIRST..LAST (last first) into STAGED. A bad text gives
// its field the caret (showing its pane first) and is the error.
tk_err stage_fields(tk_pane* panes, int32_t first, int32_t last, std::vector<Staged>* staged)
{
    for (int32_t i = last; i >= first; --i) {
        tk_pane* pane = &panes[i];
        if (!pane->window) continue;
        tk_err err = nullptr;
        each_entry(pane, [&](tk_bound_gadget* entry) {
            if (!is_text_kind(entry->kind) || !entry->parse || !entry->variable) return true;
            int32_t value = 0;
            if (read_field(pane->window, entry, &value, &err)) {
                staged->push_back({entry->variable, value});
                return true;
            }
            if (!os_is_window_visible(pane->window) && panes[0].reveal) panes[0].reveal(panes, i);
            tk_select_all(pane->window, entry->gadget);
            return false;
        });
        if (err) return err;
    }
    return nullptr;
}

// Stores the staged values; *SAVED gets what they replaced, to put back in reverse order.
void store(const std::vector<Staged>& staged, std::vector<Staged>* saved)
{
    for (const Staged& each : staged) {
        saved->push_back({each.variable, *each.variable});
        *each.variable = each.value;
    }
}

void put_back(const std::vector<Staged>& saved)
{
    for (auto each = saved.rbegin(); each != saved.rend(); ++each) *each->variable = each->value;
}

// Parses the field of a typing or focus event; true with the new value when it changed.
bool changed_value(tk_pane* panes, os_hwnd window, int32_t gadget, tk_bound_gadget** out_entry, int32_t* out_value)
{
    const int32_t index = pane_index(panes, window);
    tk_bound_gadget* entry = tk_bound_entry(panes, index, gadget);
    if (!entry || !is_text_kind(entry->kind) || !entry->parse || !entry->variable) return false;
    tk_err err = nullptr;
    if (!read_field(window, entry, out_value, &err)) return false;  // a text half typed may not read yet
    *out_entry = entry;
    return *out_value != *entry->variable;
}

}  // namespace

namespace tk_bound {

bool read_field(os_hwnd window, const tk_bound_gadget* entry, int32_t* out_value, tk_err* out_error)
{
    char text[1024] = "";
    if (tk_err err = tk_gadget_text_into(window, entry->gadget, text, sizeof text)) {
        *out_error = err;
        return false;
    }
    // An unedited field gives back the exact value it shows (2.5037 shown as "2.50" stays 2.5037).
    if (entry->kind != TK_BG_TEXT_RAW && entry->format) {
        char shown[256] = "";
        entry->format(*entry->variable, shown, sizeof shown);
        if (std::strcmp(shown, text) == 0) {
            *out_value = *entry->variable;
            return true;
        }
    }
    int32_t value = *entry->variable;
    if (tk_err err = entry->parse(&value, text)) {
        *out_error = err;
        return false;
    }
    *out_value = value;
    return true;
}

tk_err apply_and_close_handlers(tk_pane* panes, int32_t reason)
{
    const int32_t count = pane_count(panes);
    try {
        std::vector<Staged> staged, saved;
        TK_TRY(stage_fields(panes, 0, count - 1, &staged));
        store(staged, &saved);
        for (int32_t i = count - 1; i >= 0; --i) {
            if (!panes[i].check) continue;
            if (tk_err err = panes[i].check(panes, reason)) {
                put_back(saved);
                return err;
            }
        }
        for (int32_t i = count - 1; i >= 0; --i) {
            if (!panes[i].close) continue;
            if (tk_err err = panes[i].close(panes, reason)) {
                put_back(saved);
                return err;
            }
        }
        return nullptr;
    } catch (const std::bad_alloc&) {
        return tk_make_error(TK_ERR_NO_MEMORY);
    }
}

tk_err text_changed(os_hwnd window, int32_t gadget, void* ref)
{
    auto* panes = static_cast<tk_pane*>(ref);
    tk_bound_gadget* entry = nullptr;
    int32_t value = 0;
    if (!changed_value(panes, window, gadget, &entry, &value) || !(entry->flags & TK_BG_PARSE_TYPING)) return nullptr;
    *entry->variable = value;
    return tk_refresh_bound_except(entry->variable, panes, entry);
}

tk_err focus_changed(os_hwnd window, int32_t gadget, int32_t got, void* ref)
{
    auto* panes = static_cast<tk_pane*>(ref);
    tk_bound_gadget* entry = nullptr;
    int32_t value = 0;
    if (got || !changed_value(panes, window, gadget, &entry, &value)) return nullptr;
    *entry->variable = value;
    return tk_refresh_bound(entry->variable, panes);
}

}  // namespace tk_bound

tk_err tk_apply_texts(tk_pane* pane)
{
    if (!pane->window) return nullptr;
    try {
        std::vector<Staged> staged, saved;
        TK_TRY(stage_fields(pane, 0, 0, &staged));
        store(staged, &saved);
        return nullptr;
    } catch (const std::bad_alloc&) {
        return tk_make_error(TK_ERR_NO_MEMORY);
    }
}

tk_err tk_bound_parse_int(int32_t* value, const char* text) { return tk_text_int(text, true, value); }

void tk_bound_format_int(int32_t value, char* text, size_t size) { std::snprintf(text, size, "%d", value); }
