// Dialog navigation. Until dialogs are made from templates every message goes on to its window.
#include "platform/os_dialog.h"

bool os_is_dialog_message(os_hwnd dialog, const os_msg* message)
{
    (void)dialog;
    (void)message;
    return false;
}
