// The TIFF options pane: the compression of colour and of black-and-white images written, and
// whether libtiff's warnings are shown.
#include "app/core/appmsg.h"
#include "app/formats/tiff_codec.h"
#include "app/views/options_pane.h"

namespace {

TiffSettings working;

// Black and white: clicking the chosen compression again clears it (0: the colour one serves).
tk_bound_gadget gadgets[] = {
    {.gadget = 12, .variable = &working.colour, .kind = TK_BG_RADIO, .value = 1, .group = 1},
    {.gadget = 6, .variable = &working.colour, .kind = TK_BG_RADIO, .value = 5, .group = 1},
    {.gadget = 7, .variable = &working.colour, .kind = TK_BG_RADIO, .value = 32773, .group = 1},
    {.gadget = 8, .variable = &working.colour, .kind = TK_BG_RADIO, .value = 32946, .group = 1},
    {.gadget = 11, .variable = &working.bw, .kind = TK_BG_RADIO_CLEARABLE, .value = 2, .group = 2},
    {.gadget = 3, .variable = &working.bw, .kind = TK_BG_RADIO_CLEARABLE, .value = 3, .group = 2},
    {.gadget = 4, .variable = &working.bw, .kind = TK_BG_RADIO_CLEARABLE, .value = 4, .group = 2},
    {.gadget = 18, .variable = &working.warnings, .kind = TK_BG_OPTION, .value = 1},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) tiff_settings = working;
    return nullptr;
}

void begin() { working = tiff_settings; }

const tk_pane pane = {.template_key = TPL_TIFF, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const OptionsPane tiff_options_pane = {
    .file_type = 0xFF0,
    .pane = &pane,
    .associations = &tiff_association_mask,
    .begin = begin,
};
