// Toolkit start-up, in its fixed order.
#include "toolkit/startup.h"

#include "platform/os_app.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/report.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/events/blocks.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handler_registry.h"
#include "toolkit/events/parts.h"
#include "toolkit/files/clock.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/graphics/sprites.h"
#include "toolkit/menus/menus.h"
#include "toolkit/windows/wndproc.h"

namespace {
int process_id = 0;
}

int tk_process_id()
{
    // Programs that never start the whole toolkit (the command-line tools) need it as well.
    if (!process_id) process_id = os_process_id();
    return process_id;
}

tk_err tk_init(const char* app_name, const char* task_name, const char* icon_name)
{
    tk_set_names(app_name, task_name, icon_name);
    TK_TRY(tk_read_screen_info());
    process_id = os_process_id();
    tk_clear_errors();
    tk_templates_clear();
    tk_menu_clear();
    TK_TRY(tk_register_window_classes(icon_name));
    TK_TRY(tk_part_plot_prepare());
    TK_TRY(tk_ui_sprites_create());
    TK_TRY(tk_handlers_init());
    tk_time_set_formats(nullptr, nullptr);
    tk_pointer_busy_init();
    tk_register_toolkit_errors();
    TK_TRY(tk_ui_sprites_load());
    TK_TRY(tk_broadcast(TK_TKMSG_SPRITES_LOADED, nullptr, 0));
    TK_TRY(tk_broadcast(TK_TKMSG_MESSAGES_LOADING, nullptr, 0));
    TK_TRY(tk_msg_load(nullptr, "Messages.txt", nullptr));
    TK_TRY(tk_broadcast(TK_TKMSG_MESSAGES_LOADED, nullptr, 0));
    TK_TRY(tk_register_toolkit_templates());
    // The session ending (or an interrupt) asks the program to quit like any other quit request.
    os_quit_on_signals();
    return nullptr;
}
