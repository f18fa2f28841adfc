// The held printer and printing one page: the page set-up and print dialogs, and the job that
// hands the application's print body a redraw block bound to the printer, as a window's redraw
// handler gets one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_print.h"
#include "toolkit/base/error.h"
#include "toolkit/windows/redraw.h"

// What a print body draws with. REDRAW is laid out as a window's redraw block, in OS units at the
// printer's resolution with (0, 0) at the top-left corner of the printable area and y upwards:
// `visible` is the whole sheet, `graphics` the printable area, the scroll offsets 0 and `gc` the
// current context on the printer. LAYOUT gives the same page in device pixels, for drawing that
// must land on exact printer pixels.
struct tk_print_block {
    tk_redraw redraw;
    os_page_layout layout;
};

// Draws the page. Returns an error to abandon the job.
using tk_print_body = tk_err (*)(const tk_print_block* block, void* ref);
// Asked between parts of a long page with the share done (0 to 100): true stops the job.
using tk_print_abort_check = bool (*)(int32_t percent, void* ref);

// Start-up: holds the system's default printer, or a PDF file printer when none is installed
// (a program without windows does so when it first prints). A failure to reach the print support
// leaves no printer held; printing then reports it.
tk_err tk_print_init();
// Lets the held printer go (the program is ending; tests).
void tk_print_quit();
// The held printer (made on first use), or null when the print support cannot be reached.
os_printer tk_print_printer();
// Replaces the held printer (tests); the old one is freed. Null is accepted.
void tk_print_set_printer(os_printer printer);

// Print Setup: the page set-up dialog owned by OWNER on the held printer, whose paper, orientation
// and margins follow the choices made there for every later print. Cancel changes nothing.
// *OUT_CHOSEN is false when the user cancelled.
tk_err tk_print_setup(os_hwnd owner, bool* out_chosen);
// The print dialog owned by OWNER on the held printer, titled TITLE (may be null). *OUT_CHOSEN is
// false when the user cancelled.
tk_err tk_print_choose(os_hwnd owner, const char* title, bool* out_chosen);
// Prints one page on the held printer as it stands: starts the job named DOC_NAME, fills the
// block, calls BODY and ends the job. The body's error abandons the page (no file is left) and is
// returned. ABORT (may be null) is passed on to the body's progress through tk_print_progress.
tk_err tk_print_run(const char* doc_name, tk_print_body body, void* ref, tk_print_abort_check abort, void* abort_ref);
// Inside a print body: reports PERCENT done; true when the job is to stop (the abort check said so,
// or the user cancelled the job's progress window).
bool tk_print_progress(int32_t percent);

// The printable area of the held printer, measured from the paper's top-left corner in UNITS per
// inch (72000 gives millipoints): left, right, top and bottom edges. False, and nothing written,
// when no printer is held.
bool tk_print_printable_area(int32_t units, int32_t* out_left, int32_t* out_right, int32_t* out_top,
                             int32_t* out_bottom);
// The held printer's paper in millipoints; false when no printer is held.
bool tk_print_paper(int32_t* out_width, int32_t* out_height);
// The file name of the held printer's colour profile into BUFFER (SIZE bytes). The print support
// names none, so this is false with BUFFER empty; colour management then uses its default
// output profile.
bool tk_print_printer_profile(char* buffer, size_t size);
