// The "Add noise" dialog: the amount (0..128) as a slider and a number with arrows, and White
// noise; OK remembers the settings and adds the noise to the current view's frame.
#include "app/core/appmsg.h"
#include "app/process/filters.h"
#include "app/views/view.h"
#include "toolkit/dialogs/bound.h"

namespace {

// The settings the dialog's gadgets edit while it is open: they are copied in from the remembered
// settings on opening and copied back only when the dialog closes with OK, Apply or a forced
// close.
NoiseSettings working;

tk_err parse_amount(int32_t* value, const char* text)
{
    char* end = nullptr;
    const long amount = std::strtol(text, &end, 10);
    // Refuses empty text, trailing characters and values outside 0..128 without touching VALUE;
    // "12x" stops at 'x', so END points at a non-zero character and the error is returned.
    if (end == text || *end || amount < 0 || amount > 128) return tk_make_error_text(0, "{FLTAMOUNT}");
    *value = static_cast<int32_t>(amount);
    return nullptr;
}

// Slider, knob, text and arrows all bind to working.amount, so each shows the others' changes; the
// option sets white to 1, and the empty entry ends the table.
tk_bound_gadget gadgets[] = {
    {.gadget = 0, .variable = &working.amount, .kind = TK_BG_SLIDER, .max = 128, .min = 0},
    {.gadget = 15, .variable = &working.amount, .kind = TK_BG_KNOB},
    {.gadget = 5, .variable = &working.amount, .kind = TK_BG_TEXT, .flags = TK_BG_PARSE_TYPING | TK_BG_ARROW_KEYS,
     .parse = parse_amount, .format = tk_bound_format_int},
    {.gadget = 11, .variable = &working.amount, .kind = TK_BG_UP, .value = 1, .max = 128, .min = 0},
    {.gadget = 14, .variable = &working.amount, .kind = TK_BG_DOWN, .value = 1, .max = 128, .min = 0},
    {.gadget = 3, .variable = &working.white, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Cancel and any other reason leave both the remembered settings and the frame as they were.
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    *noise_remembered() = working;
    Document* doc = current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    const int32_t index = doc_view_frame(current_view);
    // The view's frame is loaded before the noise is added, and a failed load returns its error.
    TK_TRY(frame_load(doc, current_view, index));
    const NoiseSettings settings = working;
    return apply_noise(doc, index, current_view, &settings);
}

tk_pane dialogue[] = {{.template_key = TPL_NOISE, .flags = TK_PANE_TEXT_CHANGES, .close = closed, .gadgets = gadgets}};

}  // namespace

tk_err open_noise_dialog(View* view, os_hwnd owner)
{
    // Each opening starts from the remembered settings, so edits from a cancelled opening are not
    // seen again.
    working = *noise_remembered();
    // The owner falls back to the view's window, and then to none.
    return tk_open_dialogue(dialogue, 1, owner ? owner : (view ? view->window : nullptr));
}

tk_pane* noise_dialogue() { return dialogue; }
