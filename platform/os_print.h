// Printers and print jobs: the held printer with its paper, margins and resolution, the page
// set-up and print dialogs, and a job that draws one page through a device context. Printing
// goes to a printer of the system or to a PDF file.
//
// Sizes of paper and margins are millipoints (1/72000 inch); the page layout a job draws on is
// in device pixels at the printer's resolution, with (0, 0) at the top-left corner of the paper.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_dc.h"
#include "platform/os_message.h"

struct os_printer_record;
using os_printer = os_printer_record*;

// The page as the printer lays it out, device pixels at its resolution.
struct os_page_layout {
    int32_t dpi_x, dpi_y;
    int32_t physical_width, physical_height;    // the whole sheet
    int32_t offset_x, offset_y;                 // the printable area's top-left corner on the sheet
    int32_t printable_width, printable_height;  // the printable area
};

// Margins of the printable area inside the paper, millipoints.
struct os_print_margins {
    int32_t left, top, right, bottom;
};

// Makes a printer record for the system's default printer, or for a PDF file when no printer is
// installed (its file name empty until one is chosen). Starts the window system's print support
// when it is not running (without a display, an off-screen one). Null when that cannot be done
// (last error set).
os_printer os_printer_create();
// Frees it (null is accepted).
void os_printer_destroy(os_printer printer);
// Whether the system has any printer installed.
bool os_printers_installed();
// The printer's name (a PDF file printer's is empty) into OUT (SIZE bytes).
void os_printer_name(os_printer printer, char* out, size_t size);

// The file printed to (empty: the printer itself). Setting a non-empty PATH makes the printer
// write a PDF file; an empty or null one goes back to the printer chosen, or to the default
// printer.
void os_printer_set_file(os_printer printer, const char* path);
void os_printer_file(os_printer printer, char* out, size_t size);

// The paper as WIDTH x HEIGHT (millipoints, landscape when wider than high). Setting it picks the
// named paper size that matches to within a millimetre in either orientation, or a custom one.
// False (nothing changed) for sizes below 1 mm or above 5 m.
bool os_printer_set_paper(os_printer printer, int32_t width, int32_t height);
void os_printer_paper(os_printer printer, int32_t* out_width, int32_t* out_height);
// The margins; setting them is refused (false) when they leave no printable area or are negative.
bool os_printer_set_margins(os_printer printer, const os_print_margins* margins);
void os_printer_margins(os_printer printer, os_print_margins* out_margins);
// The resolution of the output; a real printer may keep its own (the layout says which).
void os_printer_set_resolution(os_printer printer, int32_t dpi);
// The page layout at the printer's resolution.
void os_printer_layout(os_printer printer, os_page_layout* out_layout);

// Results of the dialogs.
enum { OS_PRINT_CANCELLED = 0, OS_PRINT_CHOSEN = 1, OS_PRINT_FAILED = -1 };
// The page set-up dialog: paper, orientation and margins of PRINTER, which takes the choices on
// OK. OWNER (may be null) owns the dialog.
int os_page_setup_dialog(os_hwnd owner, os_printer printer);
// The print dialog: which printer (or a PDF file) and its paper; PRINTER takes the choices on OK.
// TITLE (may be null) replaces the dialog's own.
int os_print_dialog(os_hwnd owner, os_printer printer, const char* title);
// Tests answer the dialogs through a hook: KIND is OS_PRINT_DIALOG_SETUP or OS_PRINT_DIALOG_PRINT.
enum { OS_PRINT_DIALOG_SETUP = 1, OS_PRINT_DIALOG_PRINT = 2 };
using os_print_dialog_hook = int (*)(int kind, os_hwnd owner, os_printer printer);
os_print_dialog_hook os_set_print_dialog_hook(os_print_dialog_hook hook);

struct os_print_job_record;
using os_print_job = os_print_job_record*;
// Starts a job of one page named DOC_NAME on PRINTER: *OUT_DC draws on the page in device pixels,
// clipped to the printable area, images kept lossless. A PDF file is written under a temporary
// name beside the target and only renamed into place when the job ends well. False (last error
// set, nothing left behind) when the job cannot start.
bool os_print_start(os_printer printer, const char* doc_name, os_print_job* out_job, os_dc* out_dc);
// Shows PERCENT (0 to 100) of the job done in a progress window titled TITLE with a Cancel
// button, owned by OWNER (may be null), once the job has run for half a second; the window system's events are
// handled meanwhile. True once the user has cancelled.
bool os_print_progress(os_print_job job, os_hwnd owner, const char* title, int percent);
// Ends the job: with ABANDON the page is thrown away (and no file is left); otherwise it is sent
// to the printer or its file. False (last error set) when that fails; the job is gone either way.
bool os_print_end(os_print_job job, bool abandon);
