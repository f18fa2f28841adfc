// JPEG files: libjpeg's error manager, source and destination on the program's streams.
#include "app/formats/jpeg_io.h"

#include <jerror.h>

#include <cstring>

namespace {

// libjpeg's error_exit must not return: the message goes into the error and control jumps to
// errors->jump, which setjmp must have set before any libjpeg call that can fail. The cast needs
// manager to sit at the start of JpegErrors.
[[noreturn]] void fail(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    errors->error = tk_make_error_text(0, "%s", text);
    std::longjmp(errors->jump, 1);
}

// Warnings that mean the picture data is damaged: a picture decoded past them is partly made up.
bool damage_warning(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_JPEG_EOF:
        return true;
    default:
        return false;
    }
}

void on_message(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    // Only warnings (level below 0) that signal damage, and only when reading, become errors;
    // trace messages and other warnings pass silently.
    if (level < 0 && errors->reading && damage_warning(cinfo->err->msg_code)) fail(cinfo);
}

// Empty, so libjpeg prints nothing.
void on_output(j_common_ptr) {}

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t count = 0;
    tk_err err = tk_stream_read(source->stream, source->buffer, sizeof source->buffer, &count);
    if (err) {
        // The stream's own error is kept in source->error alongside libjpeg's message.
        source->error = err;
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    // An empty read is end of file; the error stops a cut-off file instead of decoding it further.
    if (count == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

// With 100 bytes buffered and a skip of 300, the buffer is emptied and the stream seeks on by 200.
void source_skip(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    size_t wanted = static_cast<size_t>(count);
    if (wanted <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += wanted;
        source->manager.bytes_in_buffer -= wanted;
        return;
    }
    // Beyond the buffer the stream moves on; a skip past the end shows at the next fill.
    wanted -= source->manager.bytes_in_buffer;
    source->manager.bytes_in_buffer = 0;
    tk_err err = tk_stream_seek_by(source->stream, static_cast<int64_t>(wanted));
    if (err) {
        source->error = err;
        ERREXIT(cinfo, JERR_FILE_READ);
    }
}

void source_term(j_decompress_ptr) {}

void destination_init(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = sizeof destination->buffer;
}

void destination_write(j_compress_ptr cinfo, size_t length)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    tk_err err = tk_stream_write_all(destination->stream, destination->buffer, length);
    if (err) {
        destination->error = err;
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

// Called by libjpeg when the buffer is full, so the whole buffer is written before it is reset.
boolean destination_empty(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination_write(cinfo, sizeof destination->buffer);
    destination_init(cinfo);
    return TRUE;
}

// Writes only the filled part: a 4096-byte buffer with 1000 free writes 3096 bytes.
void destination_term(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination_write(cinfo, sizeof destination->buffer - destination->manager.free_in_buffer);
}

}  // namespace

jpeg_error_mgr* jpeg_io_errors(JpegErrors* errors, bool reading)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
    // The standard manager is kept for message formatting; only exit, emit and output are
    // replaced.
    manager->error_exit = fail;
    manager->emit_message = on_message;
    manager->output_message = on_output;
    errors->error = nullptr;
    // Damage warnings stop only reads; writes ignore them.
    errors->reading = reading;
    return manager;
}

void jpeg_io_source(j_decompress_ptr cinfo, JpegSource* source, tk_stream* stream)
{
    source->stream = stream;
    source->error = nullptr;
    source->manager.next_input_byte = nullptr;
    // An empty buffer makes libjpeg call source_fill before the first byte.
    source->manager.bytes_in_buffer = 0;
    source->manager.init_source = source_init;
    source->manager.fill_input_buffer = source_fill;
    source->manager.skip_input_data = source_skip;
    // libjpeg's own restart resync is used.
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = source_term;
    cinfo->src = &source->manager;
}

void jpeg_io_destination(j_compress_ptr cinfo, JpegDestination* destination, tk_stream* stream)
{
    destination->stream = stream;
    destination->error = nullptr;
    // next_output_byte and free_in_buffer are set by destination_init when libjpeg starts
    // compressing.
    destination->manager.init_destination = destination_init;
    destination->manager.empty_output_buffer = destination_empty;
    destination->manager.term_destination = destination_term;
    cinfo->dest = &destination->manager;
}
