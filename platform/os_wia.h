// The image acquisition service: a modal dialog in which the user picks a scanner, sets it up,
// scans and has the result written to a file, whose format it reports. It lives in the scanner
// library among the program's run-time libraries and is loaded when first asked for.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// A format identifier (the published 16-byte form).
struct os_guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// Results of os_wia_get_image_dialog.
enum : int32_t {
    OS_WIA_OK = 0,
    OS_WIA_CANCELLED = 1,                                      // the user cancelled
    OS_WIA_NO_DEVICE = static_cast<int32_t>(0x80210015u),      // no device to be found
    OS_WIA_NOT_IMPLEMENTED = static_cast<int32_t>(0x80004001u),  // no user interface here
    OS_WIA_FAILED = static_cast<int32_t>(0x80004005u),
};

// The service, made by os_wia_create and released with os_wia_release.
struct os_wia_manager;
// Null (last error set) when the service cannot be loaded.
os_wia_manager* os_wia_create();
void os_wia_release(os_wia_manager* manager);

// Shows the dialog over PARENT (which the caller disables meanwhile) and waits. On OS_WIA_OK the
// image is in the file PATH and *IN_OUT_FORMAT names its format. DEVICE_TYPE, FLAGS and INTENT
// are passed on as the caller gives them (0, 3 and 0 ask for any device with its own dialog).
int32_t os_wia_get_image_dialog(os_wia_manager* manager, os_hwnd parent, int32_t device_type, int32_t flags,
                                int32_t intent, const char* path, os_guid* in_out_format);

// Replaces the dialog by HOOK (null restores the real one) and returns the hook it replaced; with
// a hook, os_wia_create loads nothing. Tests answer the dialog this way.
using os_wia_dialog_hook = int32_t (*)(os_hwnd parent, const char* path, os_guid* in_out_format);
os_wia_dialog_hook os_set_wia_dialog_hook(os_wia_dialog_hook hook);
