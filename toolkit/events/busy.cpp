// The busy pointer's nesting count and its two variants.
#include "toolkit/events/busy.h"

#include "platform/os_cursor.h"

namespace {
// Nesting depth; only the steps from 0 to 1 and from 1 to 0 change the pointer.
int count = 0;
bool help_variant = false;
os_hcursor wait_cursor = nullptr;
os_hcursor arrow_cursor = nullptr;
os_hcursor help_cursor = nullptr;
}  // namespace

void tk_pointer_busy_init()
{
    wait_cursor = os_load_cursor(OS_CURSOR_WAIT);
    arrow_cursor = os_load_cursor(OS_CURSOR_ARROW);
    help_cursor = os_load_cursor(OS_CURSOR_HELP);
}

void tk_pointer_busy_show()
{
    // The cursors are loaded here if tk_pointer_busy_init has not run.
    if (!wait_cursor) tk_pointer_busy_init();
    os_set_cursor(help_variant ? help_cursor : wait_cursor);
}

void tk_pointer_busy_on()
{
    if (count++ == 0) tk_pointer_busy_show();
}

void tk_pointer_busy_off()
{
    // An extra off at zero is ignored, so the count never goes negative.
    if (count == 0) return;
    if (--count == 0) {
        if (!arrow_cursor) tk_pointer_busy_init();
        os_set_cursor(arrow_cursor);
    }
}

int tk_pointer_busy_count() { return count; }

void tk_pointer_busy_set_help(bool help)
{
    help_variant = help;
    // While busy the new variant shows at once; at zero it takes effect at the next on.
    if (count > 0) tk_pointer_busy_show();
}
