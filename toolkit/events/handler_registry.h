// The handler registry: one table of handlers keyed by event kind, secondary key, handle and
// reference, walked by scan cursors that survive registration and removal during a dispatch.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Event kinds.
enum : int32_t {
    EV_NULL = 0,
    EV_REDRAW = 1,
    EV_OPEN = 2,
    EV_CLOSE = 3,
    EV_CLICK = 6,
    EV_KEY = 8,
    EV_MESSAGE = 17,
    EV_PREPOLL = -3,
    EV_LOADFILE = -4,
    EV_LOADFILE_DONE = -5,
    EV_DROP_LOAD = -6,
    EV_DROP_DONE = -7,
    EV_DROP_QUERY = -8,
    EV_TKMSG = -10,
    EV_FILTER_MSG = -11,
    EV_WPFILTER_MSG = -12,
    EV_FILTER_ALL = -13,
    EV_WPFILTER_ALL = -14,
    EV_CALLAFTER = -15,
    EV_HELP = -16,
    EV_ACTIVATE = -18,
    EV_POINTER = -19,
    EV_GADGET_CHANGED = -20,
    EV_GADGET_FOCUS = -21,
    EV_SUBCLASS = -22,
    EV_OWNER_CLOSED = -24,
    EV_MOUSEHOOK = -25,
    EV_HOTKEY = -26,
    EV_WPFILTER_WINDOW = -30,
};

// A key, handle or reference word: a number, or a pointer held as one.
using tk_word = intptr_t;
// The wildcard of a scan: matches any value in that field.
constexpr tk_word TK_ANY = -1;

// Handlers of every kind are kept as this type and called through their kind's own type.
using tk_handler_fn = void (*)();
template <class Fn>
inline tk_handler_fn tk_handler_of(Fn fn)
{
    return reinterpret_cast<tk_handler_fn>(fn);
}
template <class Fn>
inline Fn tk_handler_as(tk_handler_fn fn)
{
    return reinterpret_cast<Fn>(fn);
}
template <class T>
inline tk_word tk_word_of(T* pointer)
{
    return reinterpret_cast<tk_word>(pointer);
}

struct tk_handler_entry {
    int32_t event;
    tk_word key;
    tk_word handle;
    tk_word ref;
    tk_handler_fn fn;
};

// The table grows and shrinks in steps of this many bytes.
constexpr int64_t TK_HANDLER_GRANULE = 1280;

// Makes the empty table (toolkit start-up). Error 2 when there is no memory.
tk_err tk_handlers_init();
// Frees the table; registering then fails with error 20 until tk_handlers_init (tests).
void tk_handlers_free();
// The number of entries, and the bytes the table holds.
int tk_handler_count();
int64_t tk_handler_table_bytes();

// Appends an entry. An entry equal in all five fields already there leaves the table alone, and
// *OUT_ADDED (when given) says whether one was added. Error 20 without a table; error 2 (the table
// unchanged) when it cannot grow.
tk_err tk_register(int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_fn fn,
                   bool* out_added = nullptr);
// Removes the entry equal in all five fields, keeping the order of the rest.
tk_err tk_deregister(int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_fn fn,
                     bool* out_removed = nullptr);

// A walk over the table. Every live cursor is moved back when an entry at or before it goes, so a
// handler may register and deregister anything (itself included) while a walk is under way: each
// remaining entry is visited once, and matching entries appended meanwhile are visited too.
struct tk_scan_cursor {
    int index;
    tk_scan_cursor* next;
};
void tk_scan_begin(tk_scan_cursor* cursor);
void tk_scan_end(tk_scan_cursor* cursor);
// Finds the next entry after the cursor that matches (any of KEY, HANDLE and REF may be TK_ANY)
// and copies it to OUT_ENTRY. False at the end.
bool tk_scan_next(tk_scan_cursor* cursor, int32_t event, tk_word key, tk_word handle, tk_word ref,
                  tk_handler_entry* out_entry);

// A cursor that is linked for as long as the object lives.
class tk_scan {
public:
    tk_scan() { tk_scan_begin(&cursor_); }
    ~tk_scan() { tk_scan_end(&cursor_); }
    tk_scan(const tk_scan&) = delete;
    tk_scan& operator=(const tk_scan&) = delete;
    bool next(int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_entry* out_entry)
    {
        return tk_scan_next(&cursor_, event, key, handle, ref, out_entry);
    }

private:
    tk_scan_cursor cursor_;
};

// Whether any entry matches.
bool tk_handler_exists(int32_t event, tk_word key, tk_word handle, tk_word ref);
