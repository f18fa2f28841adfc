// Image information texts: the lines a reader writes about a file and its image.
#include "app/formats/info.h"

#include <cstdarg>
#include <cstdio>

void info_clear(InfoText* info)
{
    info->text[0] = '\0';
    info->length = 0;
}

void info_add(InfoText* info, const char* format, ...)
{
    // The room includes the terminator, so 1 or less leaves no space for text.
    size_t room = sizeof info->text - info->length;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(info->text + info->length, room, format, args);
    va_end(args);
    if (written < 0) {
        info->text[info->length] = '\0';
        return;
    }
    // vsnprintf reports the full length it wanted; on truncation the length grows only by room -
    // 1, so with room 10 and 25 wanted it grows by 9.
    info->length += static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room - 1;
}

int info_line_count(const InfoText* info)
{
    int lines = 0;
    for (size_t i = 0; i < info->length; ++i)
        if (info->text[i] == '\n') ++lines;
    // A last line without "\n" counts too; empty text gives 0.
    if (info->length > 0 && info->text[info->length - 1] != '\n') ++lines;
    return lines;
}
