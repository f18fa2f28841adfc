// Embedded colour profiles: how readers hand the profile bytes of a file to colour management and
// writers get them back, and the description text of a profile.
#pragma once
#include <cstddef>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// Colour management installs these; until then profiles read from files are described but not
// kept, and no image carries profile bytes to embed.
using fmt_profile_attach_fn = tk_err (*)(Image* image, const void* data, size_t size);
using fmt_profile_bytes_fn = bool (*)(const Image* image, const void** out_data, size_t* out_size);
void fmt_set_profile_hooks(fmt_profile_attach_fn attach, fmt_profile_bytes_fn bytes);

// Makes DATA (SIZE bytes, copied as needed) IMAGE's embedded source profile.
tk_err fmt_profile_attach(Image* image, const void* data, size_t size);
// The bytes of IMAGE's profile to embed in a file, when it has one.
bool fmt_profile_bytes(const Image* image, const void** out_data, size_t* out_size);

// The description of an ICC profile (its 'desc' tag, in the text or the multi-language form),
// copied into OUT; "" when the profile has none that can be read.
void fmt_profile_description(const void* data, size_t size, char* out, size_t capacity);
