// Error tables and the makers of error blocks.
#include "toolkit/base/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os_error.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"

namespace {

// Shared by every number- or format-made error, so each new one overwrites the text of the
// previous one.
tk_error_block number_block;  // errors made from numbers and formats
tk_error_block os_block;      // errors made from operating-system failures
// Head of a singly linked list of registered tables, newest first.
tk_error_table_link* tables = nullptr;

// Number 25 has no entry, so tk_error_text(25) falls back to "{ENOE}". Braced texts are message
// tokens that tk_msg_expand replaces when a block is made.
const tk_error_entry toolkit_errors[] = {
    {1, "Not enough memory, or not within *desktop world."},
    {2, "{EME}"},
    {3, "{ERD}"},
    {4, "{EWR}"},
    {5, "Memory is corrupt!"},
    {6, "{EINT}"},
    {7, "{ETEMP}"},
    {8, "{ENOTF}"},
    {9, "{ESVDG}"},
    {10, "{ENOWS}"},
    {11, "{EUXDS}"},
    {12, "{EUXRF}"},
    {13, "{EMEMAF}"},
    {14, "{EMEMBF}"},
    {15, "{EMEMAD}"},
    {16, "{EMEMFE}"},
    {17, "{EMEMCH}"},
    {18, "{EMEMBAD}"},
    {19, "{ENOTOKVAL}"},
    {20, "{ENOEVENT}"},
    {21, "{ETEMPX}"},
    {22, "{ETEMPF}"},
    {23, "{EREP}"},
    {24, "{ESCAN}"},
    {26, "{ELCAN}"},
    {27, "{EBADRES}"},
    {28, "{ENOTFOUND}"},
    {29, "{ENOPRINTER}"},
    {30, "{EMAXSTRING}"},
    {31, "{EUNKFT}"},
    {32, "{EPANE}"},
    {0, nullptr},
};
// Static, so the link outlives the registration as tk_register_errors requires.
tk_error_table_link toolkit_link;

// Fills TEXT (252 bytes) by formatting FORMAT, cutting it at 251 characters.
void format_into_block(tk_error_block* block, const char* format, va_list args)
{
    // vsnprintf cuts the result to fit the 252-byte text. A negative result (a formatting failure)
    // leaves the text empty.
    int written = std::vsnprintf(block->text, sizeof block->text, format, args);
    if (written < 0) block->text[0] = '\0';
    block->text[sizeof block->text - 1] = '\0';
}

tk_err make_from_format(int32_t number, const char* format, va_list args)
{
    // Tokens are expanded in a copy, because the format may be a constant table text.
    char work[256];
    tk_strncpy_quiet(work, format, sizeof work);
    // Expanding before formatting lets a token stand for a whole printf format with placeholders.
    tk_msg_expand(work, sizeof work);
    number_block.number = number;
    format_into_block(&number_block, work, args);
    // A second expansion replaces tokens that the formatted arguments brought in.
    tk_msg_expand(number_block.text, sizeof number_block.text);
    return &number_block;
}

// Builds the OS error text: [system text + " "] "(call) (code)" [" (detail)"].
tk_err make_os_error(int code, bool with_system_text, const char* call, const char* detail_format, va_list args)
{
    char system_text[256] = "";
    if (with_system_text) os_error_text(code, system_text, sizeof system_text);
    char detail[512] = "";
    // The detail is formatted first so it can be placed last in the text. A null DETAIL_FORMAT
    // leaves out the whole third bracket.
    if (detail_format) {
        int written = std::vsnprintf(detail, sizeof detail, detail_format, args);
        if (written < 0) detail[0] = '\0';
    }
    os_block.number = code;
    // The separating space appears only when there is system text. For example, with code 2, call
    // "open" and detail "a.txt" and no system text, the result is "(open) (2) (a.txt)". A null
    // CALL prints "()".
    const char* space = system_text[0] ? " " : "";
    if (detail_format)
        std::snprintf(os_block.text, sizeof os_block.text, "%s%s(%s) (%d) (%s)", system_text, space,
                      call ? call : "", code, detail);
    else
        std::snprintf(os_block.text, sizeof os_block.text, "%s%s(%s) (%d)", system_text, space, call ? call : "",
                      code);
    return &os_block;
}

}  // namespace

tk_err tk_error_keep(tk_error_block* kept, tk_err first, tk_err err)
{
    // A kept first error always wins, and a null ERR leaves FIRST (possibly null) as it is.
    if (first || !err) return first;
    // Copying is skipped when ERR already is KEPT, so passing the previous result back in is
    // harmless.
    if (err != kept) *kept = *err;
    return kept;
}

void tk_register_errors(const tk_error_entry* table, tk_error_table_link* link)
{
    link->table = table;
    // Prepending makes the newest table shadow older ones for the same number.
    link->next = tables;
    tables = link;
}

// Only the head is dropped, so links can be registered again afterwards.
void tk_clear_errors() { tables = nullptr; }

void tk_register_toolkit_errors() { tk_register_errors(toolkit_errors, &toolkit_link); }

const char* tk_error_text(int32_t number)
{
    for (const tk_error_table_link* link = tables; link; link = link->next)
        for (const tk_error_entry* entry = link->table; entry->number != 0; ++entry)
            if (entry->number == number) return entry->text;
    return "{ENOE}";
}

tk_err tk_make_error(int32_t number)
{
    if (number == 0) return nullptr;
    number_block.number = number;
    // The table text is copied before expansion, because expansion rewrites the buffer in place.
    tk_strncpy_quiet(number_block.text, tk_error_text(number), sizeof number_block.text);
    tk_msg_expand(number_block.text, sizeof number_block.text);
    return &number_block;
}

tk_err tk_make_error_f(int32_t number, ...)
{
    va_list args;
    va_start(args, number);
    tk_err err = make_from_format(number, tk_error_text(number), args);
    va_end(args);
    return err;
}

tk_err tk_make_error_text(int32_t number, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A null FORMAT is treated as an empty text.
    tk_err err = make_from_format(number, format ? format : "", args);
    va_end(args);
    return err;
}

tk_err tk_os_error(int code, const char* call, const char* detail_format, ...)
{
    va_list args;
    va_start(args, detail_format);
    tk_err err = make_os_error(code, true, call, detail_format, args);
    va_end(args);
    return err;
}

tk_err tk_os_last_error(const char* call, const char* detail_format, ...)
{
    int code = os_last_error();
    // The last error is read once and reused, so it cannot change between the check and the
    // message.
    if (code == 0) return nullptr;
    va_list args;
    va_start(args, detail_format);
    tk_err err = make_os_error(code, true, call, detail_format, args);
    va_end(args);
    return err;
}

tk_err tk_os_last_error_always(const char* call, const char* detail_format, ...)
{
    va_list args;
    va_start(args, detail_format);
    tk_err err = make_os_error(os_last_error(), true, call, detail_format, args);
    va_end(args);
    return err;
}

tk_err tk_os_error_compat(int code, const char* call, const char* detail_format, ...)
{
    // CODE only decides whether there is an error. The number and text come from the platform's
    // last error.
    if (code == 0) return nullptr;
    int last = os_last_error();
    if (last == 0) return nullptr;
    va_list args;
    va_start(args, detail_format);
    tk_err err = make_os_error(last, true, call, detail_format, args);
    va_end(args);
    return err;
}

tk_err tk_os_error_plain(int code, const char* call, const char* detail_format, ...)
{
    va_list args;
    va_start(args, detail_format);
    tk_err err = make_os_error(code, false, call, detail_format, args);
    va_end(args);
    return err;
}
