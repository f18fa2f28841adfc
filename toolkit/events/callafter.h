// Timed calls: fn(handle) once, after a delay in centiseconds, through the one system timer.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"
#include "toolkit/events/handlers.h"

// Arranges one call of FN(HANDLE) after DELAY_CS centiseconds. There is one pending call per
// (FN, HANDLE): asking again moves its deadline.
tk_err tk_call_after(tk_handle_fn fn, void* handle, int32_t delay_cs);
// Removes the pending call of (FN, HANDLE), if any.
tk_err tk_cancel_call_after(tk_handle_fn fn, void* handle);

// Centiseconds on the toolkit's clock (wraps; compare with signed differences).
int32_t tk_time_cs();
