// Embedded colour profiles: how readers hand the profile bytes of a file to colour management and
// writers get them back, and the description text of a profile.
#pragma once
#include <cstddef>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// Readers call fmt_profile_attach for a profile found in a file and writers fmt_profile_bytes for
// the profile to embed. By default the bytes are kept in the colour profile table
// (app/image/profile_table.h): shared, counted by reference, by the image and every copy of it, and
// written back unchanged. Colour management may put its own handling in front with these hooks;
// null restores the default.
using fmt_profile_attach_fn = tk_err (*)(Image* image, const void* data, size_t size);
using fmt_profile_bytes_fn = bool (*)(const Image* image, const void** out_data, size_t* out_size);
void fmt_set_profile_hooks(fmt_profile_attach_fn attach, fmt_profile_bytes_fn bytes);

// Makes a copy of DATA (SIZE bytes, a whole ICC profile) IMAGE's embedded source profile. Error 2
// when memory runs out (the image keeps the profile it had).
tk_err fmt_profile_attach(Image* image, const void* data, size_t size);
// The bytes of IMAGE's profile to embed in a file, when it has one; valid while the image (or a
// copy of it) lives.
bool fmt_profile_bytes(const Image* image, const void** out_data, size_t* out_size);

// The description of an ICC profile (its 'desc' tag, in the text or the multi-language form),
// copied into OUT; "" when the profile has none that can be read.
void fmt_profile_description(const void* data, size_t size, char* out, size_t capacity);
