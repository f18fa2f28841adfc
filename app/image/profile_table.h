// The colour profile table: profiles that came inside image files, held in memory and shared by
// reference count between the images whose colour reference points at them.
//
// A reference's index names an entry of the table (-1 for none). Copying an image adds a reference
// to its entry and destroying one releases it (image.cpp does both); an entry is freed when its
// last reference goes, and its slot is used again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// Points REF at a new entry holding a copy of the SIZE bytes at DATA (a whole profile), releasing
// the entry REF pointed at before. Error 2 ("Not enough memory.") leaves REF as it was. An empty
// profile (SIZE 0) points REF at nothing.
tk_err profile_embed(ColourProfileRef* ref, const void* data, size_t size);

// The bytes of the embedded profile REF points at: valid while any reference to the entry is
// held. False (nothing set) when REF points at no embedded profile.
bool profile_embedded_data(const ColourProfileRef* ref, const void** out_data, size_t* out_size);

// One more reference to REF's entry (nothing for none).
void profile_add_reference(ColourProfileRef* ref);
// One reference fewer to REF's entry, which is freed with its last; REF then points at none.
void profile_release(ColourProfileRef* ref);

// Number of entries in use (for tests and diagnostics).
int32_t profile_entries_in_use();
