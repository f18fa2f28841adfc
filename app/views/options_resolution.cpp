// The options panes of the formats whose only settings are the resolution given to the frames
// read (X res. in field 4, Y res. in field 6): Clear and MTV.
#include "app/core/appmsg.h"
#include "app/formats/clear.h"
#include "app/formats/mtv.h"
#include "app/views/options_pane.h"

namespace {

// One pane over the settings SETTINGS, from template TEMPLATE_KEY.
template <DefaultRes* Settings, int32_t TemplateKey>
struct ResolutionPane {
    static inline DefaultRes working;
    static inline tk_bound_gadget gadgets[] = {
        {.gadget = 4, .variable = &working.x_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
         .format = tk_bound_format_int},
        {.gadget = 6, .variable = &working.y_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
         .format = tk_bound_format_int},
        {},
    };
    static tk_err closed(tk_pane*, int32_t reason)
    {
        if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) *Settings = working;
        return nullptr;
    }
    static void begin() { working = *Settings; }
    static inline const tk_pane pane = {.template_key = TemplateKey, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = gadgets};
};

using ClearPane = ResolutionPane<&clear_settings, TPL_CLEAR>;
using MtvPane = ResolutionPane<&mtv_settings, TPL_MTV>;

}  // namespace

extern const OptionsPane clear_options_pane = {
    .file_type = 0x690,
    .pane = &ClearPane::pane,
    .associations = &clear_association_mask,
    .begin = ClearPane::begin,
};

extern const OptionsPane mtv_options_pane = {
    .file_type = 0x699,
    .pane = &MtvPane::pane,
    .associations = &mtv_association_mask,
    .begin = MtvPane::begin,
};
