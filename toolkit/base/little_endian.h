// Little-endian 16-bit and 32-bit values in byte buffers, as files and streams store them.
#pragma once
#include <cstdint>

// The value of the two or four bytes at AT, lowest byte first.
inline uint32_t tk_get_le16(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }
inline uint32_t tk_get_le32(const uint8_t* at)
{
    return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Stores the low two or all four bytes of VALUE at AT, lowest byte first.
inline void tk_put_le16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
inline void tk_put_le32(uint8_t* at, uint32_t value)
{
    tk_put_le16(at, value);
    tk_put_le16(at + 2, value >> 16);
}
