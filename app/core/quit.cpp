// Quitting and shutdown.
#include "app/core/quit.h"

#include "app/core/appmsg.h"
#include "app/core/startup_hooks.h"
#include "app/image/tempfile.h"
#include "platform/os_message.h"
#include "toolkit/base/report.h"
#include "toolkit/events/broadcast.h"

void app_request_quit() { os_post_quit_message(0); }

// Reports ERR and requests the quit only once no document is left; while documents remain, ERR is
// dropped here and not reported.
void app_quit_if_empty(tk_err err)
{
    if (startup_document_count() > 0) return;
    tk_report_error(err);
    app_request_quit();
}

bool app_quit()
{
    int modified = startup_modified_count();
    // Returns true only when modified documents exist and the user keeps them; otherwise
    // app_shutdown runs and false follows.
    if (modified > 0 && !startup_confirm_discard(modified)) return true;
    app_shutdown();
    return false;
}

void app_shutdown(int status)
{
    // Every listener gets its chance; an error does not keep the program from ending.
    tk_report_error(tk_broadcast(APPMSG_QUITTING, nullptr, 0));
    temp_files_shutdown();
    os_exit_process(status);
}

tk_err app_quit_handler(tk_user_message*, bool* claimed)
{
    // Only a cancelled quit sets *claimed; otherwise it keeps whatever value the caller passed in.
    if (app_quit()) *claimed = true;
    return nullptr;
}
