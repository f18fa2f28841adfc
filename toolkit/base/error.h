// Error blocks: the number and text every fallible operation returns (null for success).
//
// Blocks are never allocated per error. Errors made from numbers or formats share one static
// block; errors made from operating-system failures share another. A returned block stays valid
// until the next error of the same family is made, so report it, or keep it with tk_error_keep,
// before anything else that may fail.
#pragma once
#include <cstdint>

struct tk_error_block {
    int32_t number;  // 0 for a plain text shown as a message
    char text[252];  // NUL-terminated, at most 251 characters
};

using tk_err = const tk_error_block*;

// Returns the first error of a chain of calls from the enclosing function.
#define TK_TRY(expr)                              \
    do {                                          \
        const tk_error_block* tk_try_err_ = (expr); \
        if (tk_try_err_) return tk_try_err_;      \
    } while (0)

// Toolkit error numbers (1-32) that the code names.
enum : int32_t {
    TK_ERR_NO_MEMORY_DESKTOP = 1,
    TK_ERR_NO_MEMORY = 2,        // "{EME}"
    TK_ERR_READ = 3,             // "{ERD}"
    TK_ERR_WRITE = 4,            // "{EWR}"
    TK_ERR_MEMORY_CORRUPT = 5,   // "Memory is corrupt!"
    TK_ERR_BAD_INTEGER = 6,      // "{EINT}"
    TK_ERR_TEMPLATE = 7,         // "{ETEMP}"
    TK_ERR_NOT_FOUND = 8,        // "{ENOTF}"
    TK_ERR_NO_EVENT = 20,        // "{ENOEVENT}"
    TK_ERR_TEMPLATE_TAG = 21,    // "{ETEMPX}"
    TK_ERR_TEMPLATE_FILE = 22,   // "{ETEMPF}"
    TK_ERR_REPORTED = 23,        // already dealt with: stops a chain, never shown
    TK_ERR_SAVE_CANCELLED = 24,  // "{ESCAN}"
    TK_ERR_OS_PLAIN = 25,        // used with texts of their own by the OS error makers
    TK_ERR_LOAD_CANCELLED = 26,  // "{ELCAN}"
    TK_ERR_RESOURCE_DAMAGED = 27,  // "{EBADRES}"
    TK_ERR_FILE_NOT_FOUND = 28,  // "{ENOTFOUND}"
    TK_ERR_NO_PRINTER = 29,      // "{ENOPRINTER}"
    TK_ERR_STRING_TOO_LONG = 30, // "{EMAXSTRING}"
    TK_ERR_UNKNOWN_FILE_TYPE = 31,  // "{EUNKFT}"
    TK_ERR_BAD_PANE_TYPE = 32,   // "{EPANE}": a bound dialogue names a pane type it does not know
};

// Keeps the first error of a sequence of calls that must all run (clean-up after a failure, every
// listener of a broadcast): when FIRST is null, a non-null ERR is copied into KEPT, a block the
// caller owns, and KEPT is returned; otherwise FIRST is returned unchanged. Errors made later
// cannot change a kept one. KEPT must outlive every use of the result (a function that returns
// it keeps it in a static block of its own).
tk_err tk_error_keep(tk_error_block* kept, tk_err first, tk_err err);

// One pair of an error table; a table ends with a pair whose number is 0.
struct tk_error_entry {
    int32_t number;
    const char* text;
};

// The caller-owned link that holds a registered table in the list.
struct tk_error_table_link {
    const tk_error_entry* table;
    tk_error_table_link* next;
};

// Puts TABLE at the front of the list of error tables, using LINK (which must outlive the
// registration). Never fails.
void tk_register_errors(const tk_error_entry* table, tk_error_table_link* link);

// Forgets every registered table (toolkit start-up, and tests).
void tk_clear_errors();

// Registers the toolkit's own table (numbers 1-32).
void tk_register_toolkit_errors();

// The table text for NUMBER from the newest table that has it, or "{ENOE}".
const char* tk_error_text(int32_t number);

// The error for NUMBER with its table text expanded; null for number 0.
tk_err tk_make_error(int32_t number);

// The table text for NUMBER, expanded, used as a printf format with the arguments; the result is
// expanded again.
tk_err tk_make_error_f(int32_t number, ...);

// As tk_make_error_f with FORMAT in place of the table text.
// (FORMAT may hold tokens that expand to placeholders, so it is not checked at compile time.)
tk_err tk_make_error_text(int32_t number, const char* format, ...);

// Errors from operating-system failures. The text is the system's text for the code followed by
// "(call) (code)", or "(call) (code) (detail)" when DETAIL_FORMAT is given; the block's number is
// the code.
tk_err tk_os_error(int code, const char* call, const char* detail_format, ...);
// The platform's last error; a last error of 0 gives null.
tk_err tk_os_last_error(const char* call, const char* detail_format, ...);
// The platform's last error even when it is 0.
tk_err tk_os_last_error_always(const char* call, const char* detail_format, ...);
// The compatibility form: a CODE of 0 gives null, otherwise as tk_os_last_error.
tk_err tk_os_error_compat(int code, const char* call, const char* detail_format, ...);
// CODE without any system text, so the text starts with "(call) (code)".
tk_err tk_os_error_plain(int code, const char* call, const char* detail_format, ...);
