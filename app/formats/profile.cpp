// Embedded colour profiles: handing them between files and images, and the description of a profile.
#include "app/formats/profile.h"

#include <cstdint>
#include <cstring>

#include "app/image/profile_table.h"

namespace {

// Without colour management the bytes go into the image's profile table entry as they are.
tk_err attach_to_table(Image* image, const void* data, size_t size) { return profile_embed(&image->profile, data, size); }

bool bytes_from_table(const Image* image, const void** out_data, size_t* out_size)
{
    return profile_embedded_data(&image->profile, out_data, out_size);
}

// The hooks start as the table defaults. fmt_set_profile_hooks swaps them, and a null argument
// puts the default back, so neither is ever null.
fmt_profile_attach_fn attach_hook = attach_to_table;
fmt_profile_bytes_fn bytes_hook = bytes_from_table;

// Reads four bytes as a big-endian 32-bit value, as ICC stores numbers; 00 00 01 04 gives 260. The
// first byte is widened first so that a value above 127 shifted by 24 does not overflow an int.
uint32_t big_word(const uint8_t* at) { return (uint32_t{at[0]} << 24) | (at[1] << 16) | (at[2] << 8) | at[3]; }

// Copies printable ASCII from TEXT (LENGTH bytes, or UTF-16BE with WIDE) into OUT, stopping at NUL.
void copy_text(const uint8_t* text, size_t length, bool wide, char* out, size_t capacity)
{
    size_t used = 0;
    size_t step = wide ? 2 : 1;
    // Stepping only while a whole unit remains drops a trailing odd byte of UTF-16. Stopping at
    // used + 1 keeps room for the terminator, so capacity must be at least 1.
    for (size_t i = 0; i + step <= length && used + 1 < capacity; i += step) {
        uint32_t code = wide ? (uint32_t{text[i]} << 8) | text[i + 1] : text[i];
        if (code == 0) break;
        out[used++] = code >= 32 && code < 127 ? static_cast<char>(code) : '?';
    }
    out[used] = '\0';
}

}  // namespace

void fmt_set_profile_hooks(fmt_profile_attach_fn attach, fmt_profile_bytes_fn bytes)
{
    attach_hook = attach ? attach : attach_to_table;
    bytes_hook = bytes ? bytes : bytes_from_table;
}

tk_err fmt_profile_attach(Image* image, const void* data, size_t size) { return attach_hook(image, data, size); }

bool fmt_profile_bytes(const Image* image, const void** out_data, size_t* out_size)
{
    return bytes_hook(image, out_data, out_size);
}

void fmt_profile_description(const void* data, size_t size, char* out, size_t capacity)
{
    // With no room even for the terminator, OUT is left untouched.
    if (capacity == 0) return;
    out[0] = '\0';
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size < 132) return;
    uint32_t tags = big_word(bytes + 128);
    // The tag table starts at byte 132 with 12-byte entries; size 200 allows (200 − 132) / 12 = 5
    // tags. Dividing rather than multiplying cannot overflow.
    if (tags > (size - 132) / 12) return;
    for (uint32_t i = 0; i < tags; ++i) {
        const uint8_t* entry = bytes + 132 + static_cast<size_t>(i) * 12;
        if (std::memcmp(entry, "desc", 4) != 0) continue;
        // These are widened to 64 bits so that offset + length cannot wrap past size.
        uint64_t offset = big_word(entry + 4);
        uint64_t length = big_word(entry + 8);
        if (offset + length > size || length < 12) return;
        const uint8_t* tag = bytes + offset;
        if (std::memcmp(tag, "desc", 4) == 0) {
            // In the text form, the ASCII count sits at byte 8 and the text at 12. The copy is
            // limited to the smaller of that count and what the tag holds.
            uint64_t count = big_word(tag + 8);
            copy_text(tag + 12, count < length - 12 ? count : length - 12, false, out, capacity);
        } else if (std::memcmp(tag, "mluc", 4) == 0 && length >= 28) {
            // The mluc form is read only through its first record, whose length is at byte 20 and
            // offset at 24, both from the tag's start.
            uint64_t record_offset = big_word(tag + 24);
            uint64_t record_length = big_word(tag + 20);
            if (record_offset + record_length <= length) copy_text(tag + record_offset, record_length, true, out, capacity);
        }
        // Only the first 'desc' entry counts, whether or not its text could be read.
        return;
    }
}
