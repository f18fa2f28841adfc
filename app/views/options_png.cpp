// The PNG options pane: Adam7-interlaced writing, and the resolution given to files that state none.
#include "app/core/appmsg.h"
#include "app/formats/png_codec.h"
#include "app/views/options_pane.h"

namespace {

// Scratch settings bound to the gadgets; png_settings is written only from here, when closed sees
// OK or a forced close.
PngSettings working;

// Gadget 3 is an option whose set state stores 1 in interlace; fields 5 and 7 go through
// options_parse_res. The trailing empty entry terminates the list.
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
    // Cancelling or any other close reason leaves png_settings as it was.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) png_settings = working;
    return nullptr;
}

// Resets the working copy from the live settings each time the pane opens.
void begin() { working = png_settings; }

const tk_pane pane = {.template_key = TPL_PNG, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const OptionsPane png_options_pane = {
    .file_type = 0xB60,
    .pane = &pane,
    .associations = &png_association_mask,
    .begin = begin,
};
