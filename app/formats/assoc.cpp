// File associations in the registry.
#include "app/formats/assoc.h"

#include <cstdio>
#include <strings.h>

#include "toolkit/files/reg_paths.h"

namespace {

void key_of(const char* extension, char* out, size_t capacity)
{
    // Builds the class key path of an extension; the trailing backslash names its default value.
    // snprintf truncates to CAPACITY rather than running past it.
    std::snprintf(out, capacity, "HKEY_CLASSES_ROOT\\.%s\\", extension);
}

void program_id_of(const FileFormat* format, char* out, size_t capacity)
{
    // The identifier written as that default value ends in the format's file type in lower-case
    // hex, so type 0x100 ends in 100.
    std::snprintf(out, capacity, "Quorix.%x", static_cast<unsigned>(format->file_type));
}

}  // namespace

int32_t assoc_read(const FileFormat* format)
{
    char wanted[32];
    program_id_of(format, wanted, sizeof wanted);
    int32_t mask = 0;
    // Extensions are taken by index until format_extension gives null. The limit of 31 keeps 1 <<
    // n inside a positive int32_t mask.
    for (int32_t n = 0; n < 31; ++n) {
        const char* extension = format_extension(format, n);
        if (!extension) break;
        char key[300], value[300];
        key_of(extension, key, sizeof key);
        size_t size = sizeof value;
        // A failed read, or a value naming another program, leaves bit n clear.
        if (tk_reg_read_path(key, value, &size) && strcasecmp(value, wanted) == 0) mask |= 1 << n;
    }
    return mask;
}

tk_err assoc_write(const FileFormat* format, int32_t mask)
{
    char program_id[32];
    program_id_of(format, program_id, sizeof program_id);
    for (int32_t n = 0; n < 31; ++n) {
        const char* extension = format_extension(format, n);
        if (!extension) break;
        if (!(mask & (1 << n))) continue;
        char key[300];
        key_of(extension, key, sizeof key);
        // The first failed write stops the loop and is returned; extensions written before it stay
        // written.
        TK_TRY(tk_reg_write_path(key, program_id));
    }
    return nullptr;
}

tk_err formats_write_associations()
{
    for (int32_t i = 0; i < formats_count(); ++i) {
        const FileFormat* format = format_at(i);
        // Formats without an associations callback are skipped. Argument 1 asks for the mask the
        // callback holds; the BMP callbacks answer 0 to anything else.
        if (format->associations) TK_TRY(assoc_write(format, format->associations(1)));
    }
    return nullptr;
}
