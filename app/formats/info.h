// Image information texts: the lines a reader writes about a file and its image.
#pragma once
#include <cstddef>

// A text being built: lines ended by "\n" (a last line may lack it).
struct InfoText {
    char text[1024];
    size_t length;
};

// Empties INFO.
void info_clear(InfoText* info);
// Appends the formatted text; what does not fit the text's capacity is dropped.
void info_add(InfoText* info, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The number of lines: each "\n" ends one, and text after the last "\n" counts as one more.
int info_line_count(const InfoText* info);
