// The confirmation dialog and its nested poll.
#include "toolkit/dialogs/confirm.h"

#include <cstdarg>

#include "platform/os_window.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/poll.h"
#include "toolkit/windows/winops.h"

namespace {

// Gadget numbers in the confirmation template; 12 holds the question text.
enum : int32_t { GADGET_NO = 0, GADGET_DISCARD = 3, GADGET_CANCEL = 4, GADGET_CANCEL_SAVE = 5, GADGET_SAVE = 6,
                 GADGET_YES = 11, GADGET_QUESTION = 12 };

// Marks no answer yet; it differs from the answers -1, 0 and 1 so the poll loop can tell them
// apart.
constexpr int32_t unanswered = -2;

// State of one confirmation, passed as REF to each handler; answer starts unanswered and is set by
// a click, a key or the close box.
struct Dialog {
    int32_t kind;
    int32_t answer;
    os_hwnd window;
};

// open_flag refuses a second confirmation while one is polling; open_window is set only for the
// span of the poll.
bool open_flag = false;
os_hwnd open_window = nullptr;
tk_confirm_hook hook = nullptr;

// The buttons of each kind and what they answer.
struct Button {
    int32_t gadget;
    int32_t answer;
};
// One row per kind, indexed by kind, which tk_confirm keeps within 0..2; gadget -1 marks an empty
// slot.
const Button buttons[3][3] = {
    {{GADGET_YES, 1}, {GADGET_NO, 0}, {-1, 0}},
    {{GADGET_DISCARD, 1}, {GADGET_CANCEL, -1}, {-1, 0}},
    {{GADGET_SAVE, 1}, {GADGET_DISCARD, 0}, {GADGET_CANCEL_SAVE, -1}},
};
const int32_t all_buttons[] = {GADGET_NO, GADGET_YES, GADGET_DISCARD, GADGET_CANCEL, GADGET_CANCEL_SAVE, GADGET_SAVE};

// The answer a key gives, or unanswered. Letters count without regard to case (and with Shift).
int32_t answer_of_key(int32_t kind, int32_t code)
{
    int32_t letter = 0;
    // Lower-case letters map to upper case, and virtual-key letters count with Shift masked off,
    // so 'y', 'Y' and a Shifted virtual Y all give the same letter.
    if (code >= 'a' && code <= 'z') letter = code - 'a' + 'A';
    else if (code >= 'A' && code <= 'Z') letter = code;
    else if ((code & ~TK_KEY_SHIFT) >= TK_KEY_VIRTUAL + 'A' && (code & ~TK_KEY_SHIFT) <= TK_KEY_VIRTUAL + 'Z')
        letter = (code & ~TK_KEY_SHIFT) - TK_KEY_VIRTUAL;
    const bool escape = code == 27 || code == TK_KEY_VIRTUAL + int32_t{VK_ESCAPE};
    const bool enter = code == 13 || code == TK_KEY_VIRTUAL + int32_t{VK_RETURN};
    // Escape cancels in every kind before the kind is looked at.
    if (escape) return -1;
    switch (kind) {
    case CONFIRM_YES_NO:
        if (enter || letter == 'Y') return 1;
        if (letter == 'N') return 0;
        break;
    // Return gives no answer in this kind, so Discard needs D or a click.
    case CONFIRM_DISCARD_CANCEL:
        if (letter == 'D') return 1;
        if (letter == 'C') return -1;
        break;
    default:
        if (enter || letter == 'S') return 1;
        if (letter == 'D') return 0;
        if (letter == 'C') return -1;
        break;
    }
    return unanswered;
}

tk_err on_click(os_hwnd, void* ref, const tk_mouse* mouse)
{
    auto* dialog = static_cast<Dialog*>(ref);
    for (const Button& button : buttons[dialog->kind])
        if (button.gadget >= 0 && button.gadget == mouse->gadget) dialog->answer = button.answer;
    return nullptr;
}

tk_err on_key(os_hwnd, void* ref, int32_t, int32_t* key_code)
{
    auto* dialog = static_cast<Dialog*>(ref);
    int32_t answer = answer_of_key(dialog->kind, *key_code);
    if (answer == unanswered) return nullptr;
    dialog->answer = answer;
    *key_code = TK_KEY_CLAIMED;
    return nullptr;
}

tk_err on_close(os_hwnd, void* ref)
{
    static_cast<Dialog*>(ref)->answer = -1;
    return nullptr;
}

tk_err on_help(os_hwnd, void*, int32_t, const char** text)
{
    *text = nullptr;
    return nullptr;
}

tk_err build(Dialog* dialog, const char* question)
{
    TK_TRY(tk_create_window(TK_CONFIRM_TEMPLATE, tk_task_name(), &dialog->window, nullptr));
    TK_TRY(tk_set_gadget_text(dialog->window, GADGET_QUESTION, question));
    for (int32_t gadget : all_buttons) {
        bool kept = false;
        // Each button absent from the kind's row is deleted from the window; a failed delete ends
        // the build.
        for (const Button& button : buttons[dialog->kind]) kept = kept || button.gadget == gadget;
        if (!kept) TK_TRY(tk_delete_gadget(dialog->window, gadget));
    }
    TK_TRY(tk_register_click(dialog->window, dialog, on_click));
    TK_TRY(tk_register_key(dialog->window, dialog, on_key));
    TK_TRY(tk_register_close(dialog->window, dialog, on_close));
    return tk_register_help(dialog->window, dialog, on_help);
}

void take_down(Dialog* dialog)
{
    // All four handlers are deregistered even when build stopped partway, and the window is
    // deleted only if it still exists.
    tk_deregister_click(dialog->window, dialog, on_click);
    tk_deregister_key(dialog->window, dialog, on_key);
    tk_deregister_close(dialog->window, dialog, on_close);
    tk_deregister_help(dialog->window, dialog, on_help);
    if (os_is_window(dialog->window)) tk_delete_window(dialog->window);
    dialog->window = nullptr;
}

}  // namespace

tk_err tk_confirm(os_hwnd owner, int32_t kind, int32_t* out_answer, const char* format, ...)
{
    *out_answer = -1;
    char question[256];
    va_list args;
    va_start(args, format);
    tk_msg_vformat(sizeof question, question, format, args);
    va_end(args);
    // The question is formatted even when the call is refused here, and before any hook sees it.
    if (open_flag) return nullptr;
    if (kind < CONFIRM_YES_NO || kind > CONFIRM_DISCARD_CANCEL_SAVE) kind = CONFIRM_YES_NO;
    if (hook) {
        *out_answer = hook(kind, question);
        return nullptr;
    }

    Dialog dialog{kind, unanswered, nullptr};
    static tk_error_block kept;
    // KEPT holds the build error so that errors from taking down the half-built dialog cannot
    // replace it.
    if (tk_err err = tk_error_keep(&kept, nullptr, build(&dialog, question))) {
        take_down(&dialog);
        return err;
    }
    tk_caret caret;
    tk_get_caret(&caret);
    // The owner is disabled only if it was enabled, and re-enabled afterwards only in that case
    // and only if it still exists.
    const bool owner_was_enabled = owner && os_is_window(owner) && os_is_window_enabled(owner);
    if (owner_was_enabled) os_enable_window(owner, false);
    open_flag = true;
    open_window = dialog.window;
    tk_err err = tk_error_keep(&kept, nullptr, tk_open_centred(dialog.window, 0));
    // The poll ends on an answer, on the window vanishing or on an exit request; in the last two
    // cases the answer stays unanswered and is returned as -1.
    if (!err) {
        os_set_active_window(dialog.window);
        os_set_focus(dialog.window);
        while (dialog.answer == unanswered && os_is_window(dialog.window) && !os_exit_requested()) tk_poll();
    }
    open_flag = false;
    open_window = nullptr;
    if (owner_was_enabled && os_is_window(owner)) os_enable_window(owner, true);
    // The earlier caret is put back before the dialog is taken down.
    if (caret.window && os_is_window(caret.window)) tk_set_caret(caret.window, caret.gadget, caret.start, caret.end);
    take_down(&dialog);
    if (err) return err;
    *out_answer = dialog.answer == unanswered ? -1 : dialog.answer;
    return nullptr;
}

bool tk_confirm_is_open() { return open_flag; }

os_hwnd tk_confirm_window() { return open_window; }

tk_confirm_hook tk_set_confirm_hook(tk_confirm_hook new_hook)
{
    tk_confirm_hook previous = hook;
    hook = new_hook;
    return previous;
}
