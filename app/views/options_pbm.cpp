// The PBM options pane: raw or plain writing, and the resolution given to the frames read.
#include "app/core/appmsg.h"
#include "app/formats/pbm.h"
#include "app/views/options_pane.h"

namespace {

// Working copy that the gadgets edit while the pane is open; begin fills it from pbm_settings, so
// the live settings change only when closed copies it back.
PbmSettings working;

// Each entry binds a gadget number to a field of working, and the empty entry at the end marks
// where the table stops.
tk_bound_gadget gadgets[] = {
    {.gadget = 3, .variable = &working.rawbits, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 5, .variable = &working.default_x_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
     .format = tk_bound_format_int},
    {.gadget = 7, .variable = &working.default_y_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
     .format = tk_bound_format_int},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Any other close reason leaves pbm_settings untouched, so edits made in working are dropped.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) pbm_settings = working;
    return nullptr;
}

// Must run before the gadgets are shown, or they would show whatever an earlier opening left in
// working.
void begin() { working = pbm_settings; }

const tk_pane pane = {.template_key = TPL_PBM, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const OptionsPane pbm_options_pane = {
    .file_type = 0x69E,
    .pane = &pane,
    .associations = &pbm_association_mask,
    .begin = begin,
};
