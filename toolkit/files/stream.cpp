// The buffered stream over files, the memory source and sink, or its own growing buffer.
#include "toolkit/files/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "toolkit/base/heap.h"
#include "toolkit/files/files.h"
#include "toolkit/files/memfile.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"

namespace {

bool has(const tk_stream* s, uint32_t flag) { return (s->flags & flag) != 0; }
// The first character of the open mode lives in the flags above TK_STREAM_MODE_SHIFT;
// tk_stream_open puts it there.
char mode_of(const tk_stream* s) { return static_cast<char>((s->flags >> TK_STREAM_MODE_SHIFT) & 0xFF); }

// Whether the buffer holds the byte at the position.
bool in_window(const tk_stream* s) { return s->position >= s->start && s->position < s->start + s->valid; }

// Whether a byte written at the position can go into the buffer, extending its window.
bool can_store(const tk_stream* s)
{
    // A write may start inside the window or right at its end, but not past it: with start 100,
    // valid 10 and size 4096, positions 100 to 110 qualify, while 111 would leave a byte in the
    // window that was never read or written.
    return s->position >= s->start && s->position <= s->start + s->valid && s->position < s->start + s->size;
}

// Bad positions are reported as the EINVAL error of the seek call.
tk_err bad_position() { return tk_os_error(EINVAL, "SetFilePointer", "%s", ""); }

// Reads up to LENGTH bytes at POSITION of the file or memory source into OUT.
tk_err read_at(tk_stream* s, int64_t position, char* out, size_t length, size_t* out_count)
{
    *out_count = 0;
    if (has(s, TK_STREAM_MEMORY)) {
        // Only a reading stream has memory to read from; a stream on the sink reads nothing, so it
        // behaves like an empty file.
        if (mode_of(s) == 'r') *out_count = tk_memsrc_read(position, out, length);
        return nullptr;
    }
    TK_TRY(tk_sys_set_file_pointer(s->file, position, 0, nullptr));
    // A file read may return fewer bytes than asked, so reading continues until LENGTH is reached
    // or a read returns 0 at the end.
    while (*out_count < length) {
        size_t count = 0;
        TK_TRY(tk_sys_read_file(s->file, out + *out_count, length - *out_count, &count));
        if (count == 0) break;
        *out_count += count;
    }
    return nullptr;
}

// Writes LENGTH bytes at POSITION of the file or memory sink.
tk_err write_at(tk_stream* s, int64_t position, const char* data, size_t length)
{
    if (has(s, TK_STREAM_MEMORY)) {
        // A stream on the memory source has nowhere to write to.
        if (mode_of(s) == 'r') return tk_make_error(TK_ERR_WRITE);
        // The sink receives the bytes at POSITION, so a seek and a flush write where the stream's
        // position says.
        return tk_memsink_write(position, data, length);
    }
    TK_TRY(tk_sys_set_file_pointer(s->file, position, 0, nullptr));
    return tk_write_all(s->file, data, length);
}

tk_err flush(tk_stream* s)
{
    if (!has(s, TK_STREAM_DIRTY)) return nullptr;
    // The flag is cleared before the write, so a failed write is reported once and is not repeated
    // by a later flush or by close.
    s->flags &= ~TK_STREAM_DIRTY;
    // A memory-only buffer is the data itself, with nothing behind it to write to.
    if (has(s, TK_STREAM_MEMORY_ONLY) || s->valid == 0) return nullptr;
    return write_at(s, s->start, s->buffer, static_cast<size_t>(s->valid));
}

// Flushes, then makes the buffer an empty window at the position.
tk_err restart(tk_stream* s)
{
    TK_TRY(flush(s));
    s->start = s->position;
    s->valid = 0;
    // An empty window at the position is what a write needs, so the stream no longer counts as
    // stale.
    s->flags &= ~TK_STREAM_STALE;
    return nullptr;
}

// Flushes, then fills the buffer from the position.
tk_err refill(tk_stream* s)
{
    TK_TRY(restart(s));
    size_t count = 0;
    tk_err err = read_at(s, s->position, s->buffer, static_cast<size_t>(s->size), &count);
    s->valid = static_cast<int64_t>(count);
    // A read that found nothing keeps the stream stale, so the next access tries to read again.
    if (count == 0) s->flags |= TK_STREAM_STALE;
    return err;
}

// Makes a memory-only buffer hold NEEDED bytes: the larger of its size plus what is missing and
// twice its size. Bytes between the old end and the position read as zeros.
tk_err grow(tk_stream* s, int64_t needed)
{
    if (needed > s->size) {
        // Example: size 4096 and 5000 needed give max(5000, 8192) = 8192; 20000 needed gives
        // 20000.
        int64_t new_size = std::max(s->size + (needed - s->size), s->size * 2);
        TK_TRY(tk_heap_resize(&s->buffer, new_size));
        s->size = new_size;
    }
    // In a memory-only stream START stays 0, so VALID is the data's length and the gap left by a
    // seek past it reads as zeros.
    if (s->position > s->valid) std::memset(s->buffer + s->valid, 0, static_cast<size_t>(s->position - s->valid));
    return nullptr;
}

// Copies COUNT bytes into the buffer at the position and moves on.
void store(tk_stream* s, const char* data, size_t count)
{
    std::memcpy(s->buffer + (s->position - s->start), data, count);
    s->position += static_cast<int64_t>(count);
    // A write inside the window moves its end only when it goes past it.
    s->valid = std::max(s->valid, s->position - s->start);
    s->flags |= TK_STREAM_DIRTY;
    // A full buffer marks the stream stale, so the next transfer starts a new window.
    if (s->position - s->start >= s->size) s->flags |= TK_STREAM_STALE;
}

// Opens STREAM's file for writing afresh: a replacement beside PATH when the file can be replaced,
// else PATH itself.
tk_err open_fresh(tk_stream* s, const char* path, const char* mode)
{
    char expanded[TK_PATH_SIZE];
    // The expanded path decides whether a replacement is possible; the plain open below receives
    // PATH as given.
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    char target[TK_PATH_SIZE];
    if (!os_file_replaceable(expanded, target, sizeof target)) return tk_file_open(path, mode, &s->file);
    char temp[TK_PATH_SIZE];
    if (!os_file_create_beside(target, temp, sizeof temp, &s->file)) return tk_os_last_error_always("CreateFile", "%s", expanded);
    size_t temp_length = std::strlen(temp);
    size_t target_length = std::strlen(target);
    // The block holds the temporary name, a NUL, the target name and a NUL: "a.tmp" and "a" need 5
    // + 1 + 1 + 1 = 8 bytes.
    tk_err err = tk_heap_alloc(&s->replacement, static_cast<int64_t>(temp_length + target_length + 2));
    if (err) {
        // On failure the new file is closed and deleted, and the stream is left without a file.
        os_file_close(s->file);
        os_file_delete(temp);
        s->file = OS_NO_FILE;
        return err;
    }
    std::memcpy(s->replacement, temp, temp_length + 1);
    std::memcpy(s->replacement + temp_length + 1, target, target_length + 1);
    return nullptr;
}

// Puts a finished replacement in place, or deletes it when anything failed.
tk_err finish_replacement(tk_stream* s, bool failed)
{
    const char* temp = s->replacement;
    // The target name starts right after the temporary name's NUL, in the layout open_fresh built.
    const char* target = temp + std::strlen(temp) + 1;
    tk_err err = nullptr;
    if (!failed && !os_file_replace(temp, target)) err = tk_os_last_error_always("MoveFileEx", "%s", target);
    // A temporary that could not take the target's place is deleted too, so the old file stays as
    // it was.
    if (failed || err) os_file_delete(temp);
    tk_heap_free(&s->replacement);
    return err;
}

}  // namespace

tk_err tk_stream_open(const char* path, const char* mode, int64_t buffer_size, tk_stream* stream)
{
    *stream = tk_stream{};
    stream->file = OS_NO_FILE;
    if (!mode || !*mode) mode = "r";
    // When the allocation fails the size is halved and tried again; from 4096 the smallest size
    // tried is 256, because the loop gives up once the halved size reaches 128.
    int64_t size = buffer_size > 0 ? buffer_size : 4096;
    for (;;) {
        tk_err err = tk_heap_alloc(&stream->buffer, size);
        if (!err) break;
        size /= 2;
        if (size <= 128) return err;
    }
    stream->size = size;
    // Starting stale makes the first read fill the buffer from the file.
    stream->flags = TK_STREAM_STALE | static_cast<uint32_t>(static_cast<unsigned char>(mode[0])) << TK_STREAM_MODE_SHIFT;
    bool reading = mode[0] == 'r';
    // Which memory applies depends only on the mode: while a source is set, every reading stream
    // uses it, and while a sink is set, every other stream does, whatever PATH is.
    if ((reading && tk_memsrc_active()) || (!reading && tk_memsink_active())) {
        stream->flags |= TK_STREAM_MEMORY;
    } else if (path) {
        // Every mode other than "r" and "u" writes a fresh file, through a replacement where
        // possible; "u" opens the existing file.
        bool fresh = mode[0] != 'r' && mode[0] != 'u';
        tk_err err = fresh ? open_fresh(stream, path, mode) : tk_file_open(path, mode, &stream->file);
        if (err) {
            tk_heap_free(&stream->buffer);
            *stream = tk_stream{};
            stream->file = OS_NO_FILE;
            return err;
        }
    } else {
        // With neither memory nor a path, the stream's own buffer is the whole data and grows as
        // it is written.
        stream->flags |= TK_STREAM_MEMORY_ONLY;
    }
    return nullptr;
}

tk_err tk_stream_close(tk_stream* stream, tk_err err)
{
    // The caller's error survives the failures that flushing and closing may add.
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    // The flush comes first, so its bytes reach the file or sink before the close or the
    // hand-over.
    tk_err close_err = flush(stream);
    if (has(stream, TK_STREAM_MEMORY)) {
        // A source is rewound so the next reading stream starts at its beginning; a sink hands its
        // block and length to its destination.
        if (mode_of(stream) == 'r')
            tk_memsrc_rewind();
        else
            tk_memsink_finish();
    } else if (stream->file != OS_NO_FILE) {
        // A replacement reaches the disk before it takes the old file's place.
        if (stream->replacement && !err && !close_err && !os_file_sync(stream->file))
            close_err = tk_os_last_error_always("FlushFileBuffers", nullptr);
        tk_err file_err = tk_sys_close_handle(stream->file);
        // Each later step keeps the first failure, but all of them still run.
        if (!close_err) close_err = file_err;
        if (stream->replacement) {
            // A failure anywhere, the caller's included, throws the replacement away and leaves
            // the old file untouched.
            tk_err replace_err = finish_replacement(stream, err || close_err);
            if (!close_err) close_err = replace_err;
        }
    }
    tk_heap_free(&stream->buffer);
    *stream = tk_stream{};
    stream->file = OS_NO_FILE;
    // The caller's error comes first, then the first failure of flushing, syncing, closing or
    // replacing.
    return err ? err : close_err;
}

tk_err tk_stream_peek(tk_stream* stream, int* out_byte)
{
    *out_byte = -1;
    if (has(stream, TK_STREAM_MEMORY_ONLY)) {
        // Bytes come straight from the buffer, because START is 0 there; at or past the end the
        // result stays -1.
        if (stream->position < stream->valid) *out_byte = static_cast<unsigned char>(stream->buffer[stream->position]);
        return nullptr;
    }
    if (!in_window(stream)) {
        TK_TRY(refill(stream));
        // A position still outside the window after a refill is past the end of the data.
        if (!in_window(stream)) return nullptr;
    }
    *out_byte = static_cast<unsigned char>(stream->buffer[stream->position - stream->start]);
    return nullptr;
}

tk_err tk_stream_getc(tk_stream* stream, int* out_byte)
{
    TK_TRY(tk_stream_peek(stream, out_byte));
    if (*out_byte < 0) return nullptr;
    ++stream->position;
    // Leaving the window marks the stream stale, so the next byte causes a refill.
    if (!has(stream, TK_STREAM_MEMORY_ONLY) && stream->position >= stream->start + stream->valid)
        stream->flags |= TK_STREAM_STALE;
    return nullptr;
}

tk_err tk_stream_putc(tk_stream* stream, int byte)
{
    char c = static_cast<char>(byte);
    // The common case, a byte that fits the buffer's window, without the block machinery.
    if (!has(stream, TK_STREAM_MEMORY_ONLY) && can_store(stream)) {
        store(stream, &c, 1);
        return nullptr;
    }
    // Anything else goes through the block write, which flushes, restarts or grows as needed.
    return tk_stream_write_all(stream, &c, 1);
}

tk_err tk_stream_read(tk_stream* stream, void* address, size_t length, size_t* out_count)
{
    char* out = static_cast<char*>(address);
    size_t done = 0;
    *out_count = 0;
    if (length == 0) return nullptr;
    if (has(stream, TK_STREAM_MEMORY_ONLY)) {
        if (stream->position < stream->valid) {
            // Only the bytes between the position and the data's end are read; a short count means
            // the end.
            done = std::min(length, static_cast<size_t>(stream->valid - stream->position));
            std::memcpy(out, stream->buffer + stream->position, done);
            stream->position += static_cast<int64_t>(done);
        }
        *out_count = done;
        return nullptr;
    }
    // First what the buffer holds at the position.
    if (in_window(stream)) {
        done = std::min(length, static_cast<size_t>(stream->start + stream->valid - stream->position));
        std::memcpy(out, stream->buffer + (stream->position - stream->start), done);
        stream->position += static_cast<int64_t>(done);
    }
    size_t rest = length - done;
    // Then whole buffers straight into the caller's memory.
    size_t buffer_size = static_cast<size_t>(stream->size);
    // Example: with a 4096-byte buffer and 10000 bytes wanted, 8192 bytes go straight to OUT and
    // the last 1808 come through a refill.
    if (rest >= buffer_size) {
        // A flush first, so dirty bytes are on the file before it is read past the buffer.
        TK_TRY(flush(stream));
        size_t chunk = rest - rest % buffer_size;
        size_t count = 0;
        tk_err err = read_at(stream, stream->position, out + done, chunk, &count);
        stream->position += static_cast<int64_t>(count);
        done += count;
        // The buffer no longer matches the new position, so the next access refills it.
        stream->flags |= TK_STREAM_STALE;
        *out_count = done;
        TK_TRY(err);
        // A short direct read means the data ended, and the count already tells the caller.
        if (count < chunk) return nullptr;  // the end of the data
        rest -= chunk;
    }
    // The rest through a refill.
    if (rest > 0) {
        tk_err err = refill(stream);
        size_t count = std::min(rest, static_cast<size_t>(stream->valid));
        std::memcpy(out + done, stream->buffer, count);
        stream->position += static_cast<int64_t>(count);
        done += count;
        if (stream->position >= stream->start + stream->valid) stream->flags |= TK_STREAM_STALE;
        *out_count = done;
        // The refill's error is returned after whatever bytes it produced have been copied and
        // counted.
        return err;
    }
    *out_count = done;
    return nullptr;
}

tk_err tk_stream_read_all(tk_stream* stream, void* address, size_t length)
{
    size_t count = 0;
    TK_TRY(tk_stream_read(stream, address, length, &count));
    // A short read becomes a read error, so a caller never works with partly filled values.
    return count < length ? tk_make_error(TK_ERR_READ) : nullptr;
}

tk_err tk_stream_write(tk_stream* stream, const void* address, size_t length, size_t* out_count)
{
    const char* data = static_cast<const char*>(address);
    *out_count = 0;
    if (length == 0) return nullptr;
    if (has(stream, TK_STREAM_MEMORY_ONLY)) {
        // The end of the write must stay representable as a position.
        if (stream->position > INT64_MAX - static_cast<int64_t>(length)) return bad_position();
        TK_TRY(grow(stream, stream->position + static_cast<int64_t>(length)));
        store(stream, data, length);
        *out_count = length;
        return nullptr;
    }
    size_t done = 0;
    size_t buffer_size = static_cast<size_t>(stream->size);
    while (done < length) {
        size_t rest = length - done;
        // With the position inside or right at the end of the window, the bytes go into the
        // buffer's free room up to its size.
        if (can_store(stream)) {
            // Into the buffer's free room.
            size_t room = static_cast<size_t>(stream->start + stream->size - stream->position);
            size_t count = std::min(rest, room);
            store(stream, data + done, count);
            done += count;
        } else if (rest >= buffer_size) {
            // Whole buffers straight from the caller's memory.
            TK_TRY(restart(stream));
            size_t chunk = rest - rest % buffer_size;
            TK_TRY(write_at(stream, stream->position, data + done, chunk));
            stream->position += static_cast<int64_t>(chunk);
            // After the direct write the buffer is an empty window at the new position, since
            // restart left VALID at 0.
            stream->start = stream->position;
            done += chunk;
        } else {
            // A full buffer, or a position outside the window: the flush and an empty window at
            // the position make the next pass store the bytes.
            TK_TRY(restart(stream));
        }
        *out_count = done;
    }
    return nullptr;
}

tk_err tk_stream_write_all(tk_stream* stream, const void* address, size_t length)
{
    size_t count = 0;
    TK_TRY(tk_stream_write(stream, address, length, &count));
    return count < length ? tk_make_error(TK_ERR_WRITE) : nullptr;
}

tk_err tk_stream_read_word(tk_stream* stream, uint32_t* out_value)
{
    unsigned char bytes[4];
    TK_TRY(tk_stream_read_all(stream, bytes, sizeof bytes));
    *out_value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return nullptr;
}

tk_err tk_stream_write_word(tk_stream* stream, uint32_t value)
{
    // The same byte order as tk_stream_read_word.
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return tk_stream_write_all(stream, bytes, sizeof bytes);
}

tk_err tk_stream_read_half(tk_stream* stream, uint32_t* out_value)
{
    *out_value = 0;
    unsigned char bytes[2];
    TK_TRY(tk_stream_read_all(stream, bytes, sizeof bytes));
    *out_value = bytes[0] | static_cast<uint32_t>(bytes[1]) << 8;
    return nullptr;
}

tk_err tk_stream_write_half(tk_stream* stream, uint32_t value)
{
    unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return tk_stream_write_all(stream, bytes, sizeof bytes);
}

tk_err tk_stream_seek(tk_stream* stream, int64_t position)
{
    // A seek moves only the position: nothing is flushed here, and a position outside the window
    // makes the next access flush and start a new window.
    if (position < 0) return bad_position();
    stream->position = position;
    if (in_window(stream))
        stream->flags &= ~TK_STREAM_STALE;
    else
        stream->flags |= TK_STREAM_STALE;
    return nullptr;
}

tk_err tk_stream_seek_by(tk_stream* stream, int64_t offset)
{
    // Both the overflow of a forward move and a result before the start are rejected.
    if ((offset > 0 && stream->position > INT64_MAX - offset) || stream->position + offset < 0) return bad_position();
    return tk_stream_seek(stream, stream->position + offset);
}

tk_err tk_stream_tell(tk_stream* stream, int64_t* out_position)
{
    *out_position = stream->position;
    return nullptr;
}

tk_err tk_stream_length(tk_stream* stream, int64_t* out_length)
{
    int64_t length = 0;
    if (has(stream, TK_STREAM_MEMORY_ONLY)) {
        length = stream->valid;
    } else if (has(stream, TK_STREAM_MEMORY)) {
        // A sink reports 0 here; its written bytes count only through the dirty buffer below.
        length = mode_of(stream) == 'r' ? static_cast<int64_t>(tk_memsrc_length()) : 0;
    } else {
        // Every transfer places the file pointer itself, so moving it to the end here is harmless.
        TK_TRY(tk_sys_set_file_pointer(stream->file, 0, 2, &length));
    }
    // Bytes still in a dirty buffer may extend past the end the file or memory reports.
    if (has(stream, TK_STREAM_DIRTY)) length = std::max(length, stream->start + stream->valid);
    *out_length = length;
    return nullptr;
}
