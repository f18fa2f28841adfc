// File associations: which of a format's extensions point at the program in the registry.
#pragma once
#include <cstdint>

#include "app/formats/format.h"
#include "toolkit/base/error.h"

// The mask of FORMAT's extensions whose "HKCR\.ext\" default value is "Quorix.<type in hex>"
// (ignoring case): bit n for the n-th extension.
int32_t assoc_read(const FileFormat* format);
// Points every extension whose bit is set in MASK at the program ("Quorix.<type>"); clear bits
// write nothing, so other programs' entries stay.
tk_err assoc_write(const FileFormat* format, int32_t mask);
// For every registered format that reports associations, writes what it reports (the Choices'
// Save, before the configuration file is written).
tk_err formats_write_associations();
