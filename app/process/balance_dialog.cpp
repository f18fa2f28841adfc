// The "Colour balance" dialog: contrast, brightness, hue and saturation as sliders and as numbers
// from -100 to 100 %; OK applies them to the current view's frame.
#include "app/core/appmsg.h"
#include "app/process/colour.h"
#include "app/process/decimal_field.h"
#include "app/views/view.h"
#include "toolkit/dialogs/bound.h"

namespace {

// Stored values are 100-based: 100 means no change, and the sliders run from 0 to 200.
BalanceSettings remembered = {100, 100, 100, 100};
// The gadgets edit this copy; open_balance_dialog resets it from remembered each time.
BalanceSettings working = remembered;

// The number fields show each setting less 100.
tk_err parse_setting(int32_t* value, const char* text)
{
    int32_t shown = 0;
    // Text outside -100..100 fails here and leaves *value untouched; a shown -25 is stored as 75.
    TK_TRY(decimal_field_parse(text, 1, -100, 100, &shown));
    *value = shown + 100;
    return nullptr;
}

// A stored 150 shows as 50.
void format_setting(int32_t value, char* text, size_t size) { decimal_field_format(value - 100, 1, 0, true, text, size); }

constexpr uint32_t typed = TK_BG_PARSE_TYPING;

// Each setting is bound to three gadgets (slider, knob and number field) that share one field of
// working; Return (13) and Escape (27) trigger OK and Cancel, and the empty entry ends the table.
tk_bound_gadget gadgets[] = {
    {.gadget = 101, .variable = &working.contrast, .kind = TK_BG_SLIDER, .max = 200, .min = 0},
    {.gadget = 105, .variable = &working.contrast, .kind = TK_BG_KNOB},
    {.gadget = 13, .variable = &working.contrast, .kind = TK_BG_TEXT, .flags = typed, .parse = parse_setting,
     .format = format_setting},
    {.gadget = 4, .variable = &working.brightness, .kind = TK_BG_SLIDER, .max = 200, .min = 0},
    {.gadget = 106, .variable = &working.brightness, .kind = TK_BG_KNOB},
    {.gadget = 14, .variable = &working.brightness, .kind = TK_BG_TEXT, .flags = typed, .parse = parse_setting,
     .format = format_setting},
    {.gadget = 8, .variable = &working.hue, .kind = TK_BG_SLIDER, .max = 200, .min = 0},
    {.gadget = 107, .variable = &working.hue, .kind = TK_BG_KNOB},
    {.gadget = 15, .variable = &working.hue, .kind = TK_BG_TEXT, .flags = typed, .parse = parse_setting,
     .format = format_setting},
    {.gadget = 9, .variable = &working.saturation, .kind = TK_BG_SLIDER, .max = 200, .min = 0},
    {.gadget = 108, .variable = &working.saturation, .kind = TK_BG_KNOB},
    {.gadget = 16, .variable = &working.saturation, .kind = TK_BG_TEXT, .flags = typed, .parse = parse_setting,
     .format = format_setting},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Any other reason, Cancel among them, leaves remembered as it was, so the edits are lost at
    // the next open.
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    // Saved even when no document is open to apply the settings to.
    remembered = working;
    Document* doc = current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    // The frame that the current view shows.
    const int32_t index = doc_view_frame(current_view);
    TK_TRY(frame_load(doc, current_view, index));
    const BalanceSettings settings = working;
    return apply_balance(doc, index, current_view, &settings);
}

tk_pane dialogue[] = {
    {.template_key = TPL_BALANCE, .flags = TK_PANE_TEXT_CHANGES, .close = closed, .gadgets = gadgets}};

}  // namespace

// The owner window is OWNER, else the view's window, else none.
tk_err open_balance_dialog(View* view, os_hwnd owner)
{
    working = remembered;
    return tk_open_dialogue(dialogue, 1, owner ? owner : (view ? view->window : nullptr));
}

BalanceSettings* balance_remembered() { return &remembered; }

tk_pane* balance_dialogue() { return dialogue; }
