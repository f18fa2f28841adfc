// What quitting asks of the documents: how many are open and modified, and whether the user will
// discard the modified ones.
#include "app/core/document.h"
#include "app/core/startup_hooks.h"
#include "toolkit/base/report.h"
#include "toolkit/dialogs/confirm.h"

int startup_document_count() { return doc_count(); }

int startup_modified_count() { return doc_count_modified(); }

bool startup_confirm_discard(int count)
{
    int32_t answer = -1;
    tk_err err = count == 1 ? tk_confirm(nullptr, CONFIRM_DISCARD_CANCEL, &answer, "{FS10}")
                            : tk_confirm(nullptr, CONFIRM_DISCARD_CANCEL, &answer, "%d {FS09}", count);
    // A dialog that cannot be shown keeps the program running, as Cancel does.
    tk_report_error(err);
    return answer == 1;
}
