// Printing a frame on one sheet at its true physical size: the PRINT settings every document
// keeps, the print image made strip by strip at the printer's resolution, the Print and Print
// Setup commands and printing to a PDF file without a dialog.
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// The PRINT section of the configuration; each new document keeps a copy (its page_settings).
// Printing itself does not read them.
struct PrintSettings {
    int32_t orientation;  // "Landscape" 0, "Portrait" 1
    int32_t cx, cy;
    int32_t xmul, xdiv, ymul, ydiv;
};
static_assert(sizeof(PrintSettings) <= DOC_PAGE_SETTINGS_SIZE);
PrintSettings* print_settings();

// The sprite mode word of a print image of BITS_PER_PIXEL at the printer resolution DPI_X x
// DPI_Y: old modes 25-28 (or 0, 4, 12, 15 for unequal resolutions) for 1 to 8 bits, a new-format
// word (type 5 for 16 bits, 6 for 32, 7 for CMYK) otherwise.
uint32_t print_mode_word(int32_t bits_per_pixel, int32_t dpi_x, int32_t dpi_y, bool cmyk);

// The size of IMAGE at the printer resolution DPI_X x DPI_Y (width * dpi_x / x_res, rounded).
// Refused with a clear error, before anything is allocated, for an image without a resolution and
// for a size that a print image cannot hold.
tk_err print_image_size(const Image* image, int32_t dpi_x, int32_t dpi_y, int32_t* out_width, int32_t* out_height);

// The resolution a PDF file is printed at for IMAGE: its own resolution held between 300 and 600
// dpi, so that a page never needs gigabytes.
int32_t print_file_resolution(const Image* image);

// Prints frame INDEX of DOC (loaded first) on the held printer as it stands, named after the
// document. Nothing is printed for a document without frames. ABORT (may be null) is asked
// between strips; null shows the job's progress window with its Cancel button.
tk_err print_frame(Document* doc, int32_t index, bool (*abort)(int32_t percent, void* ref), void* ref);

// File > Print: the held printer takes the document's page size, the print dialog (owned by
// OWNER) chooses the printer or a PDF file, and frame INDEX is printed. Cancel does nothing. With
// no printer installed the dialog says so and offers the PDF file.
tk_err print_document(Document* doc, int32_t index, os_hwnd owner);
// File > Print Setup: the page set-up dialog; the paper chosen becomes DOC's page size (DOC may be
// null), so the next Print uses it, and the margins stay with the printer. *OUT_PAGE_CHANGED says
// whether DOC's page size changed (its views then need their extent recomputed).
tk_err print_setup(Document* doc, os_hwnd owner, bool* out_page_changed);
// Prints frame INDEX of DOC to the PDF file PATH on a page of WIDTH x HEIGHT millipoints
// (landscape when wider than high), at print_file_resolution, on the whole sheet (a file has no
// margin it cannot print on). No dialog; the held printer's choices are put back afterwards.
tk_err print_to_file(Document* doc, int32_t index, const char* path, int32_t width, int32_t height);

// How the colour management module turns the print image's rows into the printer's colours:
// called for every strip (an image of the print depth) before it is plotted. Null (the default)
// plots the colours as they are.
using print_colour_fn = tk_err (*)(Image* strip, const Image* source);
void print_set_colour_transform(print_colour_fn transform);

// Start-up: the PRINT section, the documents' copy of it and the held printer.
tk_err print_init();
