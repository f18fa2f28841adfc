// The BMP options pane: the OS/2 header for files written, and the resolution given to files that
// state none.
#include "app/core/appmsg.h"
#include "app/core/fields.h"
#include "app/formats/bmp.h"
#include "app/views/options.h"

namespace {

// The gadgets edit this copy; begin fills it from bmp_settings, and closed copies it back.
BmpSettings working;

// It accepts only 1 to BMP_HIGHEST_RES for either axis, and field_int checks the bounds.
tk_err parse_res(int32_t* value, const char* text) { return field_int(value, text, 1, BMP_HIGHEST_RES); }

// Gadget 3 stores 1 when it is on; gadgets 5 and 7 are text fields read through parse_res and
// shown as integers.
tk_bound_gadget gadgets[] = {
    {.gadget = 3, .variable = &working.os2, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 5, .variable = &working.default_x_res, .kind = TK_BG_TEXT, .parse = parse_res,
     .format = tk_bound_format_int},
    {.gadget = 7, .variable = &working.default_y_res, .kind = TK_BG_TEXT, .parse = parse_res,
     .format = tk_bound_format_int},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Only OK and a forced close commit; any other reason drops the edits, and the next begin
    // loads the settings again.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) bmp_settings = working;
    return nullptr;
}

void begin() { working = bmp_settings; }

const tk_pane pane = {.template_key = TPL_BMP, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const FormatOptions bmp_options = {
    .file_type = 0x69C,
    .pane = &pane,
    .associations = &bmp_association_mask,
    .begin = begin,
};
