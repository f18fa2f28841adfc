// The ICO and CUR options panes: the resolution given to the frames read, one setting for each.
#include "app/core/appmsg.h"
#include "app/formats/ico.h"
#include "app/views/options_pane.h"

namespace {

// Both panes stand in the Choices at once, each with its own working copy.
struct ResolutionPane {
    IcoSettings* settings;
    IcoSettings working;
    tk_bound_gadget gadgets[3];
};

// SELF is the very global that is being initialised (see the two definitions below), so the gadget
// table points at that global's own working fields and not at a temporary.
ResolutionPane make_pane(ResolutionPane& self, IcoSettings* settings)
{
    return {settings, {}, {
        {.gadget = 5, .variable = &self.working.default_x_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
         .format = tk_bound_format_int},
        {.gadget = 6, .variable = &self.working.default_y_res, .kind = TK_BG_TEXT, .parse = options_parse_res,
         .format = tk_bound_format_int},
        {},
    }};
}

// Each pane has its own working copy and gadget table, so both panes can be open in the Choices at
// once.
ResolutionPane ico = make_pane(ico, &ico_settings);
ResolutionPane cur = make_pane(cur, &cur_settings);

tk_err closed(tk_pane* pane, int32_t reason);

const tk_pane ico_pane = {.template_key = TPL_ICO, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = ico.gadgets};
const tk_pane cur_pane = {.template_key = TPL_CUR, .type = TK_PANE_EMBEDDED, .close = closed, .gadgets = cur.gadgets};

tk_err closed(tk_pane* pane, int32_t reason)
{
    // One handler serves both panes: a pane whose gadget table is cur's commits CUR, and any
    // other, null included, commits ICO.
    ResolutionPane& which = pane && pane->gadgets == cur.gadgets ? cur : ico;
    // Only OK and a forced close copy the working values into the settings that this pane's record
    // names.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) *which.settings = which.working;
    return nullptr;
}

// Each pane loads only its own working copy from its own settings.
void begin_ico() { ico.working = ico_settings; }
void begin_cur() { cur.working = cur_settings; }

}  // namespace

extern const OptionsPane ico_options_pane = {
    .file_type = 0x132,
    .pane = &ico_pane,
    .associations = &ico_association_mask,
    .begin = begin_ico,
};
extern const OptionsPane cur_options_pane = {
    .file_type = 0x133,
    .pane = &cur_pane,
    .associations = &cur_association_mask,
    .begin = begin_cur,
};
