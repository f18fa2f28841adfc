// What quitting asks of the documents: how many are open and modified, and whether the user will
// discard the modified ones.
#include "app/core/document.h"
#include "app/core/startup_hooks.h"
#include "platform/os_msgbox.h"
#include "toolkit/report.h"
#include "toolkit/strfmt.h"

int startup_document_count() { return doc_count(); }

int startup_modified_count() { return doc_count_modified(); }

// Until the confirmation dialog exists, a message box asks: OK discards, Cancel keeps running.
bool startup_confirm_discard(int count)
{
    char text[256];
    if (count == 1) tk_msg_format(sizeof text, text, "{FS10}");
    else tk_msg_format(sizeof text, text, "%d {FS09}", count);
    return os_message_box(tk_task_name(), text, OS_MB_OKCANCEL | OS_MB_ICONQUESTION) == OS_IDOK;
}
