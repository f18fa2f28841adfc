// The Snapper dialog (template SNAP) bound to the snapper's settings, the hotkey it holds while it
// is open, and the Type Hotkey dialog (template NewKey) that picks another key.
#include "app/acquire/snap.h"
#include "app/core/appmsg.h"
#include "app/process/palette_files.h"
#include "app/views/view.h"
#include "platform/os_screen_grab.h"
#include "toolkit/base/report.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/keys.h"
#include "toolkit/menus/hotkey.h"
#include "toolkit/menus/keyindex.h"

namespace {

// Gadget numbers of the SNAP template. GADGET_KEY_NAME is a gadget of the NewKey template, and
// that dialog uses 1 and 2 for its own OK and Cancel too.
enum : int32_t {
    GADGET_OK = 1,
    GADGET_CANCEL = 2,
    GADGET_POINTER = 8,
    GADGET_PROCESS = 9,
    GADGET_SIZE_MENU = 10,
    GADGET_SIZE = 12,
    GADGET_COLOUR = 14,
    GADGET_COLOUR_MENU = 15,
    GADGET_WINDOW = 16,
    GADGET_CLIPBOARD = 18,
    GADGET_CONTENTS = 19,
    GADGET_HOTKEY = 20,
    GADGET_NEW_KEY = 21,
    GADGET_MOVE = 22,
    GADGET_SCREEN = 23,
    GADGET_AREA = 24,
    GADGET_FILL = 25,
    GADGET_KEY_NAME = 3,  // in the Type Hotkey dialog
};

// The same id is passed to register and deregister, so deregister_key always names the
// registration that register_key made.
constexpr int32_t hotkey_id = 0;
// These are the virtual forms of Return and Escape. key_pressed keeps them apart from the plain
// character codes 13 and 27, which it leaves to the buttons.
constexpr int32_t key_return = TK_KEY_VIRTUAL + 0x0D;
constexpr int32_t key_escape = TK_KEY_VIRTUAL + 0x1B;

// The live shared settings: the gadgets below write straight into its fields, and Cancel undoes
// their edits by copying opened_with back.
SnapSettings& s = *snap_settings();
// The Fill option lives here and not in the settings, so the Snap section has no key for it, and
// snap_fill_on only honours it while the dialog window exists.
int32_t fill = 0;
// The settings as they were when the dialog opened, for Cancel.
SnapSettings opened_with{};
// The copy function given to snap_open_dialog. snap_copy hands it to hotkey snaps, and it is
// cleared when the dialog closes.
snap_copy_fn copy_fn = nullptr;
// The key index registered as the hotkey, 0 for none.
int32_t registered = 0;
// The Type Hotkey dialog's candidate key code.
int32_t candidate = 0;

// These describe the two dialogs and are filled on the first snap_open_dialog. panes[0].window is
// tested before any gadget is touched, because callbacks can come when the Snapper dialog is not
// open.
tk_pane panes[1];
tk_pane key_panes[1];

// A code with no key index is skipped without an error and leaves registered at whatever it was.
// registered is set only after a registration succeeds, so deregister_key never undoes one that
// failed.
tk_err register_key(int32_t key_code)
{
    const int32_t index = tk_key_index(key_code);
    if (index < 1) return nullptr;
    TK_TRY(tk_register_hotkey(snap_hotkey, panes[0].window, hotkey_id, index));
    registered = index;
    return nullptr;
}

void deregister_key()
{
    // registered is cleared even when there is no window to deregister from, so a second call does
    // nothing.
    if (registered && panes[0].window) tk_deregister_hotkey(snap_hotkey, panes[0].window, hotkey_id, registered);
    registered = 0;
}

tk_err show_size(os_hwnd window, tk_pane*, const tk_mouse*)
{
    char text[64];
    // The text is built from the settings on each call; 64 bytes bound what describe_resize may
    // write.
    describe_resize(&s.resize, text, sizeof text);
    return tk_set_gadget_text_if_changed(window, GADGET_SIZE, text);
}

tk_err show_colour(os_hwnd window, tk_pane*, const tk_mouse*)
{
    char text[64];
    describe_format(&s.format, text, sizeof text);
    return tk_set_gadget_text_if_changed(window, GADGET_COLOUR, text);
}

tk_err show_hotkey(os_hwnd window, tk_pane*, const tk_mouse*)
{
    // Shows the name of the hotkey's key index. Both the bound gadget and key_closed call it after
    // the key changes.
    return tk_set_gadget_text_if_changed(window, GADGET_HOTKEY, tk_key_name(tk_key_index(s.hotkey)));
}

// Each of the four mode radios calls this, so the area outline is on screen only while Area is
// chosen.
tk_err mode_changed(os_hwnd, tk_pane*, const tk_mouse*) { return snap_area_show(s.mode == SNAP_AREA); }

// Called back by the resize chooser. The choice is always stored, but the text is refreshed only
// while the Snapper window exists.
tk_err resize_chosen(const ResizeSettings* chosen)
{
    s.resize = *chosen;
    return panes[0].window ? show_size(panes[0].window, panes, nullptr) : nullptr;
}

tk_err format_chosen(const FormatSettings* chosen)
{
    s.format = *chosen;
    return panes[0].window ? show_colour(panes[0].window, panes, nullptr) : nullptr;
}

tk_err open_key_dialog();

// Only the two menu buttons and New Key act on a click; their bound entries handle all other
// gadgets.
tk_err clicked(os_hwnd window, tk_pane*, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case GADGET_SIZE_MENU: return choose_resize(&s.resize, resize_chosen, window);
    case GADGET_COLOUR_MENU: return choose_format(&s.format, format_chosen, window);
    case GADGET_NEW_KEY: return open_key_dialog();
    default: return nullptr;
    }
}

// Type Hotkey is closed as a forced cancel, which key_closed ignores, so no new key is registered
// while the Snapper dialog goes away.
void close_inner()
{
    if (tk_dialogue_is_open(key_panes)) tk_close_dialogue(key_panes, TK_REASON_FORCED_CANCEL);
    if (resize_dialog_window()) resize_dialog_close();
    if (format_dialog_window()) format_dialog_close();
}

// Called on every close: the child dialogs go first, then the hotkey is released and the outline
// and fill are hidden. A Cancel by button or by force copies back the settings saved on opening;
// OK and a forced close keep the edits.
tk_err closed(tk_pane*, int32_t reason)
{
    close_inner();
    deregister_key();
    snap_area_show(false);
    snap_fill_hide();
    if (reason == TK_REASON_CANCEL || reason == TK_REASON_FORCED_CANCEL) s = opened_with;
    // Once the dialog is closed, snap_copy gives null, so a later snap does no clipboard copy.
    copy_fn = nullptr;
    return nullptr;
}

// The four radios share group 1, and each writes its SNAP_ value into s.mode. Custom entries only
// run their handler to show text. Keys 13 and 27 trigger OK and Cancel. The empty entry ends the
// table.
tk_bound_gadget gadgets[] = {
    {.gadget = GADGET_WINDOW, .variable = &s.mode, .kind = TK_BG_RADIO, .value = SNAP_WINDOW, .group = 1,
     .changed = mode_changed},
    {.gadget = GADGET_CONTENTS, .variable = &s.mode, .kind = TK_BG_RADIO, .value = SNAP_CONTENTS, .group = 1,
     .changed = mode_changed},
    {.gadget = GADGET_SCREEN, .variable = &s.mode, .kind = TK_BG_RADIO, .value = SNAP_SCREEN, .group = 1,
     .changed = mode_changed},
    {.gadget = GADGET_AREA, .variable = &s.mode, .kind = TK_BG_RADIO, .value = SNAP_AREA, .group = 1,
     .changed = mode_changed},
    {.gadget = GADGET_PROCESS, .variable = &s.process, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = GADGET_CLIPBOARD, .variable = &s.clip, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = GADGET_FILL, .variable = &fill, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = GADGET_POINTER, .variable = &s.pointer, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = GADGET_MOVE, .variable = &s.move, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = GADGET_SIZE, .variable = &s.resize.new_width, .kind = TK_BG_CUSTOM, .changed = show_size},
    {.gadget = GADGET_COLOUR, .variable = &s.format.depth, .kind = TK_BG_CUSTOM, .changed = show_colour},
    {.gadget = GADGET_HOTKEY, .variable = &s.hotkey, .kind = TK_BG_CUSTOM, .changed = show_hotkey},
    {.gadget = GADGET_OK, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = GADGET_CANCEL, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

// --- Type Hotkey ---------------------------------------------------------------------------------

tk_err show_candidate(os_hwnd window, tk_pane*, const tk_mouse*)
{
    return tk_set_gadget_text_if_changed(window, GADGET_KEY_NAME, tk_key_name(tk_key_index(candidate)));
}

// Every key but Return and Escape that has a key index becomes the candidate; all are claimed.
tk_err key_pressed(os_hwnd window, tk_pane* dialogue, int32_t, int32_t* key_code)
{
    const int32_t code = *key_code;
    if (code == 13 || code == 27) return nullptr;  // the characters: the buttons' own keys
    *key_code = TK_KEY_CLAIMED;
    // No gadget has the caret here, so the keys themselves close the dialog.
    if (code == key_return) return tk_close_dialogue(dialogue, TK_REASON_OK);
    if (code == key_escape) return tk_close_dialogue(dialogue, TK_REASON_CANCEL);
    // A key with no index is claimed but ignored, and the last candidate stays.
    if (tk_key_index(code) < 1) return nullptr;
    candidate = code;
    return show_candidate(window, dialogue, nullptr);
}

tk_err key_closed(tk_pane*, int32_t reason)
{
    // Only OK or a forced close applies the choice. Choosing the current key again, or a key with
    // no index, changes nothing.
    if (reason != TK_REASON_OK && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    if (candidate == s.hotkey || tk_key_index(candidate) < 1) return nullptr;
    const int32_t old_code = s.hotkey;
    // The old registration is released before the new one is tried, because both use hotkey_id on
    // the same window.
    deregister_key();
    tk_err err = register_key(candidate);
    if (err) {
        // The old key serves on; the dialog stays open for another choice.
        static tk_error_block kept;
        // The first error is kept and returned. If the old key cannot be registered again, that
        // failure is reported separately.
        tk_err first = tk_error_keep(&kept, nullptr, err);
        tk_report_error(register_key(old_code));
        return first;
    }
    // s.hotkey changes only after the new key is registered, so the setting and the registration
    // agree.
    s.hotkey = candidate;
    return panes[0].window ? show_hotkey(panes[0].window, panes, nullptr) : nullptr;
}

tk_bound_gadget key_gadgets[] = {
    {.gadget = GADGET_KEY_NAME, .variable = &candidate, .kind = TK_BG_CUSTOM, .changed = show_candidate},
    {.gadget = GADGET_OK, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = GADGET_CANCEL, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_err open_key_dialog()
{
    // The dialog starts at the current key, so OK with no key pressed leaves everything alone
    // (key_closed sees candidate == s.hotkey).
    candidate = s.hotkey;
    return tk_open_dialogue(key_panes, 1, panes[0].window);
}

}  // namespace

tk_err snap_open_dialog(View*, snap_copy_fn copy)
{
    if (!os_screen_grab_available()) return tk_make_error_text(0, "{SNAPNOX}");
    // A null gadgets pointer means the pane descriptions have not been built yet; they are built
    // only once.
    if (!panes[0].gadgets) {
        panes[0] = {.template_key = TPL_SNAP, .flags = TK_PANE_NO_CARET, .close = closed, .click = clicked,
                    .gadgets = gadgets};
        key_panes[0] = {.template_key = TPL_NEW_KEY, .flags = TK_PANE_NO_CARET, .close = key_closed,
                        .key = key_pressed, .gadgets = key_gadgets};
    }
    // The copy function is replaced even when the dialog is already open.
    copy_fn = copy;
    // An open dialog is only opened again: there is no clamping and no new Cancel state, so Cancel
    // still returns to the first opening.
    if (tk_dialogue_is_open(panes)) return tk_open_dialogue(panes, 1, nullptr);
    // The settings are clamped against the current number of palette files before they are saved
    // for Cancel, so Cancel never restores an out-of-range value.
    snap_settings_clamp(&s, palette_file_count());
    opened_with = s;
    TK_TRY(tk_open_dialogue(panes, 1, nullptr));
    // A key another program holds is reported; the dialog stays open for another choice.
    tk_err err = register_key(s.hotkey);
    if (err) tk_report_error(err);
    return snap_area_show(s.mode == SNAP_AREA);
}

void snap_close_dialog()
{
    if (tk_dialogue_is_open(panes)) tk_close_dialogue(panes, TK_REASON_FORCED_CLOSE);
}

os_hwnd snap_dialog_window() { return panes[0].window; }
os_hwnd snap_key_dialog_window() { return key_panes[0].window; }
// This is true only while Fill is ticked and the Snapper window exists, so the hotkey fill works
// only with the dialog open.
bool snap_fill_on() { return fill != 0 && panes[0].window; }
snap_copy_fn snap_copy() { return copy_fn; }
