// Shared ground for the format tests: a fresh memory manager with the format errors registered,
// streams over files, images turned into RGBA pixels, and reference decodes by other programs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "tests/app/image/image_fixture.h"
#include "toolkit/files/stream.h"

namespace qx_test {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// A decoded picture: width x height RGBA pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class FormatTest : public ImageTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A stream opened on a file for reading (or writing), closed when it goes out of scope.
class Stream {
public:
    Stream(const std::string& path, const char* mode = "r");
    ~Stream();
    tk_stream* get() { return &stream_; }
    tk_err open_error() const { return open_error_; }
    int64_t length();
    // Closes now, returning the close's error.
    tk_err close(tk_err err = nullptr);

private:
    tk_stream stream_{};
    tk_err open_error_;
    bool open_;
};

// Runs READ(stream, length, info) on a stream opened on PATH, giving it INFO or a text of its own
// to fill; the open's error when PATH cannot be opened.
template <class Read>
tk_err decode_file(const std::string& path, InfoText* info, Read read)
{
    Stream stream(path);
    if (stream.open_error()) return stream.open_error();
    InfoText ignored;
    return read(stream.get(), stream.length(), info ? info : &ignored);
}

// Owns a frame state for the length of a test scope.
struct StateOwner {
    FrameState* state = nullptr;
    ~StateOwner() { state_destroy(&state); }
    FrameState** out() { return &state; }
};

// The colours of a frame state: palette lookups, 16-bit components widened by bit replication,
// CMYK taken as it comes; alpha from the mask (1-bit: 0 or 255; 8-bit as stored), else 255.
Picture picture_of(FrameState* state);
// The palette indexes of a frame state of 8 bits or less.
std::vector<int> indexes_of(Image* image);

// Reads a PNG as RGBA; false when it cannot be read.
bool png_read(const std::string& path, Picture* out);
// Writes PICTURE as an RGB PNG, or WIDTH x HEIGHT palette INDEXES with PALETTE (0xRRGGBB) as an
// indexed PNG; false on failure.
bool png_write_rgb(const std::string& path, const Picture& picture);
bool png_write_indexed(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indexes);

// Decodes PATH with ImageMagick (to 8-bit RGB, alpha ignored); false when ImageMagick is missing
// or fails.
bool imagemagick_read(const std::string& path, Picture* out);
bool imagemagick_available();
// Decodes PATH with ImageMagick to 8-bit RGBA (alpha 255 where the file has none); false on failure.
bool imagemagick_read_rgba(const std::string& path, Picture* out);

// Runs COMMAND through the shell; returns its exit status and collects its standard output.
int run_command(const std::string& command, std::string* out_stdout = nullptr);

// Makes error numbers easy to compare: 0 for success.
inline int error_number(tk_err err) { return err ? err->number : 0; }
inline std::string error_text(tk_err err) { return err ? err->text : ""; }

}  // namespace qx_test
