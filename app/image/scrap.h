// The scrap file and the allocator of space inside it.
//
// Pieces tile the file from offset 0 to its length in file order. Free pieces sit on one of 30
// size-class lists (class = floor(log2(length)); class 29 also takes every longer piece). A
// request takes the best fit of its own class, else the first fit of a larger class, splitting off
// the rest; else it grows the file. A freed piece merges with free neighbours; a freed last piece
// shortens the file, and when no piece is left the file is closed and deleted. The last piece of
// the file is therefore never free. Lengths are multiples of 1024; offsets and lengths are 64-bit.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

constexpr int32_t SCRAP_CLASSES = 30;
constexpr int64_t SCRAP_GRAIN = 1024;

struct ScrapPiece {
    int64_t offset;
    int64_t length;              // a multiple of SCRAP_GRAIN
    ScrapPiece* list_next;       // links in a size-class free list
    ScrapPiece* list_previous;
    ScrapPiece* file_next;       // the piece that follows in the file
    ScrapPiece* file_previous;   // the piece that precedes it
    int32_t free;                // 1 while on a free list
    int32_t size_class;          // -1 when on no list
};

// Allocates the spare piece record (so that a swap-out needs no fresh memory for its bookkeeping).
tk_err scrap_init();
// Makes sure the spare record exists again.
tk_err scrap_ensure_spare();

// Writes SIZE bytes to a new piece of the scrap file, opening the file (a new temporary file
// number) when no piece is live. On failure nothing is kept: the operating-system error
// ("CreateFile", "WriteFile"), or error 4 when a write makes no progress.
tk_err scrap_write(const void* data, int64_t size, ScrapPiece** out_piece);
// Writes SIZE bytes (no more than the piece holds) over the start of PIECE. Errors as scrap_write;
// on failure the piece's bytes are undefined.
tk_err scrap_rewrite(const ScrapPiece* piece, const void* data, int64_t size);
// Reads SIZE bytes of PIECE back. The operating-system error ("ReadFile"), or error 3 when the
// file ends early. The piece is kept either way.
tk_err scrap_read(const ScrapPiece* piece, void* out_data, int64_t size);
// Frees PIECE's space (see above). Fails only when the file cannot be shortened, which loses
// nothing.
tk_err scrap_free(ScrapPiece* piece);

// Space alone, without touching the file's bytes (scrap_write and scrap_free build on these).
tk_err scrap_space_alloc(int64_t bytes, ScrapPiece** out_piece);
tk_err scrap_space_free(ScrapPiece* piece);

// The file's length (0 when no piece is live), live piece records, and the free-list head of a
// class (for the statistics and for tests).
int64_t scrap_length();
int32_t scrap_live_pieces();
const ScrapPiece* scrap_free_list(int32_t size_class);
// True while the scrap file is open; its path when it is.
bool scrap_file_open();
const char* scrap_file_path();

// Closes and deletes the file and forgets every piece (shutdown and tests). Pieces that blocks
// still refer to become invalid.
void scrap_close();
