// Reading the program's text resources (dialog templates, menus) line by line: words, numbers and
// quoted texts. "#" starts a comment line; a quoted text uses "" for a quote inside and takes
// backslashes as they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class tk_text_reader {
public:
    tk_text_reader(const char* text, size_t length) : at_(text), end_(text + length) {}

    // Moves to the next line that holds something; false at the end.
    bool next_line();
    int line_number() const { return line_number_; }
    // Whether the rest of the line is empty (or a comment).
    bool at_end();
    // The next word (up to a space); false at the end of the line or before a quoted text.
    bool word(std::string* out);
    // The next word as a number (decimal, or hexadecimal after 0x) within [LOW, HIGH].
    bool number(int32_t* out, int32_t low, int32_t high);
    // The next quoted text, at most 1023 bytes.
    bool quoted(std::string* out);

    static bool parse_number(const std::string& text, int32_t* out, int32_t low, int32_t high);
    // "0x" and hexadecimal digits, as 32 bits.
    static bool parse_bits(const std::string& text, uint32_t* out);

private:
    void skip_space();

    const char* at_;
    const char* end_;
    const char* line_end_ = nullptr;
    const char* pos_ = nullptr;
    int line_number_ = 0;
};
