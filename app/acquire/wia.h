// File > From scanner or camera (WIA): the acquisition service's dialog scans to a temporary file,
// which is then loaded into the current view's document.
#pragma once
#include <cstdint>

#include "platform/os_wia.h"
#include "toolkit/base/error.h"

// The command: returns the service's error (the load reports its own), or null also when the user
// cancelled. The document keeps its frames unless the scanned file was read in full.
tk_err wia_acquire();

// The file type of a format identifier (BMP, JPEG, PNG, GIF, TIFF), or -1 for any other.
int32_t wia_file_type(const os_guid& format);
