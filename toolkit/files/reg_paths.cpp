// Registry paths over the wrapped registry calls.
#include "toolkit/files/reg_paths.h"

#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/files/sys_registry.h"

namespace {

// "ROOT\rest" split at the first "\"; false when there is none.
bool split_root(const char* text, int* out_root, const char** out_rest)
{
    const char* slash = std::strchr(text, '\\');
    if (!slash) return false;
    *out_root = os_reg_root_from_name(std::string_view(text, static_cast<size_t>(slash - text)));
    *out_rest = slash + 1;
    return true;
}

// "ROOT\key path\value name" split into a known root, the key path and the value name.
bool split_value_path(const char* text, int* out_root, std::string* out_key, const char** out_value)
{
    const char* rest;
    // Unlike tk_reg_root, value paths with an unknown root are rejected here.
    if (!text || !split_root(text, out_root, &rest) || *out_root < 0) return false;
    // Splits at the last "\": "HKCU\Software\App\Dir" gives the key "Software\App" and the value
    // "Dir"; "HKCU\Dir" gives an empty key and the value "Dir".
    const char* last = std::strrchr(rest, '\\');
    *out_key = last ? std::string(rest, last) : std::string();
    *out_value = last ? last + 1 : rest;
    return true;
}

}  // namespace

int tk_reg_root(const char* text)
{
    int root = -1;
    const char* rest;
    if (!text || !split_root(text, &root, &rest)) return -1;
    return root;
}

bool tk_reg_read_path(const char* text, char* out, size_t* in_out_size)
{
    // OUT is emptied before anything can fail, so every early return leaves an empty text and a
    // size of 0.
    size_t room = *in_out_size;
    *in_out_size = 0;
    if (room) out[0] = '\0';
    int root;
    std::string key;
    const char* value;
    if (!split_value_path(text, &root, &key, &value)) return false;
    os_hkey handle = nullptr;
    if (os_reg_open_key(root, key.c_str(), OS_KEY_READ, &handle) != 0) return false;
    uint32_t type = 0;
    // SIZE goes in as OUT's room and comes back as the number of bytes the query stored.
    size_t size = room;
    int code = os_reg_query_value(handle, value, &type, out, &size);
    os_reg_close_key(handle);
    bool text_value = type == OS_REG_SZ || type == OS_REG_EXPAND_SZ;
    // The stored bytes must be a terminated text that fits.
    if (code != 0 || !text_value || size == 0 || out[size - 1] != '\0') {
        if (room) out[0] = '\0';
        return false;
    }
    *in_out_size = size;
    return true;
}

tk_err tk_reg_open(const char* text, tk_hkey* out_key, const char* mode)
{
    *out_key = nullptr;
    int root;
    const char* rest;
    if (!text || !split_root(text, &root, &rest)) return nullptr;
    // Any mode other than "r" or "w", including longer strings such as "rw", asks for all access.
    unsigned access = std::strcmp(mode, "r") == 0 ? OS_KEY_READ
                      : std::strcmp(mode, "w") == 0 ? OS_KEY_WRITE
                                                     : OS_KEY_ALL_ACCESS;
    // The text after the first "\" is the whole key path; here no value name is split off.
    return tk_sys_reg_open_key(root, rest, access, out_key);
}

tk_err tk_reg_write_path(const char* text, const char* value)
{
    int root;
    std::string key;
    const char* name;
    // A text that cannot be split returns no error and writes nothing.
    if (!split_value_path(text, &root, &key, &name)) return nullptr;
    os_hkey handle = nullptr;
    TK_TRY(tk_sys_reg_create_key(root, key.c_str(), OS_KEY_ALL_ACCESS, &handle));
    // The stored length counts the terminating NUL, as tk_reg_read_path expects when it reads the
    // value back.
    tk_err err = tk_sys_reg_set_value(handle, name, OS_REG_SZ, value, std::strlen(value) + 1);
    // Closing through tk_reg_close makes an error from setting the value win over one from
    // closing.
    return tk_reg_close(&handle, err);
}

tk_err tk_reg_close(tk_hkey* key, tk_err err)
{
    if (!*key) return err;
    // ERR passes through tk_error_keep before the close call, which may add its own failure, so
    // ERR is still the one returned.
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    tk_err close_err = tk_sys_reg_close_key(*key);
    *key = nullptr;
    return err ? err : close_err;
}

tk_err tk_reg_enum_value(tk_hkey key, char* name, size_t name_size, uint32_t* out_type, void* data,
                         size_t* in_out_size, uint32_t* index)
{
    tk_err err = tk_sys_reg_enum_value(key, *index, name, name_size, out_type, data, in_out_size);
    // The index moves on whether or not the call failed, so a caller stops on the error and not on
    // the index.
    ++*index;
    return err;
}
