// The views' start-up: their hooks in documents and loading, the display palette messages, the
// page-change redraw and the progress window.
#include "app/views/views_init.h"

#include "app/core/appmsg.h"
#include "app/views/help_texts.h"
#include "app/views/options.h"
#include "app/views/satellites.h"
#include "app/views/view_internal.h"
#include "app/views/view_menu_bar.h"
#include "app/views/view_page.h"
#include "platform/os_progress_window.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/handlers.h"

namespace {

void rebuild(View* view, void* redraw)
{
    tk_err err = view_build_display(view);
    if (!err && redraw) err = view_redraw(view);
    tk_report_error(err);
}

// The screen's palette changed: every display image is made again for it and redrawn.
tk_err palette_changed(tk_user_message*, bool*)
{
    view_for_each(rebuild, reinterpret_cast<void*>(1));
    return nullptr;
}

// The screen mode changed: the display images are made again (the window system redraws).
tk_err mode_changed(tk_user_message*, bool*)
{
    view_for_each(rebuild, nullptr);
    return nullptr;
}

// The page of a document changed: its views take the new page as their work area.
tk_err page_changed(int32_t, void*, void* argument, intptr_t)
{
    auto* changed = static_cast<View*>(argument);
    if (!changed || !changed->document) return nullptr;
    static tk_error_block kept;
    tk_err first_error = nullptr;
    for (View* view = changed->document->views; view; view = view->next) {
        tk_err err = view_zoom_changed(view);
        if (!err) err = view_redraw(view);
        if (!err) err = rulers_place(view);
        first_error = tk_error_keep(&kept, first_error, err);
    }
    return first_error;
}

}  // namespace

tk_err views_init()
{
    view_install_hooks();
    options_register_panes();
    help_texts_init();
    TK_TRY(tk_register_message(TK_MESSAGE_PALETTE_CHANGE, palette_changed));
    TK_TRY(tk_register_message(TK_MESSAGE_MODE_CHANGE, mode_changed));
    TK_TRY(tk_register_tkmsg(APPMSG_PAGE_CHANGED, nullptr, page_changed));
    TK_TRY(view_margins_init());
    return view_menu_bar_init();
}

tk_err views_init_windows()
{
    char title[64];
    char text[128];
    tk_msg_format(sizeof title, title, "{NAME}");
    tk_msg_format(sizeof text, text, "{PROGRESS}");
    os_progress_window_install(title, text);
    return nullptr;
}
