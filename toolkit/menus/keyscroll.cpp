// Scrolling keys.
#include "toolkit/menus/keyscroll.h"

#include "platform/os_scrollbar.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/scroll.h"

namespace {

struct ScrollKey {
    int32_t code;
    uint32_t message;
    int request;
};

// The key codes: the virtual key plus TK_KEY_VIRTUAL, no modifiers.
const ScrollKey scroll_keys[] = {
    {0x4000021, WM_VSCROLL, SB_PAGEUP}, {0x4000022, WM_VSCROLL, SB_PAGEDOWN}, {0x4000024, WM_VSCROLL, SB_TOP},
    {0x4000023, WM_VSCROLL, SB_BOTTOM}, {0x4000026, WM_VSCROLL, SB_LINEUP},   {0x4000028, WM_VSCROLL, SB_LINEDOWN},
    {0x4000025, WM_HSCROLL, SB_PAGEUP}, {0x4000027, WM_HSCROLL, SB_PAGEDOWN},
};

}  // namespace

void tk_key_scroll(os_hwnd window, int32_t* key_code)
{
    // Codes must match exactly, so any modifier bit in *KEY_CODE stops a match and the key is left
    // alone.
    for (const ScrollKey& key : scroll_keys) {
        if (key.code != *key_code) continue;
        // The scroll-bar request goes as the message's wparam with lparam 0, as a scroll bar would
        // send it.
        tk_scroll_request(window, key.message, static_cast<os_wparam>(key.request), 0);
        *key_code = TK_KEY_CLAIMED;
        return;
    }
}
