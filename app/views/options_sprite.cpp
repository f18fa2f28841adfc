// The Sprite options pane: the old screen modes written for 1 to 8 bpp images with square and with
// rectangular pixels, deep sprites, the new sprite format.
#include "app/core/appmsg.h"
#include "app/core/fields.h"
#include "app/formats/sprite.h"
#include "app/formats/sprite_format.h"
#include "app/views/options.h"

namespace {

SpriteSettings working;

tk_err parse_mode(int32_t* value, const char* text) { return field_int(value, text, 0, SPRITE_HIGHEST_OLD_MODE); }

// One mode field.
constexpr tk_bound_gadget mode_field(int32_t gadget, int32_t* variable)
{
    return {.gadget = gadget, .variable = variable, .kind = TK_BG_TEXT, .parse = parse_mode,
            .format = tk_bound_format_int};
}

// The fields under "1 bpp" ... "8 bpp": square pixels 6, 11, 12, 13, rectangular 14 to 17.
tk_bound_gadget gadgets[] = {
    mode_field(6, &working.square_modes[0]),
    mode_field(11, &working.square_modes[1]),
    mode_field(12, &working.square_modes[2]),
    mode_field(13, &working.square_modes[3]),
    mode_field(14, &working.rect_modes[0]),
    mode_field(15, &working.rect_modes[1]),
    mode_field(16, &working.rect_modes[2]),
    mode_field(17, &working.rect_modes[3]),
    {.gadget = 18, .variable = &working.deep_sprites, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 19, .variable = &working.new_format, .kind = TK_BG_OPTION, .value = 1},
    {},
};

tk_err closed(tk_pane*, int32_t reason)
{
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) sprite_settings = working;
    return nullptr;
}

void begin() { working = sprite_settings; }

const tk_pane pane = {.template_key = TPL_SPRITE, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};

}  // namespace

extern const FormatOptions sprite_options = {
    .file_type = 0xFF9,
    .pane = &pane,
    .associations = &sprite_association_mask,
    .begin = begin,
};
