// Number fields of the program's dialogues.
#include "app/core/fields.h"

#include "toolkit/dialogs/bound.h"

tk_err field_int(int32_t* value, const char* text, int32_t low, int32_t high)
{
    int32_t read = 0;
    TK_TRY(tk_bound_parse_int(&read, text));
    // Both bounds are inclusive: with low 1 and high 100, the text "100" is stored and "101" gives
    // the bad-value error.
    if (read < low || read > high) return tk_make_error(APP_ERR_BAD_VALUE);
    *value = read;
    return nullptr;
}
