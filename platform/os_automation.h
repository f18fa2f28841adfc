// Driving the platform's own dialogs (the source manager's, the data sources', the acquisition
// service's) as a user would, through the names of their controls. For tests and automation: the
// program itself never calls these.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"

// Clicks the visible, enabled button NAME. False when there is none.
bool os_automation_click(const char* name);
// Sets the control NAME as a user would: a combo box or list to the item with text VALUE, a spin
// box to the number VALUE, a check box to VALUE "1" (checked) or "0", an edit field to VALUE.
// False when there is no such control or value.
bool os_automation_set(const char* name, const char* value);
// The text the control NAME shows (a label's or edit field's text, a combo box's current item, a
// spin box's or progress bar's value, "1"/"0" for a check box), into OUT. False when there is none.
bool os_automation_get(const char* name, char* out, size_t size);
// The number of items of the combo box or list NAME (-1 when there is none).
int32_t os_automation_count(const char* name);
// Whether a widget NAME is shown, and whether it is enabled.
bool os_automation_visible(const char* name);
bool os_automation_enabled(const char* name);
// The screen rectangle of the window NAME, frame included.
bool os_automation_rect(const char* name, os_rect* out);
// Drags with the left button across the widget NAME from (X0, Y0) to (X1, Y1), given as fractions
// of its width and height.
bool os_automation_drag(const char* name, double x0, double y0, double x1, double y1);
// Closes the window NAME as its title bar's close box would.
bool os_automation_close(const char* name);
// Calls FN(REF) from the window system's event loop after DELAY_MS, even while a modal dialog
// runs its own loop.
void os_automation_later(int32_t delay_ms, void (*fn)(void* ref), void* ref);
// Runs the window system's event loop for MS milliseconds (the program's queue is not read).
void os_automation_wait(int32_t ms);
