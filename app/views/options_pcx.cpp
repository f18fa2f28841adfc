// The PCX options pane: the resolution given to the frames read.
#include "app/core/appmsg.h"
#include "app/formats/pcx.h"
#include "app/views/options_pane.h"

namespace {

// Gadgets edit this copy, not pcx_settings; begin loads it and closed commits it, so a cancelled
// pane changes nothing.
PcxSettings working;

// The two text fields are parsed by options_parse_res and shown as integers; the empty entry ends
// the table.
tk_bound_gadget gadgets[] = {
    {.gadget = 4, .variable = &working.default_x_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
     .format = tk_bound_format_int},
    {.gadget = 6, .variable = &working.default_y_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
     .format = tk_bound_format_int},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Only OK or a forced close commits; every other reason discards the working copy.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) pcx_settings = working;
    return nullptr;
}

// Called as the pane opens, so the fields start from the current settings rather than stale edits.
void begin() { working = pcx_settings; }

const tk_pane pane = {.template_key = TPL_PCX, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const OptionsPane pcx_options_pane = {
    .file_type = 0x697,
    .pane = &pane,
    .associations = &pcx_association_mask,
    .begin = begin,
};
