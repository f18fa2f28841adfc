// Start-up and shutdown.
#include "app/core/startup.h"

#include "toolkit/error.h"
#include "toolkit/messages.h"
#include "toolkit/report.h"

int app_main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    tk_set_names("Quorix", "Quorix", "!quorix");
    tk_register_toolkit_errors();
    tk_report_error(tk_msg_load(nullptr, "Messages.txt", nullptr));
    return 0;
}
