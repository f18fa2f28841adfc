// The dialog that shows one format's options pane on its own: the pane's gadgets bound by the
// toolkit, with OK, Cancel, Return, Escape and the Associate group handled here.
#include "app/views/options_pane.h"

#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/formats/assoc.h"
#include "app/formats/format.h"
#include "app/views/options.h"
#include "toolkit/events/keys.h"

namespace {

// Application error "Bad input value".
constexpr int32_t bad_value = 259;

struct OpenPane {
    const OptionsPane* record;
    const FileFormat* format;
    int32_t mask;  // the working copy of the association mask
} open;

tk_pane dialogue[1];

// What confirming the dialog writes at once: FORMAT's associations into the registry, and the
// configuration file.
tk_err save_choices(const FileFormat* format, int32_t mask)
{
    TK_TRY(assoc_write(format, mask));
    return cfg_write(CHOICES_FILE);
}

tk_err closed(tk_pane* panes, int32_t reason)
{
    const OptionsPane* record = open.record;
    tk_err err = record->pane->close ? record->pane->close(panes, reason) : nullptr;
    if (!err && reason == TK_REASON_OK) {
        // A pane without an Associate group (a format that only writes) changes no association.
        if (record->associations) {
            *record->associations = open.mask;
            err = save_choices(open.format, open.mask);
        } else {
            err = cfg_write(CHOICES_FILE);
        }
    }
    if (reason != TK_REASON_APPLY) options_assoc_forget(&open.mask);
    return err;
}

tk_err clicked(os_hwnd window, tk_pane* panes, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case 1: return tk_close_dialogue(panes, TK_REASON_OK);
    case 2: return tk_close_dialogue(panes, TK_REASON_CANCEL);
    case OPTIONS_ASSOC_MENU:
        return open.record->associations ? options_assoc_popup(window, open.format, &open.mask) : nullptr;
    default: return open.record->pane->click ? open.record->pane->click(window, panes, mouse) : nullptr;
    }
}

tk_err key_pressed(os_hwnd, tk_pane* panes, int32_t, int32_t* key_code)
{
    int32_t reason = *key_code == 13 ? TK_REASON_OK : *key_code == 27 ? TK_REASON_CANCEL : 0;
    if (!reason) return nullptr;
    *key_code = TK_KEY_CLAIMED;
    return tk_close_dialogue(panes, reason);
}

}  // namespace

tk_err options_parse_range(int32_t* value, const char* text, int32_t low, int32_t high)
{
    int32_t parsed = 0;
    TK_TRY(tk_bound_parse_int(&parsed, text));
    if (parsed < low || parsed > high) return tk_make_error(bad_value);
    *value = parsed;
    return nullptr;
}

tk_err options_parse_res(int32_t* value, const char* text)
{
    return options_parse_range(value, text, OPTIONS_LOWEST_RES, OPTIONS_HIGHEST_RES);
}

tk_err options_pane_open(const OptionsPane* record, os_hwnd parent)
{
    if (tk_dialogue_is_open(dialogue)) TK_TRY(tk_close_dialogue(dialogue, TK_REASON_FORCED_CANCEL));
    const FileFormat* format = find_format(record->file_type);
    if (!format) return nullptr;
    open = {record, format, record->associations ? *record->associations : 0};
    if (record->begin) record->begin();
    dialogue[0] = *record->pane;
    dialogue[0].type = TK_PANE_DIALOGUE;
    dialogue[0].close = closed;
    dialogue[0].click = clicked;
    dialogue[0].key = key_pressed;
    TK_TRY(tk_open_dialogue(dialogue, 1, parent));
    tk_err err = record->associations ? options_assoc_show(dialogue[0].window, format, open.mask) : nullptr;
    if (err) tk_close_dialogue(dialogue, TK_REASON_FORCED_CANCEL);
    return err;
}

os_hwnd options_pane_window() { return dialogue[0].window; }
