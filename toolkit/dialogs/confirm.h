// The confirmation dialog: a question answered Yes/No, Discard/Cancel or Discard/Cancel/Save,
// waited for while the rest of the program keeps polling.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Kinds of question.
enum : int32_t {
    CONFIRM_YES_NO = 0,               // Yes 1 (Return, Y), No 0 (N)
    CONFIRM_DISCARD_CANCEL = 1,       // Discard 1 (D), Cancel -1 (C)
    CONFIRM_DISCARD_CANCEL_SAVE = 2,  // Save 1 (Return, S), Discard 0 (D), Cancel -1 (C)
};

// The template number of the dialog (gadgets: question 12, No 0, Yes 11, Discard 3, Cancel 4 and
// 5, Save 6).
constexpr int32_t TK_CONFIRM_TEMPLATE = 1;

// Asks the question made from FORMAT and the arguments (tokens expanded before and after
// formatting, cut at 255 characters) in a dialog titled with the task name, owned by OWNER (which
// is disabled meanwhile), and polls until it is answered. Escape and the close box answer -1 in
// every kind. While one confirmation is open a second one answers -1 at once. An error (the
// dialog could not be made) leaves the answer -1.
tk_err tk_confirm(os_hwnd owner, int32_t kind, int32_t* out_answer, const char* format, ...);

// Whether a confirmation is open, and its window (null when none).
bool tk_confirm_is_open();
os_hwnd tk_confirm_window();

// A hook that answers in place of the dialog (tests and tools): given the kind and the question,
// it returns the answer. Null shows the dialog. Returns the hook it replaced.
using tk_confirm_hook = int32_t (*)(int32_t kind, const char* question);
tk_confirm_hook tk_set_confirm_hook(tk_confirm_hook hook);
