// File loading by type, and the requests kept until the poll loop starts.
#include "toolkit/exchange/loadfile.h"

#include <cstring>

#include "toolkit/base/heap.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/windows/poll.h"

namespace {


// A request kept in a heap block: the type, then the path and its terminator.
struct Deferred {
    int32_t file_type;
    intptr_t extra;
    char path[1];
};

tk_err run_deferred(int32_t, void* handle, void*, intptr_t)
{
    auto* request = static_cast<Deferred*>(handle);
    tk_deregister_tkmsg(TK_TKMSG_POLL_STARTED, handle, run_deferred);
    bool handled = false;
    tk_err err = tk_load_file_typed(request->file_type, request->path, request->extra, &handled);
    tk_heap_free(&request);
    // Reported here, so one file that fails to load does not stop the others or the loop's start.
    tk_report_handler_error(err);
    return nullptr;
}

}  // namespace

tk_err tk_load_file(const char* path, intptr_t extra, bool* out_handled)
{
    if (out_handled) *out_handled = false;
    if (!path) path = "";
    int32_t file_type = tk_type_from_name(path);
    if (extra || tk_poll_started()) return tk_load_file_typed(file_type, path, extra, out_handled);
    size_t length = std::strlen(path);
    Deferred* request = nullptr;
    TK_TRY(tk_heap_alloc(&request, static_cast<int64_t>(sizeof(Deferred) + length)));
    request->file_type = file_type;
    request->extra = extra;
    std::memcpy(request->path, path, length + 1);
    tk_err err = tk_register_tkmsg(TK_TKMSG_POLL_STARTED, request, run_deferred);
    if (err) {
        tk_heap_free(&request);
        return err;
    }
    if (out_handled) *out_handled = true;
    return nullptr;
}

tk_err tk_load_file_typed(int32_t file_type, const char* path, intptr_t extra, bool* out_handled)
{
    if (out_handled) *out_handled = false;
    tk_handler_entry entry;
    {
        tk_scan scan;
        if (!scan.next(EV_LOADFILE, 0, file_type, TK_ANY, &entry)) return nullptr;
    }
    if (out_handled) *out_handled = true;
    TK_TRY(tk_handler_as<tk_loadfile_fn>(entry.fn)(path, file_type, 0, extra));
    tk_scan scan;
    if (scan.next(EV_LOADFILE_DONE, 0, file_type, TK_ANY, &entry)) TK_TRY(tk_handler_as<tk_loadfile_done_fn>(entry.fn)(0));
    return nullptr;
}
