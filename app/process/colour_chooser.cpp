// The colour chooser.
#include "app/core/appmsg.h"
#include "app/process/colour.h"
#include "toolkit/dialogs/bound.h"

namespace {
tk_pane dialogue[] = {{.template_key = TPL_PALETTE}};
}  // namespace

tk_err open_colour_chooser(View*, os_hwnd) { return nullptr; }
tk_pane* colour_chooser_dialogue() { return dialogue; }
