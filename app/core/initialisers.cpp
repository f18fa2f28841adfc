// The initialiser chain. Each module adds its initialiser at its place below; the order matters
// (the choices read the configuration after the modules registered their tables, the scrap
// directory comes from a choice, and so on).
#include "app/core/initialisers.h"

#include "app/acquire/scan.h"
#include "app/acquire/snap.h"
#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/core_tables.h"
#include "app/core/document.h"
#include "app/core/forward.h"
#include "app/core/quit.h"
#include "app/formats/bmp.h"
#include "app/formats/clear.h"
#include "app/formats/draw.h"
#include "app/formats/eps.h"
#include "app/formats/filetypes.h"
#include "app/formats/format.h"
#include "app/formats/gif.h"
#include "app/formats/ico.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/pbm.h"
#include "app/formats/mtv.h"
#include "app/formats/pcx.h"
#include "app/formats/png_codec.h"
#include "app/formats/sprite_format.h"
#include "app/formats/tiff_codec.h"
#include "app/image/memory.h"
#include "app/image/tempfile.h"
#include "app/print/print.h"
#include "app/process/cms.h"
#include "app/process/colour.h"
#include "app/process/colour_settings.h"
#include "app/process/filters.h"
#include "app/process/format.h"
#include "app/process/palette_import.h"
#include "app/process/geometry.h"
#include "app/process/resize.h"
#include "app/views/view_clipboard.h"
#include "app/views/views_init.h"
#include "toolkit/events/handlers.h"
#include "toolkit/exchange/dde.h"

namespace {

// 1: the application's error table, templates, menus and the file types that are not images.
tk_err init_core_tables()
{
    app_register_errors();
    TK_TRY(app_register_templates());
    filetypes_register_base();
    return nullptr;
}

// 2: the quit request (user message 0).
tk_err init_core_quit() { return tk_register_message(0, app_quit_handler); }

// 3: views, then the file formats (Sprite, TIFF, Draw, GIF, Clear, JPEG, MTV, PBM, PCX, BMP with
// DIB, EPS, PNG, ICO with CUR), the file-type list of the file dialogs, TWAIN, the clipboard owner
// window and the snapper's configuration table, in that order.
const app_initialiser chain[] = {
    {"views", views_init, true},
    {"progress window", views_init_windows, true},
    // The documents' APPMSG_FRAME_CHANGED handler (modified flag, titles) until the views take it.
    {"documents", doc_init},
    {"sprite", sprite_init},
    {"tiff", tiff_init},
    {"gif", gif_init},
    {"jpeg", jpeg_init},
    {"bmp", bmp_init},
    {"png", png_init},
    {"pbm", pbm_init},
    {"pcx", pcx_init},
    {"ico", ico_init},
    {"clear", clear_init},
    {"mtv", mtv_init},
    {"draw", draw_init},
    {"eps", eps_init},
    {"file type list", formats_build_tables},
    {"scanning", scan_init},
    {"clipboard", view_clipboard_init, true},
    {"snapper", snap_init},
    {nullptr, nullptr},
};
tk_err init_chain() { return app_run_initialisers(chain); }

tk_err memory_quitting(int32_t, void*, void*, intptr_t)
{
    mem_quit();
    return nullptr;
}

// 5: the memory manager; it closes and deletes its scrap file when the program quits.
tk_err init_memory()
{
    TK_TRY(mem_init());
    return tk_register_tkmsg(APPMSG_QUITTING, nullptr, memory_quitting);
}

// 11: the scrap directory of this run.
tk_err init_scrap() { return temp_files_init(); }

tk_err requests_quitting(int32_t, void*, void*, intptr_t)
{
    tk_dde_stop();
    return nullptr;
}

// 12: open requests from other programs, answered until the program quits.
tk_err init_requests()
{
    TK_TRY(tk_dde_start(APP_REQUEST_SERVICE));
    return tk_register_tkmsg(APPMSG_QUITTING, nullptr, requests_quitting);
}

}  // namespace

const app_initialiser app_initialisers[] = {
    {"core tables", init_core_tables},
    // 1, continued: the menu table (menus need the window system).
    {"core menus", app_register_menus, true},
    {"core quit", init_core_quit},
    {"views, formats, acquisition", init_chain},
    // 4: printing (configuration and error tables)
    {"printing", print_init},
    {"memory", init_memory},
    // 6: colour chooser (the Palette section, the colour commands); 7: colour balance
    {"colour settings", colour_settings_init},
    {"colour", colour_init},
    {"geometry", geometry_init},
    // 8: resize
    {"resize", resize_init},
    // 9: colour management
    {"colour management", cms_init},
    // 10: choices (reads the configuration file, broadcasts APPMSG_CHOICES_LOADED, sets the
    //     memory limit)
    {"choices", choices_init},
    {"scrap", init_scrap},
    {"open requests", init_requests, true},
    // 13: user filters
    {"filters", filters_init},
    // 14: palettes (the Palettes folder, and the format command)
    {"palettes", format_init},
    {"palette files", palette_import_init},
    // 15: choices' view-closing handler; 16: snapper
    {nullptr, nullptr},
};

namespace {
bool headless = false;
}

void app_set_headless(bool without_windows) { headless = without_windows; }

tk_err app_run_initialisers(const app_initialiser* table)
{
    for (const app_initialiser* entry = table; entry->init; ++entry)
        if (!(headless && entry->needs_windows)) TK_TRY(entry->init());
    return nullptr;
}
