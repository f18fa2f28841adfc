// Sorted listings of two directories merged into one (a program folder and a user folder that
// overrides it, for example).
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"
#include "toolkit/files/catalogue.h"

// Entries left out of a listing.
enum : unsigned {
    TK_LIST_ONLY_DIRECTORIES = 1,  // everything that is not a directory
    TK_LIST_NO_HIDDEN = 2,
    TK_LIST_NO_SYSTEM = 4,
    TK_LIST_NO_READONLY = 8,
};

struct tk_dir_list_item {
    tk_catinfo info;
    int32_t from_b;  // 1 when the entry comes from directory B
    char name[256];
};

struct tk_dir_listing {
    tk_dir_list_item* items;  // heap block, grown in steps of 2048 bytes
    int count;
    int next;                 // the entry tk_dir_list_next hands out next
};

// Lists the entries of DIRECTORY_A and DIRECTORY_B (both expanded; B may be null) that match
// PATTERN and are not left out by FLAGS, sorted by name ignoring case. The directory that exists
// is the primary one (A when A exists or B does not, else B); when the other one is a directory
// too, its entries are merged in: a name already listed takes the other directory's information
// and mark, a new one is inserted in order. *OUT_LIST is emptied first; free it with
// tk_dir_list_free.
tk_err tk_dir_list(const char* directory_a, const char* directory_b, const char* pattern, unsigned flags,
                   tk_dir_listing* out_list);
// Hands out the entries in order; *OUT_DONE is set after the last.
void tk_dir_list_next(tk_dir_listing* list, tk_dir_entry* out_entry, int* out_mark, bool* out_done);
// Frees the listing.
void tk_dir_list_free(tk_dir_listing* list);
