// Dialog navigation: the keys that move between a dialog's controls and press its buttons.
#pragma once
#include "platform/os_message.h"

// Offers MESSAGE to the navigation of DIALOG (Tab and the arrows between controls, Return and
// Escape as the default and cancel buttons, mnemonics). Returns true when it used the message.
bool os_is_dialog_message(os_hwnd dialog, const os_msg* message);
