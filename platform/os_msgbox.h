// Message boxes: a modal question or notice with the program's title.
#pragma once

// Flags, combinable as the toolkit uses them.
enum : unsigned {
    OS_MB_OK = 0x0,
    OS_MB_OKCANCEL = 0x1,
    OS_MB_YESNOCANCEL = 0x3,
    OS_MB_YESNO = 0x4,
    OS_MB_ICONHAND = 0x10,         // an error
    OS_MB_ICONQUESTION = 0x20,
    OS_MB_ICONEXCLAMATION = 0x30,  // a warning
    OS_MB_ICONINFORMATION = 0x40,
    OS_MB_TASKMODAL = 0x2000,
};

// Answers.
enum { OS_IDOK = 1, OS_IDCANCEL = 2, OS_IDYES = 6, OS_IDNO = 7 };

// Shows TEXT under TITLE and waits for the user; returns the button pressed.
// Without a display the text goes to stderr and the answer is OS_IDOK (OS_IDCANCEL for questions).
int os_message_box(const char* title, const char* text, unsigned flags);

// Ends every message box on screen as if it had been dismissed with Escape. A quit request from a
// signal does this, so the program can end while a box waits for an answer nobody will give.
void os_message_boxes_dismiss();

// Replaces every message box by HOOK (null restores the real one) and returns the hook it replaced.
// Tests record boxes this way, and command-line tools print errors instead of opening windows.
using os_message_box_hook = int (*)(const char* title, const char* text, unsigned flags);
os_message_box_hook os_set_message_box_hook(os_message_box_hook hook);
