// The "Colour profile" dialog (Colour > Profile...) and the "Colour management" dialog
// (Misc > Colour Management...).
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/document.h"
#include "app/image/profile_table.h"
#include "app/process/cms.h"
#include "platform/os_cms.h"
#include "platform/os_message.h"
#include "platform/os_msgids.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/bound.h"

namespace {

// --- combo boxes of profiles --------------------------------------------------------------------

// Fills the combo box GADGET with the descriptions of the profiles in INDEXES and selects the one
// at SELECTED (a table index).
tk_err fill_combo(os_hwnd window, int32_t gadget, const std::vector<int32_t>& indexes, int32_t selected)
{
    // Combo positions follow INDEXES, so CHOSEN is a list position and not a table index; it stays
    // -1 when SELECTED is not among INDEXES.
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    os_send_message(control, CB_RESETCONTENT, 0, 0);
    intptr_t chosen = -1;
    for (size_t i = 0; i < indexes.size(); ++i) {
        const ProfileEntry* entry = profile_entry(indexes[i]);
        // A missing entry still adds an empty line, so each position keeps matching the same place
        // in INDEXES.
        os_send_message(control, CB_ADDSTRING, 0, reinterpret_cast<os_lparam>(entry ? entry->description : ""));
        if (indexes[i] == selected) chosen = static_cast<intptr_t>(i);
    }
    os_send_message(control, CB_SETCURSEL, static_cast<os_wparam>(chosen), 0);
    return nullptr;
}

// Returns the selected list position, or -1 when the gadget's window cannot be found; callers map
// the position back to a table index themselves.
int32_t combo_selection(os_hwnd window, int32_t gadget)
{
    os_hwnd control = nullptr;
    if (tk_gadget_window(window, gadget, &control)) return -1;
    return static_cast<int32_t>(os_send_message(control, CB_GETCURSEL, 0, 0));
}

// The file profiles of colour space SPACE (0 for every one).
std::vector<int32_t> profiles_of(uint32_t space)
{
    // Keeps table order, so position i of a combo filled from this list names table entry
    // indexes[i].
    std::vector<int32_t> indexes;
    for (int32_t i = 0; i < profile_file_count(); ++i)
        if (!space || profile_entry(i)->colour_space == space) indexes.push_back(i);
    return indexes;
}

// --- Colour profile -----------------------------------------------------------------------------

int32_t new_profile = -1;  // remembered between openings
// The view the profile dialog acts on, set by open_profile_dialog and read again on every refresh
// and click.
View* profile_view = nullptr;

// Goes from the view to its document and current frame; yields null when there is no view, no
// hooks, the frame index is outside 0..frame_count-1 or the frame has no state.
const Image* profile_image()
{
    if (!profile_view) return nullptr;
    Document* doc = doc_view_hooks() ? doc_view_hooks()->document_of(profile_view) : nullptr;
    const int32_t index = doc_view_frame(profile_view);
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    return doc->frames[index].state->image;
}

// Rewrites the status text and shades the action buttons to fit the image and the chosen target.
// For example, an RGB image with a CMYK target leaves 7 and 8 shaded, 3 usable and 4 shaded.
tk_err refresh_profile(os_hwnd window)
{
    const Image* image = profile_image();
    if (!image) return nullptr;
    const char* space = image->colour_space == IMAGE_CMYK ? "CMYK" : "RGB";
    const ProfileEntry* entry = profile_entry(cms_image_profile(image));
    // snprintf cuts the text at 256 bytes, so a long description cannot overrun the buffer.
    char text[256];
    if (!entry)
        std::snprintf(text, sizeof text, tk_msg_lookup("CMSNOPROF"), image->bits_per_pixel, space);
    else
        std::snprintf(text, sizeof text, tk_msg_lookup("CMSWITHPROF"), image->bits_per_pixel, space,
                      tk_msg_lookup(entry->kind == PROFILE_EMBEDDED ? "CMSEMBEDDED" : "CMSPROFILE"), entry->description);
    TK_TRY(tk_set_gadget_text(window, 100, text));
    const int32_t to = cms_profile_space(new_profile);
    const bool same = to == image->colour_space;
    // Gadgets 7 and 8 are usable only when the target profile has the image's own colour space.
    TK_TRY(tk_shade_gadget(window, 7, !same));
    TK_TRY(tk_shade_gadget(window, 8, !same));
    TK_TRY(tk_shade_gadget(window, 3, !(image->colour_space == IMAGE_RGB && to == IMAGE_CMYK)));
    TK_TRY(tk_shade_gadget(window, 4, !(image->colour_space == IMAGE_CMYK && to == IMAGE_RGB)));
    // Gadget 5 is shaded when the image has no table profile or already carries an embedded one.
    return tk_shade_gadget(window, 5, !entry || entry->kind == PROFILE_EMBEDDED);
}

tk_err profile_combo(int32_t code, os_hwnd window, tk_bound_gadget*, int32_t*)
{
    if (code == TK_COMBO_INIT || code == TK_COMBO_REFRESH) {
        // Lists every file profile (space 0). This makes a list position equal its table index.
        TK_TRY(fill_combo(window, 1010, profiles_of(0), new_profile));
        return refresh_profile(window);
    }
    if (code == CBN_SELCHANGE) {
        // Because the combo lists entries 0..count-1 in order, the position is stored directly as
        // the table index after a range check.
        const int32_t at = combo_selection(window, 1010);
        if (at >= 0 && at < profile_file_count()) new_profile = at;
        return refresh_profile(window);
    }
    return nullptr;
}

// Every command is sent with intent -1. Gadgets 3, 4 and 7 all convert, 8 assigns and 5 embeds;
// any other gadget is ignored.
tk_err profile_click(os_hwnd window, tk_pane*, const tk_mouse* mouse)
{
    CmsCommand command{};
    command.profile = new_profile;
    command.intent = -1;
    switch (mouse->gadget) {
    case 3:
    case 4:
    case 7: command.action = CMS_CONVERT; break;
    case 8: command.action = CMS_ASSIGN; break;
    case 5: command.action = CMS_EMBED; break;
    default: return nullptr;
    }
    Document* doc = doc_view_hooks() ? doc_view_hooks()->document_of(profile_view) : nullptr;
    // Without a document nothing is applied, but the dialog is still refreshed.
    tk_err err = doc ? cms_apply(doc, doc_view_frame(profile_view), profile_view, &command) : nullptr;
    tk_err shown = refresh_profile(window);
    // An error from applying the command is reported before one from the refresh.
    return err ? err : shown;
}

// The empty entry ends the table. Only the combo and Cancel (Escape, key 27) are bound; the action
// buttons reach profile_click.
tk_bound_gadget profile_gadgets[] = {
    {.gadget = 1010, .kind = TK_BG_COMBO, .combo = profile_combo},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_pane profile_dialogue[] = {{.template_key = TPL_PROFILE, .click = profile_click, .gadgets = profile_gadgets}};

// --- Colour management ------------------------------------------------------------------------------

struct Choices {
    int32_t module, monitor, monitor_intent, active, monitor_system, proofing;
    int32_t printer, printer_intent, printer_active, printer_system;
    int32_t cmyk, rgb, scanner;
};
Choices working{};

// Ties a combo gadget to one Choices field. A non-zero SPACE means a filtered profile list whose
// positions must be mapped to table indexes; zero means the intent list, where position equals
// intent.
struct ComboList {
    int32_t gadget;
    int32_t* variable;  // a table index, or an intent
    uint32_t space;     // the profiles listed; 0 for the intents
};
const ComboList combo_lists[] = {
    {1010, &working.monitor, OS_CMS_SPACE_RGB},  {1013, &working.printer, OS_CMS_SPACE_RGB},
    {1012, &working.cmyk, OS_CMS_SPACE_CMYK},    {1016, &working.rgb, OS_CMS_SPACE_RGB},
    {1017, &working.scanner, OS_CMS_SPACE_RGB},  {1011, &working.monitor_intent, 0},
    {1014, &working.printer_intent, 0},
};
// Four texts, in the order of intents 0..3, the range cms_resolve_choices clamps intents to.
const char* const intent_texts[] = {"Perceptual", "Relative Colourimetric", "Saturation", "Absolute Colourimetric"};

tk_err fill_list(os_hwnd window, const ComboList& list)
{
    if (list.space) return fill_combo(window, list.gadget, profiles_of(list.space), *list.variable);
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, list.gadget, &control));
    os_send_message(control, CB_RESETCONTENT, 0, 0);
    for (const char* text : intent_texts) os_send_message(control, CB_ADDSTRING, 0, reinterpret_cast<os_lparam>(text));
    // For intents the stored value is itself the list position.
    os_send_message(control, CB_SETCURSEL, static_cast<os_wparam>(*list.variable), 0);
    return nullptr;
}

// Handles every combo of the Colour management dialog. Gadget 1022 always shows one fixed engine
// name and ignores selection changes.
tk_err cms_combo(int32_t code, os_hwnd window, tk_bound_gadget* entry, int32_t*)
{
    if (entry->gadget == 1022) {
        if (code != TK_COMBO_INIT && code != TK_COMBO_REFRESH) return nullptr;
        os_hwnd control = nullptr;
        TK_TRY(tk_gadget_window(window, 1022, &control));
        os_send_message(control, CB_RESETCONTENT, 0, 0);
        os_send_message(control, CB_ADDSTRING, 0, reinterpret_cast<os_lparam>("LCMS"));
        os_send_message(control, CB_SETCURSEL, 0, 0);
        return nullptr;
    }
    for (const ComboList& list : combo_lists) {
        if (list.gadget != entry->gadget) continue;
        if (code == TK_COMBO_INIT || code == TK_COMBO_REFRESH) return fill_list(window, list);
        if (code == CBN_SELCHANGE) {
            const int32_t at = combo_selection(window, list.gadget);
            if (at < 0) return nullptr;
            if (!list.space) {
                *list.variable = at;
            } else {
                // Maps the position back through the same filtered list. If the CMYK profiles are
                // table entries 2 and 5, picking position 1 stores 5.
                const std::vector<int32_t> indexes = profiles_of(list.space);
                if (static_cast<size_t>(at) < indexes.size()) *list.variable = indexes[static_cast<size_t>(at)];
            }
        }
    }
    return nullptr;
}

// OK answers Enter (13) and Cancel answers Escape (27); OK, Apply and Cancel close or commit
// through cms_closed.
tk_bound_gadget cms_gadgets[] = {
    {.gadget = 1022, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1010, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1011, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1013, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1014, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1012, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1016, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1017, .kind = TK_BG_COMBO, .combo = cms_combo},
    {.gadget = 1018, .variable = &working.active, .kind = TK_BG_OPTION, .value = 1},
    // Only the built-in engine exists: the system's own profiles cannot be used.
    {.gadget = 1020, .variable = &working.monitor_system, .kind = TK_BG_OPTION, .flags = TK_BG_SHADED, .value = 1},
    {.gadget = 1015, .variable = &working.proofing, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 1019, .variable = &working.printer_active, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 1021, .variable = &working.printer_system, .kind = TK_BG_OPTION, .flags = TK_BG_SHADED, .value = 1},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {.gadget = 3, .kind = TK_BG_ACTION, .value = TK_ACTION_APPLY},
    {},
};

// Settings keep descriptions rather than table indexes. An index with no entry stores empty text,
// and the copy is bounded by CMS_NAME_SIZE.
void copy_description(char* out, int32_t index)
{
    const ProfileEntry* entry = profile_entry(index);
    tk_strncpy_quiet(out, entry ? entry->description : "", CMS_NAME_SIZE);
}

// Every view shows its frame again with the new display transform.
tk_err redraw_views()
{
    // The cached transform is dropped first so that rebuilt displays make one from the new
    // settings.
    cms_drop_transform();
    const DocViewHooks* hooks = doc_view_hooks();
    if (!hooks || !hooks->rebuild_displays) return nullptr;
    tk_err first = nullptr;
    for (Document* doc = doc_first(); doc; doc = doc->next)
        for (int32_t i = 0; i < doc->frame_count; ++i) {
            // Frames without state have nothing displayed and are passed over.
            if (!doc->frames[i].state) continue;
            tk_err err = hooks->rebuild_displays(doc, i);
            // Keeps going after a failure so every frame is rebuilt, and returns only the first
            // error.
            if (!first) first = err;
        }
    return first;
}

tk_err cms_closed(tk_pane*, int32_t reason)
{
    // Cancel and other reasons discard the working copy; only OK, Apply and a forced close commit
    // it.
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    // Taken before the new settings are written, to tell afterwards whether the display must be
    // redrawn.
    const ColourProfileRef before = monitor_colour_ref();
    CmsSettings& s = cms_settings;
    s.active = working.active;
    s.proofing = working.proofing;
    s.printer_active = working.printer_active;
    s.intent = working.monitor_intent;
    s.printer_intent = working.printer_intent;
    copy_description(s.monitor, working.monitor);
    copy_description(s.printer, working.printer);
    copy_description(s.cmyk, working.cmyk);
    copy_description(s.rgb, working.rgb);
    copy_description(s.scanner, working.scanner);
    // Turns the stored descriptions back into table indexes and clamps the intents, so AFTER
    // reflects the resolved values.
    cms_resolve_choices();
    const ColourProfileRef after = monitor_colour_ref();
    // The proofing profile is compared only while proofing is on after the change, since otherwise
    // it does not affect the display.
    const bool display_changed = before.index != after.index || before.intent != after.intent ||
                                 before.active != after.active || before.proofing != after.proofing ||
                                 (after.proofing && before.proof_index != after.proof_index);
    // CMYK images follow the display settings too, so any change of the display shows at once.
    return display_changed ? redraw_views() : nullptr;
}

tk_pane cms_dialogue[] = {{.template_key = TPL_CMS, .close = cms_closed, .gadgets = cms_gadgets}};

}  // namespace

// Refuses when there are no profile files. An image with no usable profile gives an error, while a
// view without an image returns quietly without opening the dialog.
tk_err open_profile_dialog(View* view, os_hwnd owner)
{
    if (profile_file_count() == 0) return tk_make_error(CMS_ERR_NO_PROFILES);
    profile_view = view;
    const Image* image = profile_image();
    if (!image) return nullptr;
    if (cms_image_profile(image) < 0) return tk_make_error(CMS_ERR_NO_SOURCE);
    // The remembered target is kept between openings only while it still names a file entry;
    // embedded entries lie beyond profile_file_count and reset it to the monitor choice.
    if (!profile_entry(new_profile) || new_profile >= profile_file_count()) new_profile = cms_choices.monitor;
    return tk_open_dialogue(profile_dialogue, 1, owner);
}

tk_err open_cms_dialog(View*, os_hwnd owner)
{
    if (profile_file_count() == 0) return tk_make_error(CMS_ERR_NO_PROFILES);
    const CmsSettings& s = cms_settings;
    // Positional fill in Choices order. MODULE starts at 0, profile fields come from the resolved
    // indexes and the rest from the saved settings.
    working = {0,           cms_choices.monitor, s.intent,           s.active,          s.monitor_system, s.proofing,
               cms_choices.printer, s.printer_intent, s.printer_active, s.printer_system, cms_choices.cmyk,
               cms_choices.rgb,     cms_choices.scanner};
    return tk_open_dialogue(cms_dialogue, 1, owner);
}

os_hwnd cms_profile_dialog_window() { return profile_dialogue[0].window; }

os_hwnd cms_dialog_window() { return cms_dialogue[0].window; }
