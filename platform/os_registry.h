// The registry: keys under five roots holding named values, kept per user in one text file.
//
// The file is $QUORIX_REGISTRY when that is set, else $XDG_CONFIG_HOME/quorix/registry (see
// platform/os_registry_store.h for its form). Every change is written at once, to a temporary
// file that then replaces the store, under a lock shared with other processes, so a crash never
// leaves half a registry and two programs never lose each other's changes. Reads see changes made
// by other processes.
//
// Key paths separate their components with "\". Names compare without regard to case.
// Every call returns 0 on success or an error code (an errno value, or OS_ERROR_NO_MORE_ITEMS at
// the end of an enumeration), which is also left as the platform's last error.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_registry_store.h"

// Access asked for when a key is opened.
enum : unsigned {
    OS_KEY_READ = 1,
    OS_KEY_WRITE = 2,
    OS_KEY_ALL_ACCESS = 3,
};

// An open key; closed with os_reg_close_key.
struct os_hkey_state;
using os_hkey = os_hkey_state*;

// Opens the existing key PATH under ROOT (ENOENT when it does not exist, EINVAL for a bad root).
int os_reg_open_key(int root, const char* path, unsigned access, os_hkey* out_key);
// Opens the key PATH under ROOT, creating it and its missing parents.
int os_reg_create_key(int root, const char* path, unsigned access, os_hkey* out_key);
// Closes KEY (null is accepted and does nothing).
int os_reg_close_key(os_hkey key);

// Reads the value NAME ("" or null: the default value). With DATA null only the size is given.
// *IN_OUT_SIZE holds the room at DATA and receives the value's size; ERANGE when it is too small.
int os_reg_query_value(os_hkey key, const char* name, uint32_t* out_type, void* data, size_t* in_out_size);
// Sets the value NAME ("" or null: the default value) to SIZE bytes of DATA of TYPE.
int os_reg_set_value(os_hkey key, const char* name, uint32_t type, const void* data, size_t size);
// Deletes the value NAME (ENOENT when there is none).
int os_reg_delete_value(os_hkey key, const char* name);
// Deletes the key PATH under ROOT with its values; ENOTEMPTY when it has subkeys.
int os_reg_delete_key(int root, const char* path);

// The value at INDEX: its name into NAME (NAME_SIZE bytes), its type, and its data as
// os_reg_query_value gives it (DATA may be null). OS_ERROR_NO_MORE_ITEMS past the last value.
int os_reg_enum_value(os_hkey key, uint32_t index, char* name, size_t name_size, uint32_t* out_type, void* data,
                      size_t* in_out_size);
// The name of the direct subkey at INDEX (in name order); OS_ERROR_NO_MORE_ITEMS past the last.
int os_reg_enum_key(os_hkey key, uint32_t index, char* name, size_t name_size);

// The path of the store file in use, into OUT; false when no path can be made.
bool os_reg_file_path(char* out, size_t size);

// Deletes the store file and its lock file when the store holds no key at all, as after an
// uninstallation. 0 when there is no store left (also when there was none), ENOTEMPTY when keys
// remain, else the error.
int os_reg_remove_empty_store();
