// The colour profile table: the installed profile files, and the profiles that came inside image
// files, held in memory and shared by reference count between the images whose colour reference
// points at them.
//
// A reference's index names an entry of the table (-1 for none). File entries come first, sorted
// by description; embedded entries follow. Copying an image adds a reference to its entry and
// destroying one releases it (image.cpp does both); an embedded entry is freed when its last
// reference goes, and its slot is used again. File entries are not counted: they stay while the
// program runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/image/image.h"
#include "toolkit/base/error.h"

enum : int32_t {
    PROFILE_FREE = 0,
    PROFILE_FILE = 1,
    PROFILE_EMBEDDED = 2,
};

// Longest description kept, with its terminator.
constexpr size_t PROFILE_DESCRIPTION_SIZE = 128;

struct ProfileEntry {
    int32_t kind = PROFILE_FREE;
    int32_t flags = 0;         // PROFILE_FILE: the number of the colour folder it was found in
    std::string path;          // PROFILE_FILE: the file's full path
    char description[PROFILE_DESCRIPTION_SIZE] = "";
    uint32_t colour_space = 0; // the header's colour-space signature
    void* handle = nullptr;    // the opened profile, opened on first use by colour management
    std::vector<uint8_t> data; // PROFILE_EMBEDDED: the profile's bytes
    int32_t references = 0;    // PROFILE_EMBEDDED
};

// A profile file as the folder scan found it.
struct ProfileFile {
    std::string path;
    std::string description;
    uint32_t colour_space;
    int32_t folder;
};

// Points REF at a new entry holding a copy of the SIZE bytes at DATA (a whole profile), releasing
// the entry REF pointed at before; the rest of REF is kept. Error 2 ("Not enough memory.") leaves
// REF as it was. An empty profile (SIZE 0) points REF at nothing.
tk_err profile_embed(ColourProfileRef* ref, const void* data, size_t size);

// The bytes of the embedded profile REF points at: valid while any reference to the entry is
// held. False (nothing set) when REF points at no embedded profile.
bool profile_embedded_data(const ColourProfileRef* ref, const void** out_data, size_t* out_size);

// One more reference to REF's entry (nothing for none or a file entry).
void profile_add_reference(ColourProfileRef* ref);
// One reference fewer to REF's entry, an embedded one being freed with its last; REF then points
// at none.
void profile_release(ColourProfileRef* ref);

// Number of entries in use (for tests and diagnostics).
int32_t profile_entries_in_use();

// Makes FILES (in any order) the file entries of the table, sorted by description without regard
// to case. Error 5 while embedded entries are in use: their indexes must not move.
tk_err profile_set_files(const std::vector<ProfileFile>& files);
// The number of file entries (the indexes 0 up to it).
int32_t profile_file_count();
// The number of slots of the table (free ones included).
int32_t profile_table_size();
// The entry at INDEX, or null for a free slot or an index outside the table. The pointer stays
// valid until the table next changes.
ProfileEntry* profile_entry(int32_t index);
// Closes the opened profile of each entry that is freed or replaced (set by colour management).
using profile_close_fn = void (*)(void* handle);
void profile_set_closer(profile_close_fn close);
