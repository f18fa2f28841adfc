// Bringing the program's modules up and down without a window system.
#include "tools/qxconvert/headless.h"

#include <cstdio>

#include "app/core/appmsg.h"
#include "app/core/initialisers.h"
#include "app/core/startup.h"
#include "app/image/tempfile.h"
#include "platform/os_msgbox.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/report.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/files/clock.h"

namespace {

// Set by headless_start and printed before every message-box text; empty until then.
const char* tool = "";

// Replaces message boxes: the text goes to standard error and the box always answers OS_IDOK,
// whatever buttons were asked for.
int print_box(const char*, const char* text, unsigned)
{
    std::fprintf(stderr, "%s: %s\n", tool, text ? text : "");
    return OS_IDOK;
}

}  // namespace

tk_err headless_start(const char* tool_name)
{
    tool = tool_name;
    // The hook goes in first, so any message box raised later in start-up is printed.
    os_set_message_box_hook(print_box);
    app_set_locale();
    tk_set_names("Quorix", "Quorix", "!quorix");
    tk_clear_errors();
    tk_register_toolkit_errors();
    TK_TRY(tk_handlers_init());
    tk_time_set_formats(nullptr, nullptr);
    TK_TRY(tk_msg_load(nullptr, "Messages.txt", nullptr));
    app_set_headless(true);
    return app_run_initialisers(app_initialisers);
}

void headless_stop()
{
    // The quitting broadcast comes before the scrap files are removed; its error is reported, not
    // returned.
    tk_report_error(tk_broadcast(APPMSG_QUITTING, nullptr, 0));
    temp_files_shutdown();
}
