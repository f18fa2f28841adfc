// File > Print, Print Setup and Page Size for a view's document, and the print margins overlay.
#pragma once
#include <cstdint>

#include "app/views/view.h"

// File > Print: prints the frame VIEW shows through the print dialog.
tk_err view_print(View* view);
// File > Print Setup: the page set-up dialog; a new paper becomes the document's page, which
// every view of it then shows.
tk_err view_print_setup(View* view);
// File > Page Size > COMMAND: the document's new page, shown by every view of it.
tk_err view_page_size(View* view, int32_t command);
// Whether the Page Size entry COMMAND is ticked for VIEW's document.
bool view_page_ticked(const View* view, int32_t command);
// Start-up: View > Print Margins shades the held printer's unprintable margins.
tk_err view_margins_init();
