// The JPEG options pane: the quality of the files written.
#include "app/core/appmsg.h"
#include "app/formats/jpeg_codec.h"
#include "app/views/options_pane.h"

namespace {

// The quality field edits this copy; begin loads it, and closed commits it to jpeg_settings.
JpegSettings working;

// Text that is not a number, or that lies outside JPEG_LOWEST_QUALITY to JPEG_HIGHEST_QUALITY,
// gives "Bad input value" and leaves the value alone.
tk_err parse_quality(int32_t* value, const char* text)
{
    return options_parse_range(value, text, JPEG_LOWEST_QUALITY, JPEG_HIGHEST_QUALITY);
}

tk_bound_gadget gadgets[] = {
    {.gadget = 11, .variable = &working.quality, .kind = TK_BG_TEXT, .parse = parse_quality,
     .format = tk_bound_format_int},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    // Only OK and a forced close commit the quality.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) jpeg_settings = working;
    return nullptr;
}

void begin() { working = jpeg_settings; }

const tk_pane pane = {.template_key = TPL_JPEG, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const OptionsPane jpeg_options_pane = {
    .file_type = 0xC85,
    .pane = &pane,
    .associations = &jpeg_association_mask,
    .begin = begin,
};
