// Start-up: locale, toolkit, module initialisers, the first document, then the poll loop.
#include "app/core/startup.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

#include "app/core/appmsg.h"
#include "app/core/quit.h"
#include "app/core/startup_hooks.h"
#include "platform/os_message.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/paths.h"
#include "toolkit/startup.h"
#include "toolkit/windows/poll.h"

namespace {

char program_leaf[256] = "";

tk_err open_command_line_file(const char* path)
{
    uint32_t kind = TK_OBJECT_NONE;
    TK_TRY(tk_object_kind(path, &kind));
    if (kind == TK_OBJECT_NONE) return tk_make_error_f(APP_ERR_FILE_NOT_FOUND, path);
    if (kind == TK_OBJECT_DIRECTORY) return tk_make_error_text(0, "{ENOREADD}", tk_leaf_name(path));
    return startup_open_file(path);
}

// Chooses the first document from the arguments. A file that cannot be shown is reported, and a
// new picture is shown instead: the program never runs on without a window.
tk_err first_document(int argc, char** argv)
{
    if (argc == 3) return nullptr;
    if (argc == 2 && strcasecmp(argv[1], "-dde") == 0) return nullptr;  // a DDE client sends requests later
    if (argc == 2) {
        tk_err err = open_command_line_file(argv[1]);
        tk_report_error(err);
        if (!err && startup_document_count() > 0) return nullptr;
    }
    return startup_new_document();
}

}  // namespace

const char* app_program_leaf() { return program_leaf; }

void app_set_locale()
{
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || strcasecmp(codeset, "UTF-8") != 0) std::setlocale(LC_ALL, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
}

int app_main(int argc, char** argv) { return app_main_with(argc, argv, app_initialisers); }

int app_main_with(int argc, char** argv, const app_initialiser* table)
{
    if (argc > 0 && argv[0]) tk_strncpy_quiet(program_leaf, tk_leaf_name(argv[0]), sizeof program_leaf);
    app_set_locale();
    // The platform needs no per-thread start-up for components.
    tk_err err = tk_init("Quorix", "Quorix", "!quorix");
    // A program that could not start (no display, say) ends with a failure status.
    if (err) {
        tk_report_error(err);
        os_exit_process(1);
        return 1;
    }
    err = app_run_initialisers(table);
    if (err) {
        tk_report_error(err);
        app_shutdown(1);  // no document exists yet
        return 1;
    }
    tk_broadcast(APPMSG_STARTED, nullptr, 0);
    err = first_document(argc, argv);
    if (!err) err = startup_page_setup_defaults();
    if (err) {
        tk_report_error(err);
        app_shutdown(1);
        return 1;
    }
    tk_poll_loop();
    return 0;
}
