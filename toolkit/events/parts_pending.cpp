// The toolkit services that are not built yet: each does nothing, or the least that keeps the
// window procedure's contract (see toolkit/events/parts.h).
#include "platform/os_window.h"
#include "toolkit/events/parts.h"
#include "toolkit/graphics/screen.h"

bool tk_part_clipboard_message(os_hwnd, uint32_t, os_wparam, os_lparam) { return false; }
bool tk_part_dde_message(os_hwnd, uint32_t, os_wparam, os_lparam, os_lresult*) { return false; }

