// The "Non-linear control" dialog.
#include "app/core/appmsg.h"
#include "app/process/colour.h"
#include "toolkit/dialogs/bound.h"

namespace {
CurveSettings remembered;
tk_pane dialogue[] = {{.template_key = TPL_PROCESS}};
}  // namespace

tk_err open_non_linear_dialog(View*, os_hwnd) { return nullptr; }
CurveSettings* curve_remembered() { return &remembered; }
tk_pane* non_linear_dialogue() { return dialogue; }
