// The memory source and sink of the buffered stream.
#include "toolkit/files/memfile.h"

#include <cstring>

#include "toolkit/base/heap.h"

namespace {

// The memory source: a view of bytes that the caller owns. It counts as active while start is not
// null.
struct {
    const char* name = nullptr;
    const char* start = nullptr;
    const char* current = nullptr;
    const char* end = nullptr;
} source;

// The memory sink: bytes written go into its own heap block, and tk_memsink_finish hands that
// block and its length to the two destinations.
struct {
    const char* name = nullptr;
    char* block = nullptr;  // heap block
    size_t length = 0;      // bytes written since the last finish
    char** destination_block = nullptr;
    size_t* destination_size = nullptr;
} sink;

// The sink's block sizes are rounded up to multiples of this: needing 5000 bytes gives 8192.
constexpr int64_t sink_step = 4096;

// Both names must be present and equal; a null name never matches.
bool same_name(const char* name, const char* path) { return name && path && std::strcmp(name, path) == 0; }

}  // namespace

void tk_memsrc_set(const char* name, const void* address, size_t length)
{
    // No bytes are still a source: its stream reads nothing, rather than a file of that name.
    static const char nothing = 0;
    source.name = name;
    // A null address points the view at a static byte, so the source is active but empty, and
    // LENGTH is ignored.
    source.start = address ? static_cast<const char*>(address) : &nothing;
    source.current = source.start;
    source.end = address ? source.start + length : source.start;
}

void tk_memsrc_clear() { source = {}; }

bool tk_memsrc_active() { return source.start != nullptr; }

bool tk_memsrc_serves(const char* path) { return source.start && same_name(source.name, path); }

size_t tk_memsrc_length() { return source.start ? static_cast<size_t>(source.end - source.start) : 0; }

size_t tk_memsrc_read(int64_t position, void* out, size_t length)
{
    if (!source.start || position < 0) return 0;
    size_t available = static_cast<size_t>(source.end - source.start);
    // Reads are bounded by the view, not by current. Worked: 10 bytes, position 8 and length 5
    // give 2 bytes; position 10 gives 0.
    if (static_cast<uint64_t>(position) >= available) return 0;
    size_t count = available - static_cast<size_t>(position);
    if (count > length) count = length;
    std::memcpy(out, source.start + position, count);
    // current records where the last read ended; reads themselves use POSITION.
    source.current = source.start + position + count;
    return count;
}

void tk_memsrc_rewind() { source.current = source.start; }

// An earlier block is not freed here; length restarts at 0, so later writes reuse that block.
void tk_memsink_set(const char* name, char** block, size_t* size)
{
    sink.name = name;
    sink.destination_block = block;
    sink.destination_size = size;
    sink.length = 0;
}

void tk_memsink_free()
{
    tk_heap_free(&sink.block);
    // The destinations may hold the block handed over by tk_memsink_finish, so they are cleared as
    // well as the block being freed.
    if (sink.destination_block) *sink.destination_block = nullptr;
    if (sink.destination_size) *sink.destination_size = 0;
    sink.destination_block = nullptr;
    sink.destination_size = nullptr;
    sink.length = 0;
    sink.name = nullptr;
}

bool tk_memsink_active() { return sink.destination_block != nullptr; }

bool tk_memsink_serves(const char* path) { return sink.destination_block && same_name(sink.name, path); }

tk_err tk_memsink_write(int64_t position, const void* data, size_t length)
{
    // Negative positions are refused; an empty write changes nothing.
    if (position < 0) return tk_make_error(TK_ERR_WRITE);
    if (length == 0) return nullptr;
    int64_t needed = position + static_cast<int64_t>(length);
    int64_t size = sink.block ? tk_heap_size(&sink.block) : 0;
    if (needed > size) {
        // Growth only: the block is never shrunk, and a failed resize leaves the sink as it was.
        int64_t new_size = (needed + sink_step - 1) / sink_step * sink_step;
        TK_TRY(sink.block ? tk_heap_resize(&sink.block, new_size) : tk_heap_alloc(&sink.block, new_size));
    }
    // Bytes skipped over by a seek past the end read as zeros.
    if (static_cast<size_t>(position) > sink.length)
        std::memset(sink.block + sink.length, 0, static_cast<size_t>(position) - sink.length);
    std::memcpy(sink.block + position, data, length);
    // length is the highest byte written, so writing back inside the data does not shorten it.
    if (static_cast<size_t>(needed) > sink.length) sink.length = static_cast<size_t>(needed);
    return nullptr;
}

void tk_memsink_finish()
{
    // The sink keeps its block after handing it over, and length restarts at 0, so the next write
    // at position 0 overwrites the start of the same block.
    if (sink.destination_block) *sink.destination_block = sink.block;
    if (sink.destination_size) *sink.destination_size = sink.length;
    sink.length = 0;
}
