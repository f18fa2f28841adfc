// The Draw options pane: only the Associate group.
#include "app/core/appmsg.h"
#include "app/formats/draw.h"
#include "app/views/options_pane.h"

namespace {

tk_bound_gadget gadgets[] = {{}};

const tk_pane pane = {.template_key = TPL_DRAW, .type = TK_PANE_EMBEDDED, .gadgets = gadgets};

}  // namespace

extern const OptionsPane draw_options_pane = {
    .file_type = 0xAFF,
    .pane = &pane,
    .associations = &draw_association_mask,
    .begin = nullptr,
};
