// Running the views' menu commands: each top-level menu has its handler, which switches on the
// command id; a table says which commands exist here and when they can run.
#include "app/views/view_menu.h"

#include "app/acquire/scan.h"
#include "app/acquire/snap.h"
#include "app/acquire/wia.h"
#include "app/core/quit.h"
#include "app/core/undo.h"
#include "app/process/cms.h"
#include "app/process/command.h"
#include "app/process/filters.h"
#include "app/views/about.h"
#include "app/views/choices_dialog.h"
#include "app/views/frame_info.h"
#include "app/views/help_topics.h"
#include "app/views/satellites.h"
#include "app/views/view_clipboard.h"
#include "app/views/view_commands.h"
#include "app/views/view_internal.h"
#include "app/views/view_page.h"
#include "app/print/page_menu.h"

namespace {

bool has_frames(const View* view) { return view->document && view->document->frame_count > 0; }
bool always(const View*) { return true; }
// Frame 1 of 3 frames gives true, frame 2 gives false. The document is not checked here:
// view_command_available refuses a view without one first.
bool later_frame(const View* view) { return view->frame + 1 < view->document->frame_count; }
// Needs both a frame before this one and more than one frame in all.
bool earlier_frame(const View* view) { return view->frame > 0 && view->document->frame_count > 1; }
// Undo is possible when the shown frame's state links to an earlier state; redo below wants a
// later one.
bool can_undo(const View* view)
{
    const FrameState* state = view_frame_state(view);
    return state && state->previous;
}
bool can_redo(const View* view)
{
    const FrameState* state = view_frame_state(view);
    return state && state->next;
}
// Greyed while no margin drawer is set through view_set_overlays or view_set_margins_overlay.
bool margins_drawn(const View*) { return view_overlays()->margins != nullptr; }
bool info_available(const View* view) { return has_frames(view) && frame_info_available(); }
bool about_available(const View*) { return about_box_available(); }

// The commands this program performs, the menu that holds each and when it can run. Every other
// command of the menu belongs to work not done yet, and stays greyed.
struct CommandEntry {
    int32_t command;
    // Top-level position from VIEW_MENU_..., or -1 for a command on no menu.
    int32_t menu;
    // Decides availability; called only for views that have a document.
    bool (*available)(const View* view);
};

// Command ids absent here make find return null, so view_command_available reports them
// unavailable and their items stay greyed.
const CommandEntry commands[] = {
    {VIEW_CMD_NEW, VIEW_MENU_FILE, always},
    {VIEW_CMD_OPEN, VIEW_MENU_FILE, always},
    {VIEW_CMD_SAVE_AS, VIEW_MENU_FILE, has_frames},
    {VIEW_CMD_INFO, VIEW_MENU_FILE, info_available},
    {VIEW_CMD_PRINT, VIEW_MENU_FILE, has_frames},
    {VIEW_CMD_PRINT_SETUP, VIEW_MENU_FILE, always},
    {VIEW_CMD_SELECT_SOURCE, VIEW_MENU_FILE, always},
    {VIEW_CMD_ACQUIRE, VIEW_MENU_FILE, always},
    {VIEW_CMD_WIA, VIEW_MENU_FILE, always},
    {VIEW_CMD_EXIT, VIEW_MENU_FILE, always},
    {VIEW_CMD_NEW_VIEW, VIEW_MENU_VIEW, always},
    {VIEW_CMD_PRINT_MARGINS, VIEW_MENU_VIEW, margins_drawn},
    {VIEW_CMD_NEXT_FRAME, VIEW_MENU_VIEW, later_frame},
    {VIEW_CMD_PREVIOUS_FRAME, VIEW_MENU_VIEW, earlier_frame},
    {VIEW_CMD_RULERS, VIEW_MENU_VIEW, always},
    {VIEW_CMD_TOOLBOX, VIEW_MENU_VIEW, always},
    {VIEW_CMD_INFO_PALETTE, VIEW_MENU_VIEW, always},
    {VIEW_CMD_UNITS_FIRST, VIEW_MENU_VIEW, always},
    {VIEW_CMD_UNITS_FIRST + 1, VIEW_MENU_VIEW, always},
    {VIEW_CMD_UNITS_FIRST + 2, VIEW_MENU_VIEW, always},
    {VIEW_CMD_UNITS_LAST, VIEW_MENU_VIEW, always},
    {VIEW_CMD_UNDO, VIEW_MENU_EDIT, can_undo},
    {VIEW_CMD_REDO, VIEW_MENU_EDIT, can_redo},
    {VIEW_CMD_COPY, VIEW_MENU_EDIT, has_frames},
    {VIEW_CMD_PASTE, VIEW_MENU_EDIT, always},
    {VIEW_CMD_CHOICES, VIEW_MENU_MISC, always},
    {VIEW_CMD_SNAPPER, VIEW_MENU_MISC, always},
    {VIEW_CMD_COLOUR_MANAGEMENT, VIEW_MENU_MISC, always},
    {VIEW_CMD_HELP, VIEW_MENU_HELP, always},
    {VIEW_CMD_ABOUT, VIEW_MENU_HELP, about_available},
    {VIEW_CMD_CLOSE, -1, always},
};

// Linear search; the first entry with the id wins.
const CommandEntry* find(int32_t command)
{
    for (const CommandEntry& entry : commands)
        if (entry.command == command) return &entry;
    return nullptr;
}

// app_quit_if_empty sees the error first; the caller gets it back only while documents remain to
// report it.
tk_err close_view(View* view)
{
    tk_err err = view_close(view);
    app_quit_if_empty(err);
    return doc_count() > 0 ? err : nullptr;
}

tk_err file_menu(View* view, int32_t command)
{
    switch (command) {
    case VIEW_CMD_NEW: return doc_new_with_view();
    case VIEW_CMD_OPEN: return view_open_dialog();
    case VIEW_CMD_SAVE_AS: return view_save_dialog(view);
    case VIEW_CMD_INFO: return frame_show_info();
    case VIEW_CMD_SELECT_SOURCE: return scan_select_source();
    case VIEW_CMD_ACQUIRE: return scan_acquire();
    case VIEW_CMD_WIA: return wia_acquire();
    case VIEW_CMD_PRINT: return view_print(view);
    case VIEW_CMD_PRINT_SETUP: return view_print_setup(view);
    case VIEW_CMD_EXIT: app_request_quit(); return nullptr;
    // Paper sizes and orientations, which page_menu_has recognises, sit on the File menu; other
    // ids do nothing.
    default: return page_menu_has(command) ? view_page_size(view, command) : nullptr;
    }
}

tk_err view_menu(View* view, int32_t command)
{
    switch (command) {
    case VIEW_CMD_NEW_VIEW: return view_open(view->document, view);
    case VIEW_CMD_PRINT_MARGINS: return view_toggle_print_margins();
    case VIEW_CMD_NEXT_FRAME: return view_goto_frame(view, view->frame + 1);
    case VIEW_CMD_PREVIOUS_FRAME: return view_goto_frame(view, view->frame - 1);
    case VIEW_CMD_RULERS: return rulers_toggle(-1);
    case VIEW_CMD_TOOLBOX: return toolbox_toggle(-1);
    case VIEW_CMD_INFO_PALETTE: return info_toggle(-1);
    default:
        // The unit is the offset in the range: 40018 gives 2. If redrawing the rulers fails, the
        // info palette is not updated.
        if (command >= VIEW_CMD_UNITS_FIRST && command <= VIEW_CMD_UNITS_LAST) {
            view->units = command - VIEW_CMD_UNITS_FIRST;
            TK_TRY(rulers_redraw(view));
            return info_update(view);
        }
        return nullptr;
    }
}

tk_err edit_menu(View* view, int32_t command)
{
    switch (command) {
    // Undo and redo return nothing to pass on, so these cases always succeed.
    case VIEW_CMD_UNDO: undo_undo(); return nullptr;
    case VIEW_CMD_REDO: undo_redo(); return nullptr;
    case VIEW_CMD_COPY: return view_copy(view);
    case VIEW_CMD_PASTE: return view_paste(view);
    default: return nullptr;
    }
}

// Stands for the Filter and Colour menus, whose commands are run before a handler is chosen:
// processing commands and user filters in view_menu_choose.
tk_err nothing_yet(View*, int32_t) { return nullptr; }

tk_err misc_menu(View* view, int32_t command)
{
    if (command == VIEW_CMD_CHOICES) return choices_open();
    // The snapper gets view_copy to call back with.
    if (command == VIEW_CMD_SNAPPER) return snap_open_dialog(view, view_copy);
    if (command == VIEW_CMD_COLOUR_MANAGEMENT) return open_cms_dialog(view, view->window);
    return nullptr;
}

tk_err help_menu(View*, int32_t command)
{
    if (command == VIEW_CMD_HELP) return help_topics_open();
    if (command == VIEW_CMD_ABOUT) return about_box_open();
    return nullptr;
}

using menu_handler = tk_err (*)(View* view, int32_t command);
// By top-level position: File, View, Edit, Filter, Colour, Misc, Help.
const menu_handler menu_handlers[] = {file_menu, view_menu, edit_menu, nothing_yet, nothing_yet, misc_menu, help_menu};

}  // namespace

bool view_command_available(const View* view, int32_t command)
{
    // Checks go from the most specific: registered processing commands, then the user filter
    // entries after Edit..., then page sizes, then the table.
    if (!view || !view->document) return false;
    // The processing commands (app/process) run on a frame, each registered with its menu id.
    if (process_find_menu(command)) return has_frames(view);
    // Filter > User: one entry per user filter after "Edit...".
    if (command > VIEW_CMD_USER_EDIT && command <= VIEW_CMD_USER_EDIT + user_filter_count()) return has_frames(view);
    if (page_menu_has(command)) return true;
    const CommandEntry* entry = find(command);
    return entry && entry->available(view);
}

bool view_command_ticked(const View* view, int32_t command)
{
    switch (command) {
    // Only these four flags and the units and page choices carry ticks; every other command is
    // unticked.
    case VIEW_CMD_PRINT_MARGINS: return view->print_margins_shown != 0;
    case VIEW_CMD_RULERS: return view->rulers_shown != 0;
    case VIEW_CMD_TOOLBOX: return view->toolbox_shown != 0;
    case VIEW_CMD_INFO_PALETTE: return view->info_shown != 0;
    default:
        if (page_menu_has(command)) return view_page_ticked(view, command);
        if (command >= VIEW_CMD_UNITS_FIRST && command <= VIEW_CMD_UNITS_LAST)
            return view->units == command - VIEW_CMD_UNITS_FIRST;
        return false;
    }
}

int32_t view_menu_of_command(int32_t command)
{
    // Page commands are asked first, since they are not in the table.
    if (page_menu_has(command)) return VIEW_MENU_FILE;
    const CommandEntry* entry = find(command);
    return entry ? entry->menu : -1;
}

tk_err view_menu_choose(View* view, int32_t position, int32_t command)
{
    view_make_current(view);
    // Every route re-checks availability, so a greyed item or a key of an unavailable command does
    // nothing.
    if (!view_command_available(view, command)) return nullptr;
    bool processed = false;
    // The processing module gets the first chance; PROCESSED says it took the command, and then
    // its result is final.
    tk_err err = process_menu_choose(command, view->document, view->frame, view, view->window, &processed);
    if (processed) return err;
    if (command > VIEW_CMD_USER_EDIT && command <= VIEW_CMD_USER_EDIT + user_filter_count())
        return user_filter_menu_choose(view->document, view->frame, view, command - VIEW_CMD_USER_EDIT - 1);
    // A position outside the seven handlers, such as -1 for a command on no menu, runs nothing.
    if (position < 0 || position >= static_cast<int32_t>(sizeof menu_handlers / sizeof menu_handlers[0])) return nullptr;
    return menu_handlers[position](view, command);
}

tk_err view_command(View* view, int32_t command)
{
    view_make_current(view);
    // Close is caught before the menu lookup: its position is -1, which view_menu_choose would
    // reject.
    if (command == VIEW_CMD_CLOSE) return close_view(view);
    return view_menu_choose(view, view_menu_of_command(command), command);
}
