// Writing a scanned page to a file: PNG or TIFF, with its resolution.
#pragma once
#include <string>

#include "platform/sane/core/scan_types.h"

enum class ScanFileFormat { Png, Tiff };

// Writes PAGE to PATH in FORMAT; on failure the file is removed and *ERROR says why.
bool scan_write_file(const ScanPage& page, const std::string& path, ScanFileFormat format, std::string* error);
