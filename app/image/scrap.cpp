// The scrap file: its space allocator (size-class free lists, splitting, coalescing, shrinking)
// and its reads and writes.
#include "app/image/scrap.h"

#include <cstring>

#include "app/image/tempfile.h"
#include "platform/os_error.h"
#include "platform/os_file.h"
#include "platform/os_scrap_file.h"
#include "toolkit/base/heap.h"

namespace {

// One head per size class, on a doubly linked list through list_next and list_previous; as
// namespace-scope statics they all start null.
ScrapPiece* free_heads[SCRAP_CLASSES];
// The piece at the highest offset. Growth appends after it, shrinking removes it, and scrap_close
// walks file_previous back from it.
ScrapPiece* last_piece = nullptr;
ScrapPiece* spare = nullptr;
// Counts records in use, free pieces included but not the spare; when it falls to zero,
// scrap_space_free closes and deletes the file.
int32_t live_pieces = 0;
int64_t file_length = 0;

int file_handle = -1;
int32_t file_number = -1;
char file_path[1024] = "";

// floor(log2(length)), capped at SCRAP_CLASSES - 1. Example: 3072 stops at class 11, because 3072
// >> 12 is 0; a length of 0 gives class 0.
int32_t class_of(int64_t length)
{
    int32_t size_class = 0;
    while (size_class < SCRAP_CLASSES - 1 && (length >> (size_class + 1)) != 0) ++size_class;
    return size_class;
}

// The class comes from the current length, so callers set the length before adding. A merged or
// split piece thus lands in its new class.
void list_add(ScrapPiece* piece)
{
    int32_t size_class = class_of(piece->length);
    piece->size_class = size_class;
    piece->free = 1;
    piece->list_previous = nullptr;
    piece->list_next = free_heads[size_class];
    if (piece->list_next) piece->list_next->list_previous = piece;
    free_heads[size_class] = piece;
}

// Unlinks through the class stored by list_add, not the current length, so it works after the
// length has changed; the piece must be on a list.
void list_remove(ScrapPiece* piece)
{
    if (piece->list_previous)
        piece->list_previous->list_next = piece->list_next;
    else
        free_heads[piece->size_class] = piece->list_next;
    if (piece->list_next) piece->list_next->list_previous = piece->list_previous;
    piece->list_next = piece->list_previous = nullptr;
    piece->free = 0;
    piece->size_class = -1;
}

// A record for a new piece: the spare when there is one.
tk_err new_record(ScrapPiece** out_piece)
{
    // The record comes back zeroed with size_class -1, and it is counted as live at once; the
    // caller fills in offset, length and links.
    ScrapPiece* piece = spare;
    if (piece)
        spare = nullptr;
    else
        TK_TRY(tk_heap_alloc(&piece, sizeof(ScrapPiece)));
    std::memset(piece, 0, sizeof *piece);
    piece->size_class = -1;
    ++live_pieces;
    *out_piece = piece;
    return nullptr;
}

// Gives a record back. The lower of it and the spare stays as the spare, which keeps the spare
// low in the heap.
void release_record(ScrapPiece* piece)
{
    --live_pieces;
    // Only one spare is kept; a second returned record is freed.
    if (!spare) {
        spare = piece;
    } else if (piece < spare) {
        tk_heap_free(&spare);
        spare = piece;
    } else {
        tk_heap_free(&piece);
    }
}

// PIECE takes over the range of the piece that follows it in the file, whose record goes.
void absorb_next(ScrapPiece* piece)
{
    // NEXT must already be off its free list, because its record is released here; absorbing the
    // last piece makes PIECE the last.
    ScrapPiece* next = piece->file_next;
    piece->length += next->length;
    piece->file_next = next->file_next;
    if (next->file_next)
        next->file_next->file_previous = piece;
    else
        last_piece = piece;
    release_record(next);
}

tk_err open_file()
{
    int32_t number = -1;
    // The number is freed again on any failure below, and file_handle goes back to -1, so the next
    // scrap_write tries afresh.
    TK_TRY(temp_file_take(&number));
    char path[sizeof file_path];
    tk_err err = temp_file_path(number, path, sizeof path);
    if (!err && !os_scrap_open(path, &file_handle)) err = tk_os_last_error_always("CreateFile", "%s", path);
    if (err) {
        file_handle = -1;
        temp_file_free(number);
        return err;
    }
    file_number = number;
    // Kept for deleting the file at close and for error messages.
    std::memcpy(file_path, path, sizeof file_path);
    return nullptr;
}

void close_file()
{
    // No-op when closed. The file is deleted before its number is freed, because temp_file_free
    // may remove the subdirectory that held it.
    if (file_handle < 0) return;
    os_scrap_close(file_handle);
    os_file_delete(file_path);
    temp_file_free(file_number);
    file_handle = -1;
    file_number = -1;
    file_path[0] = '\0';
}

}  // namespace

tk_err scrap_init() { return scrap_ensure_spare(); }

tk_err scrap_ensure_spare()
{
    if (spare) return nullptr;
    return tk_heap_alloc(&spare, sizeof(ScrapPiece));
}

tk_err scrap_space_alloc(int64_t bytes, ScrapPiece** out_piece)
{
    // Rounds up to whole grains. Example: 1500 gives (1500 + 1023) / 1024 * 1024 = 2048; zero or
    // negative gives 1024.
    int64_t wanted = bytes <= 0 ? SCRAP_GRAIN : (bytes + SCRAP_GRAIN - 1) / SCRAP_GRAIN * SCRAP_GRAIN;
    int32_t first_class = class_of(wanted);

    // Best fit in the request's own class, then the first fit of each larger class.
    ScrapPiece* found = nullptr;
    for (ScrapPiece* piece = free_heads[first_class]; piece; piece = piece->list_next)
        if (piece->length >= wanted && (!found || piece->length < found->length)) found = piece;
    // Any piece of a larger class is at least 2^(first_class + 1), which exceeds wanted, so the
    // first piece there fits.
    for (int32_t size_class = first_class + 1; !found && size_class < SCRAP_CLASSES; ++size_class)
        for (ScrapPiece* piece = free_heads[size_class]; piece; piece = piece->list_next)
            if (piece->length >= wanted) {
                found = piece;
                break;
            }

    if (found) {
        if (found->length > wanted) {
            ScrapPiece* rest = nullptr;
            // This can fail before any link changes, leaving found still on its list.
            TK_TRY(new_record(&rest));
            // found keeps the lower WANTED bytes; the tail becomes a free piece just after it in
            // file order.
            rest->offset = found->offset + wanted;
            rest->length = found->length - wanted;
            rest->file_previous = found;
            rest->file_next = found->file_next;
            if (found->file_next)
                found->file_next->file_previous = rest;
            else
                last_piece = rest;
            found->file_next = rest;
            list_remove(found);
            found->length = wanted;
            list_add(rest);
        } else {
            list_remove(found);
        }
        *out_piece = found;
        return nullptr;
    }

    ScrapPiece* piece = nullptr;
    TK_TRY(new_record(&piece));
    // Appended at the end of the file: only the bookkeeping grows here, and the write extends the
    // file.
    piece->offset = file_length;
    piece->length = wanted;
    piece->file_previous = last_piece;
    if (last_piece) last_piece->file_next = piece;
    last_piece = piece;
    file_length += wanted;
    *out_piece = piece;
    return nullptr;
}

tk_err scrap_space_free(ScrapPiece* piece)
{
    ScrapPiece* before = piece->file_previous;
    // A free predecessor absorbs PIECE. Its list entry is dropped first, because its length and
    // class are about to change.
    if (before && before->free) {
        list_remove(before);
        absorb_next(before);
        piece = before;
    }

    // Example: with A free, B in use and C free, freeing B merges A, B and C into A, which is
    // listed once in its new class.
    ScrapPiece* after = piece->file_next;
    if (after) {
        if (after->free) {
            list_remove(after);
            absorb_next(piece);
        }
        // The last piece is never free, so the merged piece still has a follower.
        list_add(piece);
        return nullptr;
    }

    // The last piece of the file: the file shrinks.
    file_length -= piece->length;
    last_piece = piece->file_previous;
    if (last_piece) last_piece->file_next = nullptr;
    release_record(piece);
    // No piece left: the file is deleted instead of truncated, and the next write opens a new one.
    if (live_pieces == 0) {
        file_length = 0;
        close_file();
        return nullptr;
    }
    // The bookkeeping has already shrunk, so a failed truncate leaves the file longer than
    // file_length, with no piece lost.
    if (file_handle >= 0 && !os_scrap_truncate(file_handle, file_length))
        return tk_os_last_error_always("SetEndOfFile", "%s", file_path);
    return nullptr;
}

tk_err scrap_write(const void* data, int64_t size, ScrapPiece** out_piece)
{
    if (file_handle < 0) TK_TRY(open_file());
    ScrapPiece* piece = nullptr;
    tk_err err = scrap_space_alloc(size, &piece);
    if (err) {
        // Closes the file opened just above, if no piece was ever placed in it.
        if (live_pieces == 0) close_file();
        return err;
    }
    int64_t written = 0;
    bool call_ok = os_scrap_write_at(file_handle, piece->offset, data, size, &written);
    if (!call_ok || written < size) {
        // Keep the failure's code and the path: giving the space back may close the file.
        int code = call_ok ? 0 : os_last_error();
        char path[sizeof file_path];
        std::memcpy(path, file_path, sizeof path);
        scrap_space_free(piece);
        // A call that succeeded but wrote short has no system code, so it becomes the generic
        // write error.
        if (code) return tk_os_error(code, "WriteFile", "%s", path);
        return tk_make_error(TK_ERR_WRITE);
    }
    *out_piece = piece;
    return nullptr;
}

tk_err scrap_rewrite(const ScrapPiece* piece, const void* data, int64_t size)
{
    // Data longer than the piece is refused, so a rewrite never runs into the following piece.
    if (file_handle < 0 || size > piece->length) return tk_make_error(TK_ERR_WRITE);
    int64_t written = 0;
    if (!os_scrap_write_at(file_handle, piece->offset, data, size, &written))
        return tk_os_last_error_always("WriteFile", "%s", file_path);
    if (written < size) return tk_make_error(TK_ERR_WRITE);
    return nullptr;
}

tk_err scrap_read(const ScrapPiece* piece, void* out_data, int64_t size)
{
    if (file_handle < 0) return tk_make_error(TK_ERR_READ);
    int64_t read = 0;
    if (!os_scrap_read_at(file_handle, piece->offset, out_data, size, &read))
        return tk_os_last_error_always("ReadFile", "%s", file_path);
    // A short read, such as past the end of the file, fails without a system code.
    if (read < size) return tk_make_error(TK_ERR_READ);
    return nullptr;
}

tk_err scrap_free(ScrapPiece* piece) { return scrap_space_free(piece); }

int64_t scrap_length() { return file_length; }

int32_t scrap_live_pieces() { return live_pieces; }

const ScrapPiece* scrap_free_list(int32_t size_class)
{
    if (size_class < 0 || size_class >= SCRAP_CLASSES) return nullptr;
    return free_heads[size_class];
}

bool scrap_file_open() { return file_handle >= 0; }

const char* scrap_file_path() { return file_path; }

void scrap_close()
{
    // Frees every record in file order, free or in use; the spare stays allocated.
    while (last_piece) {
        ScrapPiece* piece = last_piece;
        last_piece = piece->file_previous;
        --live_pieces;
        tk_heap_free(&piece);
    }
    // Every record is gone, so the heads would dangle.
    for (ScrapPiece*& head : free_heads) head = nullptr;
    live_pieces = 0;
    file_length = 0;
    close_file();
}
