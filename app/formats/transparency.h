// Transparency for writers of palette formats: which index can stand for the clear pixels of a
// mask, and whether a mask is simply clear or opaque everywhere.
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// Whether mask value VALUE of a mask of BITS bits (1 or 8) counts as opaque, as when the mask is
// reduced to 1 bit (fmt_mask_scale: 8-bit values from 129 up).
bool fmt_mask_solid(uint32_t value, int32_t bits);

// Surveys palette IMAGE (8 bits or fewer) under MASK (same size, 1 or 8 bits): *OUT_FREE_INDEX is
// the lowest index below 2^depth that no opaque pixel uses (-1 when every one is used), and
// *OUT_BINARY whether every mask value is either fully clear or fully opaque (always for 1-bit
// masks).
tk_err fmt_mask_survey(Image* image, Image* mask, int32_t* out_free_index, bool* out_binary);
