// The GIF options pane: interlaced writing, and the resolution given to the frames read.
#include "app/core/appmsg.h"
#include "app/formats/gif.h"
#include "app/views/options_pane.h"

namespace {

// The gadgets edit this copy, begin loads it, and closed commits it to gif_settings.
GifSettings working;

// Gadget 3 stores 1 for interlaced writing; gadgets 5 and 7 take resolutions that
// options_parse_res bounds to 1 to 100000.
tk_bound_gadget gadgets[] = {
    {.gadget = 3, .variable = &working.interlace, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 5, .variable = &working.default_x_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
     .format = tk_bound_format_int},
    {.gadget = 7, .variable = &working.default_y_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
     .format = tk_bound_format_int},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Only OK and a forced close write the working copy back; other reasons leave gif_settings as
    // they were.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) gif_settings = working;
    return nullptr;
}

// The Choices call this on every opening, which throws away edits left from a cancelled session.
void begin() { working = gif_settings; }

const tk_pane pane = {.template_key = TPL_GIF, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const OptionsPane gif_options_pane = {
    .file_type = 0x695,
    .pane = &pane,
    .associations = &gif_association_mask,
    .begin = begin,
};
