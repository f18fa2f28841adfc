// The configuration file: writing every registered section, safely replacing the old file.
#include <cstring>
#include <vector>

#include "app/core/config.h"
#include "platform/os_error.h"
#include "platform/os_file.h"
#include "toolkit/base/report.h"
#include "toolkit/files/clock.h"
#include "toolkit/files/files.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"

namespace {

// The text of a record string: spaces as "\s", backslashes doubled, up to its terminator.
void append_record_string(std::string* out, const char* field, int32_t size)
{
    // Stops at the terminator or after SIZE bytes, so a field that fills its whole size without a
    // terminator is not read past. "a b\c" becomes "a\sb\\c", which take_record_string in
    // config.cpp turns back.
    for (int32_t i = 0; i < size && field[i]; i++) {
        if (field[i] == ' ') out->append("\\s");
        else if (field[i] == '\\') out->append("\\\\");
        else out->push_back(field[i]);
    }
}

// One line per record: "Section Key field field ...".
tk_err append_records(std::string* out, const char* prefix, const CfgKey* key)
{
    const CfgRecords* records = key->records;
    if (!records || !records->format) return nullptr;
    // Fields are taken as raw bytes at the offsets the format implies. With "IS16" each record is
    // 20 bytes, with the integer at 0 and the string at 4.
    const uint8_t* record = static_cast<const uint8_t*>(key->variable);
    for (int32_t r = 0; r < records->count; r++) {
        out->append(prefix);
        for (const char* f = records->format; *f;) {
            if (*f == 'I') {
                int32_t value;
                std::memcpy(&value, record, sizeof value);
                out->append(" ").append(std::to_string(value));
                record += sizeof value;
                f++;
            } else if (*f == 'S') {
                int32_t size = 0;
                // The digits after 'S' give the field size. Accumulation stops once the size
                // passes CFG_LINE_MAX, so a long run of digits cannot overflow it.
                for (f++; *f >= '0' && *f <= '9' && size <= CFG_LINE_MAX; f++) size = size * 10 + (*f - '0');
                out->append(" ");
                append_record_string(out, reinterpret_cast<const char*>(record), size);
                record += size;
            } else {
                // Any other format letter stops the whole write, so the file is not replaced.
                return tk_make_error(TK_ERR_MEMORY_CORRUPT);
            }
        }
        out->append("\r\n");
    }
    return nullptr;
}

tk_err append_key(std::string* out, const CfgSection* section, const CfgKey* key)
{
    std::string prefix = std::string(section->name) + " " + key->name;
    switch (key->type) {
    case CFG_INTEGER: {
        // Both widths are written through int64_t, so a 4-byte -5 comes out as "-5".
        int64_t value = key->size == 8 ? *static_cast<const int64_t*>(key->variable)
                                       : *static_cast<const int32_t*>(key->variable);
        out->append(prefix).append(" ").append(std::to_string(value)).append("\r\n");
        return nullptr;
    }
    case CFG_STRING: {
        out->append(prefix).append(" ");
        if (key->converter) {
            char text[CFG_LINE_MAX + 1] = "";
            // The buffer starts empty, and strnlen keeps the append from reading past it when a
            // converter leaves no terminator.
            TK_TRY(key->converter(key, 1, text, sizeof text));
            out->append(text, strnlen(text, sizeof text));
        } else {
            const char* text = static_cast<const char*>(key->variable);
            // The length is bounded by the capacity for the same reason, and a size of 0 or less
            // writes an empty value.
            out->append(text, strnlen(text, static_cast<size_t>(key->size > 0 ? key->size : 0)));
        }
        out->append("\r\n");
        return nullptr;
    }
    case CFG_ENUM: {
        int32_t value = *static_cast<const int32_t*>(key->variable);
        for (const CfgEnum* entry = key->names; entry && entry->name; entry++) {
            if (entry->value == value) {
                out->append(prefix).append(" ").append(entry->name).append("\r\n");
                return nullptr;
            }
        }
        // The error passes up through cfg_write_text, so the old file stays as it was.
        return tk_make_error(19);  // a value without a name
    }
    case CFG_RECORDS: return append_records(out, prefix.c_str(), key);
    default: return nullptr;
    }
}

// Writes TEXT to a new file beside PATH and renames it over PATH; on any failure the new file is
// removed and PATH is untouched.
tk_err replace_file(const char* path, const std::string& text)
{
    char temporary[TK_PATH_SIZE];
    std::strncpy(temporary, path, sizeof temporary - 1);
    temporary[sizeof temporary - 1] = '\0';
    // ".new" and the terminator need 5 more bytes, so a path of n characters needs n + 5.
    if (std::strlen(path) + 5 > sizeof temporary) return tk_make_error_f(TK_ERR_STRING_TOO_LONG, "cfg_write");
    std::strcat(temporary, ".new");

    os_file file;
    TK_TRY(tk_sys_create_file(temporary, OS_OPEN_CREATE, &file));
    tk_err err = tk_write_all(file, text.data(), text.size());
    // Flushing before the rename means the file that replaces PATH already holds all of TEXT.
    if (!err && !os_file_sync(file)) err = tk_os_last_error_always("FlushFileBuffers", "%s", temporary);
    // The handle is closed even after a failed write, but its close error counts only when nothing
    // failed earlier.
    tk_err close_err = tk_sys_close_handle(file);
    if (!err) err = close_err;
    if (!err && !os_file_rename(temporary, path)) err = tk_os_last_error_always("MoveFileEx", "%s", path);
    // Covers a failed write, flush, close or rename alike, so no ".new" file is left behind.
    if (err) os_file_delete(temporary);
    return err;
}

}  // namespace

tk_err cfg_write_text(const char* leaf_name, const char* time_text, std::string* out_text)
{
    std::string text;
    // The reader skips blank lines and lines whose first word is "//", such as the "// Produced
    // by" line.
    text.append("//->").append(leaf_name).append("\r\n");
    text.append("// Produced by ").append(tk_app_name()).append(" at ").append(time_text);
    text.append("\r\n//\r\n//\r\n\r\n\r\n");
    // Sections come out newest-registered first, each followed by a blank line.
    for (const CfgSection* section = cfg_sections(); section; section = section->next) {
        for (const CfgKey* key = section->table; key && key->name; key++) TK_TRY(append_key(&text, section, key));
        text.append("\r\n");
    }
    *out_text = std::move(text);
    return nullptr;
}

tk_err cfg_write(const char* path)
{
    char expanded[TK_PATH_SIZE];
    // The header's leaf name comes from the expanded path, which is also the path that is
    // replaced.
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    char time_text[129];
    tk_time_text(time_text, sizeof time_text, true, true);
    std::string text;
    TK_TRY(cfg_write_text(tk_leaf_name(expanded), time_text, &text));
    return replace_file(expanded, text);
}
