// Files dragged out of toolkit windows.
#include "toolkit/exchange/dragout.h"

#include "platform/os_drop.h"

namespace {

struct Outgoing {
    tk_drag_write_fn write;
    void* ref;
    bool failed;
    tk_error_block error;  // kept: the drag runs on after the writer failed
};

bool provide(void* context, char* out_path, size_t size)
{
    auto* outgoing = static_cast<Outgoing*>(context);
    tk_err err = outgoing->write(outgoing->ref, out_path, size);
    if (!err) return true;
    outgoing->failed = true;
    outgoing->error = *err;
    return false;
}

// The error of the last drag, valid until the next.
tk_error_block last_error;

}  // namespace

tk_err tk_drag_file_out(os_hwnd window, tk_drag_write_fn write, void* ref, bool* out_taken)
{
    Outgoing outgoing{write, ref, false, {}};
    const bool taken = os_drag_file_out(window, provide, &outgoing);
    if (out_taken) *out_taken = taken && !outgoing.failed;
    if (!outgoing.failed) return nullptr;
    last_error = outgoing.error;
    return &last_error;
}
