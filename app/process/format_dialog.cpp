// The "Change format" dialog: new depth and palette stepped with arrows, the dither and its
// options; OK converts the current frame, or in settings mode hands the settings to the caller.
#include <algorithm>
#include <string>

#include "app/core/appmsg.h"
#include "app/process/format.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "platform/os_msgids.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/blocks.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/winops.h"

namespace {

// Gadgets of the template.
enum : int32_t {
    // Gadget numbers of the Format template. mouse->gadget and the text and check calls use these
    // numbers to pick the gadget.
    GADGET_OK = 1,
    GADGET_CANCEL = 2,
    GADGET_NONE = 3,
    GADGET_NEW_DEPTH = 4,
    GADGET_OLD_DEPTH = 5,
    GADGET_NEW_PALETTE = 6,
    GADGET_OLD_PALETTE = 10,
    GADGET_DEPTH_UP = 12,
    GADGET_FS = 13,
    GADGET_DEPTH_DOWN = 14,
    GADGET_PALETTE_DOWN = 15,
    GADGET_PALETTE_UP = 16,
    GADGET_ZIG_ZAG = 19,
    GADGET_SIMPLE = 20,
    GADGET_EXACT = 21,
    GADGET_ORDERED = 32,
};

// The one dialog's state. window is null while the dialog is closed, working holds the settings
// being edited, and settings_mode and on_chosen say what OK does.
struct FormatDialog {
    os_hwnd window;
    bool settings_mode;
    format_chosen_fn on_chosen;
    FormatSettings working;
} dialog;

tk_err close_handler(os_hwnd, void*);
tk_err click_handler(os_hwnd, void*, const tk_mouse*);
tk_err key_handler(os_hwnd, void*, int32_t, int32_t*);

// Serves as the key for registering and deregistering help, so both calls must pass this same
// value.
void* const help_ref = reinterpret_cast<void*>(static_cast<intptr_t>(TPL_FORMAT));

// Does nothing when no dialog is open, so callers use it freely to close any earlier dialog.
// dialog.window is cleared before the window is deleted, so the dialog reads as closed from that
// point on.
void forget()
{
    os_hwnd window = dialog.window;
    if (!window) return;
    tk_deregister_close(window, nullptr, close_handler);
    tk_deregister_click(window, nullptr, click_handler);
    tk_deregister_key(window, nullptr, key_handler);
    tk_deregister_help(window, help_ref, nullptr);
    dialog.window = nullptr;
    tk_delete_window(window);
}

tk_err set_text(int32_t gadget, const std::string& text)
{
    return tk_set_abx_command(dialog.window, gadget, 's', text.c_str());
}

// Every field from the working copy.
tk_err refresh()
{
    const FormatSettings& w = dialog.working;
    // In settings mode there is no current image, so the old depth and palette show as "-".
    std::string old_depth = dialog.settings_mode ? "-" : std::to_string(w.old_depth);
    std::string old_palette = dialog.settings_mode ? "-" : palette_kind_name(w.old_palette_kind);
    TK_TRY(set_text(GADGET_OLD_DEPTH, old_depth));
    TK_TRY(set_text(GADGET_OLD_PALETTE, old_palette));
    // The new depth is shown from depth_index. The depth field itself is only worked out from the
    // index at OK.
    TK_TRY(set_text(GADGET_NEW_DEPTH, std::to_string(format_depth_at(w.depth_index))));
    TK_TRY(set_text(GADGET_NEW_PALETTE, palette_kind_name(w.palette_kind)));
    TK_TRY(tk_set_gadget_check(dialog.window, GADGET_NONE, w.dither == FORMAT_DITHER_NONE));
    TK_TRY(tk_set_gadget_check(dialog.window, GADGET_ORDERED, w.dither == FORMAT_DITHER_ORDERED));
    TK_TRY(tk_set_gadget_check(dialog.window, GADGET_FS, w.dither == FORMAT_DITHER_FS));
    TK_TRY(tk_set_gadget_check(dialog.window, GADGET_ZIG_ZAG, w.zig_zag != 0));
    TK_TRY(tk_set_gadget_check(dialog.window, GADGET_SIMPLE, w.simple_spread != 0));
    return tk_set_gadget_check(dialog.window, GADGET_EXACT, w.exact_colour != 0);
}

tk_err open_dialog(os_hwnd owner)
{
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(TPL_FORMAT, nullptr, &window, owner));
    // The window is stored before refresh, which writes into dialog.window. Any later failure goes
    // through forget, which removes the handlers and deletes the window.
    dialog.window = window;
    tk_err err = refresh();
    if (!err) err = tk_register_close(window, nullptr, close_handler);
    if (!err) err = tk_register_click(window, nullptr, click_handler);
    if (!err) err = tk_register_key(window, nullptr, key_handler);
    // No help handler of its own: the help table answers for the template.
    if (!err) err = tk_register_help(window, help_ref, nullptr);
    if (!err) err = tk_open_centred(window, 0);
    if (err) forget();
    return err;
}

tk_err confirm()
{
    FormatSettings& w = dialog.working;
    // Fills in the depth from the stepped position, so the caller or format_apply gets a real
    // depth, never 0.
    w.depth = format_depth_at(w.depth_index);
    if (dialog.settings_mode) {
        // Copies are taken before the callback runs, because the callback may open the dialog
        // again and overwrite dialog.working and on_chosen.
        FormatSettings chosen = w;
        format_chosen_fn on_chosen = dialog.on_chosen;
        forget();
        return on_chosen ? on_chosen(&chosen) : nullptr;
    }
    // The settings are remembered at OK, before the conversion, so they are kept even if the
    // conversion fails.
    format_remember(&w);
    Document* doc = current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    // The settings as they are now: the dialog may be closed while the conversion runs.
    FormatSettings settings = w;
    TK_TRY(format_apply(doc, doc_view_frame(current_view), current_view, &settings));
    // If the dialog was closed during the conversion there are no fields left to refresh.
    if (!dialog.window) return nullptr;
    // The converted frame's format becomes the "old" one shown, so the dialog stays open on the
    // new format.
    dialog.working.old_depth = settings.depth;
    dialog.working.old_palette_kind = settings.palette_kind;
    return refresh();
}

// The arrows step by 1, by 10 with Shift, the other way with the other button.
int32_t step_of(const tk_mouse* mouse, int32_t direction)
{
    // Shift gives steps of 10 and Adjust reverses the direction. Shift with Adjust on the up arrow
    // gives -10.
    int32_t step = os_get_key_state(VK_SHIFT) ? 10 : 1;
    if (mouse->buttons & (TK_BUTTON_ADJUST | TK_BUTTON_ADJUST_DOUBLE)) direction = -direction;
    return step * direction;
}

// After a click on an arrow: the arrows never keep the keyboard (Return is OK, not another step).
tk_err stepped()
{
    TK_TRY(refresh());
    // Passing -1 takes the caret out of the window, so a later Return reaches key_handler as OK.
    return tk_set_caret(dialog.window, -1, -1, -1);
}

tk_err set_dither(int32_t dither)
{
    dialog.working.dither = dither;
    return refresh();
}

tk_err toggle(int32_t* option)
{
    *option = *option ? 0 : 1;
    return refresh();
}

tk_err close_handler(os_hwnd, void*)
{
    forget();
    return nullptr;
}

tk_err click_handler(os_hwnd, void*, const tk_mouse* mouse)
{
    FormatSettings& w = dialog.working;
    // The kind of the last palette file. With no files this is PALETTE_FILE - 1, the last built-in
    // kind.
    const int32_t highest_kind = PALETTE_FILE - 1 + palette_file_count();
    switch (mouse->gadget) {
    case GADGET_OK: return confirm();
    case GADGET_CANCEL: forget(); return nullptr;
    case GADGET_DEPTH_UP:
    case GADGET_DEPTH_DOWN:
        // Clamped to positions 1..7. Position 6 (24 bits) plus 10 gives 7 (32 bits), and position
        // 1 minus 1 stays 1.
        w.depth_index = std::clamp(w.depth_index + step_of(mouse, mouse->gadget == GADGET_DEPTH_UP ? 1 : -1), 1, 7);
        return stepped();
    case GADGET_PALETTE_UP:
    case GADGET_PALETTE_DOWN:
        w.palette_kind =
            std::clamp(w.palette_kind + step_of(mouse, mouse->gadget == GADGET_PALETTE_UP ? 1 : -1), 0, highest_kind);
        return stepped();
    case GADGET_NONE: return set_dither(FORMAT_DITHER_NONE);
    case GADGET_ORDERED: return set_dither(FORMAT_DITHER_ORDERED);
    case GADGET_FS: return set_dither(FORMAT_DITHER_FS);
    case GADGET_ZIG_ZAG: return toggle(&w.zig_zag);
    case GADGET_SIMPLE: return toggle(&w.simple_spread);
    case GADGET_EXACT: return toggle(&w.exact_colour);
    default: return nullptr;
    }
}

// F1 to F3 choose the dither, F4 to F6 the options; Return is OK and Escape Cancel.
tk_err key_handler(os_hwnd, void*, int32_t, int32_t* key_code)
{
    FormatSettings& w = dialog.working;
    const int32_t code = *key_code;
    // The function keys are counted as offsets from F1's virtual key code, so F1..F6 map to 0..5
    // below.
    const int32_t f1 = static_cast<int32_t>(TK_KEY_VIRTUAL) + static_cast<int32_t>(VK_F1);
    tk_err err = nullptr;
    // Both the plain code 13 and the virtual Return code count as Return. Escape likewise accepts
    // 27 and its virtual code.
    if (code == 13 || code == static_cast<int32_t>(TK_KEY_VIRTUAL) + static_cast<int32_t>(VK_RETURN)) {
        *key_code = TK_KEY_CLAIMED;
        return confirm();
    }
    if (code == 27 || code == static_cast<int32_t>(TK_KEY_VIRTUAL) + static_cast<int32_t>(VK_ESCAPE)) {
        *key_code = TK_KEY_CLAIMED;
        forget();
        return nullptr;
    }
    // Keys outside these ranges leave key_code unchanged and give no error.
    if (code >= f1 && code <= f1 + 5) {
        *key_code = TK_KEY_CLAIMED;
        switch (code - f1) {
        case 0: err = set_dither(FORMAT_DITHER_NONE); break;
        case 1: err = set_dither(FORMAT_DITHER_ORDERED); break;
        case 2: err = set_dither(FORMAT_DITHER_FS); break;
        case 3: err = toggle(&w.zig_zag); break;
        case 4: err = toggle(&w.simple_spread); break;
        default: err = toggle(&w.exact_colour); break;
        }
    }
    return err;
}

}  // namespace

tk_err open_format_dialog(View*, os_hwnd owner)
{
    Document* doc = current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    int32_t index = doc_view_frame(current_view);
    // The frame is loaded before its state is read. A frame that still has no state after loading
    // opens nothing.
    TK_TRY(frame_load(doc, current_view, index));
    const FrameState* state = doc->frames[index].state;
    if (!state) return nullptr;
    // Closes any open dialog, in either mode, before its state is overwritten.
    forget();
    dialog.settings_mode = false;
    dialog.on_chosen = nullptr;
    FormatSettings& w = dialog.working;
    w = *format_remembered();
    w.old_depth = state->image->bits_per_pixel;
    // Depth 0 means no OK has been remembered yet, so the dialog starts on the RISC OS palette at
    // the image's own depth. A 24-bit image starts at depth 24, position 6.
    if (w.depth == 0) {
        w.palette_kind = PALETTE_RISCOS;
        w.depth = w.old_depth;
        w.depth_index = format_depth_index(w.depth);
    }
    w.old_palette_kind = classify_palette(state->image);
    // A palette file may have gone since the settings were remembered.
    w.palette_kind = std::min(w.palette_kind, PALETTE_FILE - 1 + palette_file_count());
    return open_dialog(owner);
}

tk_err choose_format(const FormatSettings* settings, format_chosen_fn on_chosen, os_hwnd owner)
{
    forget();
    dialog.settings_mode = true;
    dialog.on_chosen = on_chosen;
    dialog.working = *settings;
    // A depth of 0 or one not in the list starts the arrows at position 1, that is 1 bit.
    dialog.working.depth_index = std::max(format_depth_index(settings->depth), 1);
    // Keeps the kind within the built-in kinds and the palette files scanned now.
    dialog.working.palette_kind = std::clamp(dialog.working.palette_kind, 0, PALETTE_FILE - 1 + palette_file_count());
    return open_dialog(owner);
}

os_hwnd format_dialog_window() { return dialog.window; }

void format_dialog_close() { forget(); }
