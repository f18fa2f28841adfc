// Assembling a page from what a scanner sends: any number of bytes per read, lines padded beyond
// their pixels, a length not known in advance, colour in one frame or in three (in any order),
// 1, 8 and 16 bits per sample; the page comes out as the program takes it (1-bit, 8-bit grey,
// 8-bit RGB; 16-bit samples keep their high byte).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sane/core/scan_types.h"

// One frame's parameters, as the scanner gives them when the frame starts.
enum class ScanFrameFormat { Grey, Rgb, Red, Green, Blue, Other };
struct ScanFrameParams {
    ScanFrameFormat format = ScanFrameFormat::Grey;
    bool last_frame = true;
    int32_t bytes_per_line = 0;
    int32_t pixels_per_line = 0;
    int32_t lines = 0;  // -1 when not known until the frame ends
    int32_t depth = 8;
};

class ScanAssembler {
public:
    // A new frame begins. False (with *ERROR set) when it cannot be taken: a format or depth the
    // program cannot hold, lines shorter than their pixels, sizes beyond any scanner, or a frame
    // that does not fit the frames before it.
    bool begin_frame(const ScanFrameParams& params, std::string* error);
    // Bytes as read, in any amounts. False when the page would grow beyond what can be held.
    bool add(const uint8_t* bytes, size_t count, std::string* error);
    // The frame has ended.
    void end_frame();
    // Whether the page is complete (its last frame ended, every colour received).
    bool complete() const;
    // The page (once complete), with its resolution. False when it holds no line, or its colour
    // frames are missing one.
    bool take_page(double x_dpi, double y_dpi, ScanPage* out, std::string* error);
    // Bytes expected in all (0 when not known) and bytes received, for progress.
    uint64_t expected_bytes() const { return expected_; }
    uint64_t received_bytes() const { return received_; }
    // Lines of the current frame so far.
    int32_t lines_received() const { return lines_in_frame_; }

    // The most bytes a page may take.
    static constexpr uint64_t max_page_bytes = uint64_t{1} << 31;

private:
    void put_line(const uint8_t* line);

    ScanFrameParams params_{};
    bool in_frame_ = false;
    bool started_ = false;
    bool last_ended_ = false;
    ScanPageKind kind_ = ScanPageKind::Grey;
    int32_t width_ = 0;
    uint32_t row_bytes_ = 0;
    int channels_seen_ = 0;      // bits 0-2: red, green, blue frames received
    bool separate_ = false;      // colour in separate frames
    std::vector<uint8_t> partial_;
    std::vector<uint8_t> rows_;
    int32_t rows_allocated_ = 0;  // rows with room in rows_
    int32_t lines_in_frame_ = 0;
    int32_t min_lines_ = -1;     // fewest lines of the colour frames
    uint64_t expected_ = 0;
    uint64_t received_ = 0;
};
