// Path helpers.
#include "toolkit/files/paths.h"

#include <cstring>

#include "toolkit/base/strfmt.h"
#include "toolkit/base/strings.h"

namespace {

tk_err too_long(const char* who) { return tk_make_error_f(TK_ERR_STRING_TOO_LONG, who); }

// The dot that starts PATH's extension, or null.
char* extension_dot(char* path)
{
    // The leaf points into PATH itself, so the dot found can be written through by the callers,
    // which own PATH.
    char* leaf = const_cast<char*>(tk_leaf_name(path));
    return std::strrchr(leaf, '.');
}

}  // namespace

tk_err fs_strcat(char* buffer, size_t size, const char* leaf)
{
    // strnlen is bounded by SIZE, so a buffer with no NUL inside it is reported as too long
    // instead of being read past its end.
    size_t length = strnlen(buffer, size);
    if (length >= size) return too_long("fs_strcat");
    if (length == 0 || buffer[length - 1] != TK_DIR_SEP) {
        // Example: "dir" in 5 bytes becomes "dir/" (length 4), and then only the NUL fits, so any
        // LEAF is cut and the error is returned.
        if (length + 1 >= size) return too_long("fs_strcat");
        buffer[length++] = TK_DIR_SEP;
        buffer[length] = '\0';
    }
    if (xzstrncpyu(buffer + length, leaf, size - length)) return too_long("fs_strcat");
    return nullptr;
}

tk_err tk_path_join(char* out, size_t size, const char* directory, const char* leaf)
{
    TK_TRY(xzstrncpyu(out, directory, size));
    return fs_strcat(out, size, leaf);
}

const char* tk_leaf_name(const char* path)
{
    // The later of the last "/" and the last "\" ends the folder part; ":" counts only when
    // neither is present, so "C:name" gives "name".
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    if (last) return last + 1;
    const char* colon = std::strrchr(path, ':');
    return colon ? colon + 1 : path;
}

const char* tk_extension(const char* path)
{
    // The dot is looked for in the leaf only: "dir.v2/file" has no extension, and "file." has an
    // empty one.
    const char* dot = std::strrchr(tk_leaf_name(path), '.');
    return dot ? dot + 1 : nullptr;
}

bool tk_has_extension(const char* path, const char* extension)
{
    const char* own = tk_extension(path);
    return own && tk_stricmp(own, extension) == 0;
}

tk_err tk_set_extension(char* path, size_t size, const char* extension)
{
    // A match ignoring case leaves PATH as it is, so "A.JPG" given "jpg" keeps its upper-case
    // extension.
    if (tk_has_extension(path, extension)) return nullptr;
    char* dot = extension_dot(path);
    // Example: "photo.jpeg" given "png" has a stem of 5 and needs 5 + 1 + 3 = 9 characters plus
    // the NUL, and becomes "photo.png".
    size_t stem = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    size_t extension_length = std::strlen(extension);
    if (stem + 1 + extension_length >= size) return too_long("tk_set_extension");
    path[stem] = '.';
    std::memcpy(path + stem + 1, extension, extension_length + 1);
    return nullptr;
}

tk_err tk_insert_before_extension(char* path, size_t size, const char* text)
{
    size_t length = std::strlen(path);
    size_t text_length = std::strlen(text);
    // The check counts the whole path plus TEXT, which is exactly the length of the result.
    if (length + text_length >= size) return too_long("tk_insert_before_extension");
    char* dot = extension_dot(path);
    char* at = dot ? dot : path + length;
    // The moved tail and its new place overlap, hence memmove: "a.txt" with "_1" becomes
    // "a_1.txt".
    std::memmove(at + text_length, at, std::strlen(at) + 1);
    std::memcpy(at, text, text_length);
    return nullptr;
}
