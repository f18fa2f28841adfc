// The PRINT settings, File > Print and Print Setup, and printing straight to a PDF file.
#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/print/page_menu.h"
#include "app/print/print.h"
#include "toolkit/base/messages.h"
#include "toolkit/dialogs/printing.h"
#include "toolkit/events/handlers.h"

namespace {

// Until the configuration says otherwise, orientation is 0 ("Landscape"), cx and cy are 0 and each
// of the four ratios is 1/1.
PrintSettings settings = {0, 0, 0, 1, 1, 1, 1};
// Documents copy the whole record they are given: the settings with zeros after them.
uint8_t page_record[DOC_PAGE_SETTINGS_SIZE];

// The names the Orientation key accepts and the values they store; the entry with a null name ends
// the list.
const CfgEnum orientations[] = {{"Landscape", 0}, {"Portrait", 1}, {nullptr, 0}};
// Reading the section writes each key straight into settings; documents see the values only after
// copy_settings copies them into page_record.
const CfgKey print_keys[] = {
    cfg_enum("Orientation", &settings.orientation, orientations),
    cfg_int("cx", &settings.cx),
    cfg_int("cy", &settings.cy),
    cfg_int("xmul", &settings.xmul),
    cfg_int("xdiv", &settings.xdiv),
    cfg_int("ymul", &settings.ymul),
    cfg_int("ydiv", &settings.ydiv),
    cfg_end(),
};
// Its table is left null here; print_init sets it to print_keys before registering the section.
CfgSection print_section = {"PRINT", nullptr, nullptr};

// Ignores its arguments so it can be called directly at start-up and also serve as the
// APPMSG_CHOICES_LOADED handler; only sizeof settings bytes are copied, so the rest of page_record
// stays zero.
tk_err copy_settings(int32_t, void*, void*, intptr_t)
{
    std::memcpy(page_record, &settings, sizeof settings);
    return nullptr;
}

// The printer's choices that printing to a file changes for a while, put back afterwards.
struct HeldChoices {
    int32_t width = 0, height = 0;
    os_print_margins margins{};
    char file[4096] = "";
};

// Reads paper, margins and output file in the same order put_back restores them; it must run
// before print_to_file changes any of them.
void keep(os_printer printer, HeldChoices* held)
{
    os_printer_paper(printer, &held->width, &held->height);
    os_printer_margins(printer, &held->margins);
    os_printer_file(printer, held->file, sizeof held->file);
}

void put_back(os_printer printer, const HeldChoices* held)
{
    os_printer_set_paper(printer, held->width, held->height);
    os_printer_set_margins(printer, &held->margins);
    os_printer_set_file(printer, held->file);
}

// A PDF file goes out at the resolution the image needs, not a printer's.
void file_resolution(os_printer printer, Document* doc, int32_t index)
{
    // Only whether the printer has an output file matters here, so a short buffer is enough.
    char file[8] = "";
    os_printer_file(printer, file, sizeof file);
    // A printer without a file keeps its own resolution, and so does an out-of-range INDEX; with a
    // file, an image of 200 x 150 dpi goes out at 300 and one of 720 dpi at 600.
    if (!*file || index < 0 || index >= doc->frame_count) return;
    const FrameState* state = doc->frames[index].state;
    if (state && state->image) os_printer_set_resolution(printer, print_file_resolution(state->image));
}

}  // namespace

PrintSettings* print_settings() { return &settings; }

// The table must be set before cfg_register, and page_record is filled before documents are
// pointed at it, so documents made before any configuration load get the defaults.
tk_err print_init()
{
    print_section.table = print_keys;
    cfg_register(print_keys, &print_section);
    copy_settings(0, nullptr, nullptr, 0);
    doc_set_page_settings_source(page_record);
    TK_TRY(tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, copy_settings));
    return tk_print_init();
}

tk_err print_document(Document* doc, int32_t index, os_hwnd owner)
{
    if (!doc || doc->frame_count == 0) return nullptr;
    os_printer printer = tk_print_printer();
    if (!printer) return tk_make_error(TK_ERR_NO_PRINTER);
    // Loaded before the dialog so that file_resolution and print_frame find the frame's state.
    TK_TRY(frame_load(doc, nullptr, index));
    // The paper is the document's page, unless the dialog chooses another for this print.
    os_printer_set_paper(printer, doc->default_width, doc->default_height);
    // With no printer installed the dialog gets the PRNNOPRT title; otherwise the title is null.
    const char* title = os_printers_installed() ? nullptr : tk_msg_lookup("PRNNOPRT");
    bool chosen = false;
    TK_TRY(tk_print_choose(owner, title, &chosen));
    if (!chosen) return nullptr;
    // Runs after the dialog, because only then is it known whether a file was chosen.
    file_resolution(printer, doc, index);
    tk_err err = print_frame(doc, index, nullptr, nullptr);
    // An error numbered TK_ERR_REPORTED becomes success; any other error goes back to the caller.
    return err && err->number == TK_ERR_REPORTED ? nullptr : err;
}

tk_err print_setup(Document* doc, os_hwnd owner, bool* out_page_changed)
{
    *out_page_changed = false;
    os_printer printer = tk_print_printer();
    if (!printer) return tk_make_error(TK_ERR_NO_PRINTER);
    // Without a document the dialog opens on the printer's current paper.
    if (doc) os_printer_set_paper(printer, doc->default_width, doc->default_height);
    bool chosen = false;
    TK_TRY(tk_print_setup(owner, &chosen));
    if (!chosen) return nullptr;
    int32_t chosen_width = 0, chosen_height = 0;
    os_printer_paper(printer, &chosen_width, &chosen_height);
    // The document stores the snapped size, not the raw one, and the comparison uses the snapped
    // values too.
    page_menu_snap(&chosen_width, &chosen_height);
    if (doc && (chosen_width != doc->default_width || chosen_height != doc->default_height)) {
        doc->default_width = chosen_width;
        doc->default_height = chosen_height;
        *out_page_changed = true;
    }
    return nullptr;
}

tk_err print_to_file(Document* doc, int32_t index, const char* path, int32_t width, int32_t height)
{
    if (!path || !*path) return tk_make_error_text(0, "{PRNFILE}");
    os_printer printer = tk_print_printer();
    if (!printer) return tk_make_error(TK_ERR_NO_PRINTER);
    TK_TRY(frame_load(doc, nullptr, index));
    HeldChoices held;
    keep(printer, &held);
    // A size the printer refuses ends here, before the margins or the file are set.
    if (!os_printer_set_paper(printer, width, height)) return tk_make_error_text(0, "{PRNPAGE}", width, height);
    // A file has no edge it cannot print on.
    const os_print_margins none{0, 0, 0, 0};
    os_printer_set_margins(printer, &none);
    os_printer_set_file(printer, path);
    file_resolution(printer, doc, index);
    // An abort callback that always returns false means the job is never cancelled and no progress
    // window is shown.
    tk_err err = print_frame(doc, index, [](int32_t, void*) { return false; }, nullptr);
    // Runs whatever print_frame returned; unlike Print, a TK_ERR_REPORTED error is passed back
    // unchanged.
    put_back(printer, &held);
    return err;
}
