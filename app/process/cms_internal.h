// What the colour-management files share among themselves.
#pragma once
#include <string>

#include "app/image/profile_table.h"
#include "toolkit/base/error.h"

// The opened profile of table entry INDEX, opening it on first use; null (with the engine's error
// in *OUT_ERR) when there is no such entry or the engine refuses it.
void* cms_profile_handle(int32_t index, tk_err* out_err);
// Keeps HANDLE, an opened profile, as ENTRY's; it is closed when the entry goes.
void cms_keep_handle(ProfileEntry* entry, void* handle);
// Deletes the cached transform when it was made with HANDLE (a profile about to be closed).
void cms_forget_handle(void* handle);
// The damaged profile files already reported (one path a line), and storing that list.
std::string cms_known_damaged();
void cms_set_known_damaged(const std::string& paths);
// Registers the profile command (Colour > Profile..., --do profile).
tk_err cms_register_command();
