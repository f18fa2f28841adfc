// The line reader of the program's text resources.
#include "toolkit/base/restext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// quoted() fails once a text reaches this many bytes, which limits a quoted text to 1023 bytes.
constexpr size_t max_text = 1024;

// '\n' is left out because lines are split at it; '\r' counts as space, so CRLF line ends read as
// trailing space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void tk_text_reader::skip_space()
{
    while (pos_ < line_end_ && is_space(*pos_)) ++pos_;
}

bool tk_text_reader::next_line()
{
    // Each pass takes one physical line and counts it, even when it is blank or a comment, so
    // line_number() matches the line of the file; the last line may have no '\n'.
    while (at_ < end_) {
        const char* start = at_;
        const char* stop = static_cast<const char*>(std::memchr(at_, '\n', static_cast<size_t>(end_ - at_)));
        line_end_ = stop ? stop : end_;
        at_ = stop ? stop + 1 : end_;
        ++line_number_;
        pos_ = start;
        skip_space();
        if (pos_ < line_end_ && *pos_ != '#') return true;
    }
    return false;
}

bool tk_text_reader::at_end()
{
    skip_space();
    return pos_ >= line_end_ || *pos_ == '#';
}

bool tk_text_reader::word(std::string* out)
{
    // Stopping at a quote lets the caller tell a word from a quoted text and call quoted()
    // instead.
    if (at_end() || *pos_ == '"') return false;
    const char* start = pos_;
    while (pos_ < line_end_ && !is_space(*pos_)) ++pos_;
    out->assign(start, static_cast<size_t>(pos_ - start));
    return true;
}

bool tk_text_reader::number(int32_t* out, int32_t low, int32_t high)
{
    std::string text;
    return word(&text) && parse_number(text, out, low, high);
}

bool tk_text_reader::quoted(std::string* out)
{
    if (at_end() || *pos_ != '"') return false;
    ++pos_;
    out->clear();
    while (pos_ < line_end_) {
        char c = *pos_++;
        if (c == '"') {
            // A doubled quote gives one quote, so "a""b" reads as a"b; a single quote ends the
            // text.
            if (pos_ < line_end_ && *pos_ == '"') {
                ++pos_;
            } else {
                return out->size() < max_text;
            }
        }
        out->push_back(c);
    }
    return false;  // no closing quote
}

bool tk_text_reader::parse_number(const std::string& text, int32_t* out, int32_t low, int32_t high)
{
    if (text.empty()) return false;
    errno = 0;
    char* stop = nullptr;
    // Base 0 also takes a leading-zero octal form, so "010" gives 8; the *stop test rejects
    // trailing characters such as those in "12x".
    long value = std::strtol(text.c_str(), &stop, 0);
    if (errno || *stop || value < low || value > high) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool tk_text_reader::parse_bits(const std::string& text, uint32_t* out)
{
    // The "0x" prefix is required here even though strtoul in base 16 would read plain digits; the
    // range test rejects values wider than 32 bits where unsigned long is larger.
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    errno = 0;
    char* stop = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &stop, 16);
    if (errno || *stop || value > 0xFFFFFFFFul) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}
