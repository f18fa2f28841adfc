// The registry's contents in memory and their text form.
//
// The registry is one text file of sections, one per key, each followed by its values:
//
//     [HKEY_LOCAL_MACHINE\Software\Tarnwick\Quorix]
//     @="/home/ann/.local/share/quorix"
//     "Path"="/home/ann/.local/share/quorix"
//     "Count"=dword:0000000a
//     "Blob"=hex:01,02,ff
//     "Mixed"=hex(7):61,00,00
//
// "@" is the key's default value. Strings escape \\ \" \n \r \t and \xHH; key names escape "%"
// and control characters as %HH. Lines starting with ";" or "#" are comments. The five roots are
// kept apart. Reading is forgiving: a line that cannot be understood (garbage, a truncated last
// line, binary bytes) is skipped, and a section whose root is unknown is skipped with its values.
//
// Used by the registry calls (platform/os_registry.h); tests and the fuzz target use it directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The roots, in the order of their handles.
enum os_reg_root {
    OS_HKEY_CLASSES_ROOT,
    OS_HKEY_CURRENT_USER,
    OS_HKEY_LOCAL_MACHINE,
    OS_HKEY_USERS,
    OS_HKEY_CURRENT_CONFIG,
    OS_REG_ROOT_COUNT,
};

// Value types.
enum : uint32_t {
    OS_REG_NONE = 0,
    OS_REG_SZ = 1,
    OS_REG_EXPAND_SZ = 2,
    OS_REG_BINARY = 3,
    OS_REG_DWORD = 4,
    OS_REG_MULTI_SZ = 7,
};

struct os_reg_value {
    std::string name;  // "" for the default value
    uint32_t type;
    std::string data;  // the bytes as set (strings include their terminating NUL)
};

struct os_reg_key_node {
    int root;
    std::string path;                  // components joined by "\", as first created
    std::vector<os_reg_value> values;  // in the order they were first set
};

struct os_reg_store {
    // Keyed by os_reg_store_id(root, path): every key with its parents.
    std::map<std::string, os_reg_key_node> keys;
};

// The long name of ROOT ("HKEY_LOCAL_MACHINE").
const char* os_reg_root_name(int root);
// The root named by NAME in its long or short form ("HKLM"), ignoring case; -1 when none.
int os_reg_root_from_name(std::string_view name);

// PATH with empty components dropped (leading, trailing and doubled "\").
std::string os_reg_normalise(std::string_view path);
// The identity of a key: its root and its path folded to lower case.
std::string os_reg_store_id(int root, std::string_view normalised_path);

// The key, or null.
os_reg_key_node* os_reg_store_find(os_reg_store* store, int root, std::string_view path);
// The key, created with every missing parent.
os_reg_key_node* os_reg_store_create(os_reg_store* store, int root, std::string_view path);
// Whether the key has subkeys.
bool os_reg_store_has_subkeys(const os_reg_store& store, int root, std::string_view path);
// The value NAME of KEY (compared ignoring case), or null.
os_reg_value* os_reg_store_value(os_reg_key_node* key, std::string_view name);

// Replaces STORE by what the text DATA holds.
void os_reg_store_parse(os_reg_store* store, const char* data, size_t length);
// The text form of STORE.
std::string os_reg_store_format(const os_reg_store& store);
