// Page assembly from the scanner's frames and reads.
#include "platform/sane/core/scan_frame.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Caps on the sizes a frame may announce. begin_frame refuses anything beyond them, which keeps
// the line and page arithmetic below within range.
constexpr int32_t max_pixels_per_line = 1 << 20;
constexpr int32_t max_bytes_per_line = 1 << 26;
constexpr int32_t max_lines = 1 << 20;

// Gives a single-colour frame's sample position in an RGB pixel (0 red, 1 green, 2 blue), or -1
// for Grey and Rgb frames, which fill whole rows themselves.
int channel_of(ScanFrameFormat format)
{
    switch (format) {
    case ScanFrameFormat::Red: return 0;
    case ScanFrameFormat::Green: return 1;
    case ScanFrameFormat::Blue: return 2;
    default: return -1;
    }
}

// Cuts a 16-bit sample to 8 bits by keeping its high byte; memcpy reads the two bytes whatever
// their alignment. A sample of 0x1234 gives 0x12.
uint8_t high_byte(const uint8_t* sample)
{
    uint16_t value;
    std::memcpy(&value, sample, sizeof value);  // samples come in the machine's byte order
    return static_cast<uint8_t>(value >> 8);
}

// Bits count from the most significant bit of each byte: bit 10 is byte 1 shifted right by 5.
bool bit_at(const uint8_t* line, int64_t bit) { return (line[bit / 8] >> (7 - bit % 8)) & 1; }

}  // namespace

bool ScanAssembler::begin_frame(const ScanFrameParams& params, std::string* error)
{
    const int samples = params.format == ScanFrameFormat::Rgb ? 3 : 1;
    if (params.format == ScanFrameFormat::Other) {
        *error = "The scanner sends its image in a form this program cannot read.";
        return false;
    }
    if (params.depth != 1 && params.depth != 8 && params.depth != 16) {
        *error = "The scanner sends " + std::to_string(params.depth) + " bits per sample, which this program cannot read.";
        return false;
    }
    // The bytes the pixels need, rounded up: 100 pixels of 1-bit RGB need (300 + 7) / 8 = 38. A
    // longer bytes_per_line is padding, but a shorter one cannot hold the line.
    const int64_t needed = (static_cast<int64_t>(params.pixels_per_line) * samples * params.depth + 7) / 8;
    // lines must be -1 (not known) or from 1 to max_lines; 0 and other negatives are refused.
    if (params.pixels_per_line < 1 || params.pixels_per_line > max_pixels_per_line || params.bytes_per_line < needed ||
        params.bytes_per_line > max_bytes_per_line || params.lines < -1 || params.lines == 0 || params.lines > max_lines) {
        *error = "The scanner described its image in a way that cannot be right.";
        return false;
    }
    const int channel = channel_of(params.format);
    // The first frame fixes the page's kind, width and row size. Any later frame must be another
    // single-colour frame of the same width, with a colour not yet received.
    if (!started_) {
        started_ = true;
        separate_ = channel >= 0;
        width_ = params.pixels_per_line;
        if (params.format == ScanFrameFormat::Grey && params.depth == 1) {
            kind_ = ScanPageKind::BlackWhite;
            // Eight pixels to a byte, rounded up: a width of 10 gives 2 bytes per row.
            row_bytes_ = static_cast<uint32_t>((width_ + 7) / 8);
        } else if (params.format == ScanFrameFormat::Grey) {
            kind_ = ScanPageKind::Grey;
            row_bytes_ = static_cast<uint32_t>(width_);
        } else {
            kind_ = ScanPageKind::Colour;
            // Single-colour frames also build 8-bit RGB rows, each frame filling one sample of
            // every pixel.
            row_bytes_ = static_cast<uint32_t>(width_) * 3;
        }
    } else if (!separate_ || channel < 0 || params.pixels_per_line != width_ || (channels_seen_ & (1 << channel))) {
        *error = "The scanner's colour frames do not fit together.";
        return false;
    }
    params_ = params;
    in_frame_ = true;
    lines_in_frame_ = 0;
    partial_.clear();
    // The progress total includes the bytes already received. For a first red frame of 100 lines
    // of 300 bytes, it is 0 + 30000 × 3 = 90000; when green then begins after 30000 bytes, it is
    // 30000 + 30000 × 2, the same total.
    if (params.lines > 0) {
        uint64_t frame_bytes = static_cast<uint64_t>(params.lines) * static_cast<uint64_t>(params.bytes_per_line);
        // Colour in separate frames: three frames of this size make the page.
        expected_ = received_ + frame_bytes * (separate_ ? static_cast<uint64_t>(3 - __builtin_popcount(channels_seen_)) : 1);
    } else {
        // With the length unknown the total stays 0, which progress reads as not known.
        expected_ = 0;
    }
    return true;
}

// Writes one complete line from partial_ into row lines_in_frame_ of rows_; add has made room for
// that row before calling.
void ScanAssembler::put_line(const uint8_t* line)
{
    const int32_t y = lines_in_frame_;
    uint8_t* out = rows_.data() + static_cast<size_t>(y) * row_bytes_;
    const int32_t w = width_;
    const int depth = params_.depth;
    const int channel = channel_of(params_.format);
    // A single-colour frame writes only its own sample, so the other two keep what earlier frames
    // wrote, or the zeros from resizing.
    if (channel >= 0) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t value = depth == 8 ? line[x] : depth == 16 ? high_byte(line + 2 * x) : (bit_at(line, x) ? 255 : 0);
            out[3 * x + channel] = value;
        }
        return;
    }
    switch (kind_) {
    case ScanPageKind::BlackWhite: {
        std::memcpy(out, line, row_bytes_);
        // Clears the padding bits after the last pixel: a width of 10 in 2 bytes leaves 6 spare
        // bits, kept off by the mask 0xC0.
        int spare = static_cast<int>(row_bytes_ * 8 - static_cast<uint32_t>(w));
        if (spare > 0) out[row_bytes_ - 1] &= static_cast<uint8_t>(0xFF << spare);
        break;
    }
    case ScanPageKind::Grey:
        if (depth == 8)
            std::memcpy(out, line, row_bytes_);
        else
            for (int32_t x = 0; x < w; ++x) out[x] = high_byte(line + 2 * x);
        break;
    case ScanPageKind::Colour:
        if (depth == 8)
            std::memcpy(out, line, row_bytes_);
        else if (depth == 16)
            for (int32_t i = 0; i < 3 * w; ++i) out[i] = high_byte(line + 2 * i);
        else if (params_.bytes_per_line >= 3 * ((w + 7) / 8))
            // One bit per sample, a byte of red, one of green, one of blue for each eight pixels.
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) out[3 * x + c] = bit_at(line + 3 * (x / 8) + c, x % 8) ? 255 : 0;
        else
            // One bit per sample, red, green and blue bits one after another.
            for (int32_t i = 0; i < 3 * w; ++i) out[i] = bit_at(line, i) ? 255 : 0;
        break;
    }
}

// Collects bytes in partial_ until a whole line (padding included) is in, so a line split across
// reads is finished by the next call. Bytes arriving outside a frame are ignored and not counted.
bool ScanAssembler::add(const uint8_t* bytes, size_t count, std::string* error)
{
    if (!in_frame_) return true;
    received_ += count;
    const size_t line_bytes = static_cast<size_t>(params_.bytes_per_line);
    while (count > 0) {
        // Lines beyond the announced length are dropped.
        if (params_.lines > 0 && lines_in_frame_ >= params_.lines) return true;
        // With 300 bytes per line and 250 held, a read of 120 bytes takes 50 to finish the line,
        // and the other 70 start the next.
        size_t take = std::min(count, line_bytes - partial_.size());
        partial_.insert(partial_.end(), bytes, bytes + take);
        bytes += take;
        count -= take;
        if (partial_.size() < line_bytes) break;
        // rows_ is shared by the colour frames, which all start again at row 0. A frame of unknown
        // length grows it to 64, 96, 144 rows and so on, and resizing keeps the rows already
        // written.
        if (lines_in_frame_ >= rows_allocated_) {
            // Room for the next rows: the announced length at once, else growing by half.
            int64_t want = params_.lines > 0 ? params_.lines : std::max<int64_t>(64, rows_allocated_ + rows_allocated_ / 2);
            // Checked in 64 bits before allocating, so a huge request fails with a message instead
            // of wrapping.
            if (static_cast<uint64_t>(want) * row_bytes_ > max_page_bytes || want > max_lines) {
                *error = "The scanned image is too large to be held.";
                return false;
            }
            try {
                rows_.resize(static_cast<size_t>(want) * row_bytes_, 0);
            } catch (const std::bad_alloc&) {
                *error = "There is not enough memory for the scanned image.";
                return false;
            }
            rows_allocated_ = static_cast<int32_t>(want);
        }
        put_line(partial_.data());
        ++lines_in_frame_;
        partial_.clear();
    }
    return true;
}

void ScanAssembler::end_frame()
{
    if (!in_frame_) return;
    in_frame_ = false;
    int channel = channel_of(params_.format);
    if (channel >= 0) channels_seen_ |= 1 << channel;
    // The page height is the shortest frame: red 100 lines, green 98 and blue 100 give 98, so no
    // row lacks a colour.
    min_lines_ = min_lines_ < 0 ? lines_in_frame_ : std::min(min_lines_, lines_in_frame_);
    if (params_.last_frame) last_ended_ = true;
}

// 7 means all three colour bits, red, green and blue, are set.
bool ScanAssembler::complete() const { return last_ended_ && (!separate_ || channels_seen_ == 7); }

// Hands the rows over by swapping rather than copying, then empties rows_.
bool ScanAssembler::take_page(double x_dpi, double y_dpi, ScanPage* out, std::string* error)
{
    if (!complete()) {
        *error = separate_ ? "The scanner did not send all three colours." : "The scan did not end.";
        return false;
    }
    const int32_t height = min_lines_;
    if (height < 1) {
        *error = "The scanner sent no image.";
        return false;
    }
    out->kind = kind_;
    out->width = width_;
    out->height = height;
    out->x_dpi = x_dpi;
    out->y_dpi = y_dpi;
    out->bytes_per_row = row_bytes_;
    // Drops rows beyond the height, whether from spare growth or from frames longer than the
    // shortest.
    rows_.resize(static_cast<size_t>(height) * row_bytes_);
    out->data.swap(rows_);
    rows_.clear();
    return true;
}
