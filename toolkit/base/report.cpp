// The error box.
#include "toolkit/base/report.h"

#include "platform/os_msgbox.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"

namespace {
// Each name lives in a fixed 64-byte buffer, and tk_set_names cuts a longer name without reporting
// it.
char app_name[64] = "";
char task_name[64] = "";
char icon_name[64] = "";
}  // namespace

void tk_set_names(const char* app, const char* task, const char* icon)
{
    tk_strncpy_quiet(app_name, app, sizeof app_name);
    tk_strncpy_quiet(task_name, task, sizeof task_name);
    tk_strncpy_quiet(icon_name, icon, sizeof icon_name);
}

const char* tk_app_name() { return app_name; }
// An empty task name falls back to the application name: after tk_set_names("Edit", "", "") every
// box is titled "Edit".
const char* tk_task_name() { return task_name[0] ? task_name : app_name; }
const char* tk_icon_name() { return icon_name; }

void tk_show_error(tk_err block, bool warning)
{
    // Null means there is no error, and number 23 marks an error that has already been shown, so
    // neither opens a box.
    if (!block || block->number == TK_ERR_REPORTED) return;
    unsigned flags = OS_MB_TASKMODAL | (warning ? OS_MB_ICONEXCLAMATION : OS_MB_ICONHAND);
    os_message_box(tk_task_name(), block->text, flags);
}

void tk_report_error(tk_err block) { tk_show_error(block, false); }

void tk_show_text(const char* text, bool warning)
{
    tk_error_block block;
    block.number = 0;
    tk_strncpy_quiet(block.text, text, sizeof block.text);
    // The expansion works within the same capacity as the copy, so a reference that would overflow
    // the block's text stays as written.
    tk_msg_expand(block.text, sizeof block.text);
    tk_show_error(&block, warning);
}

void tk_warn(const char* text) { tk_show_text(text, true); }
