// Texts for the scanner library's status codes.
#include "platform/sane/core/scan_status.h"

#include <sane/sane.h>

// Maps a library status to the user's message. SANE_STATUS_GOOD maps to "", so callers can treat
// an empty text as success.
std::string scan_status_text(int status, bool first_page)
{
    switch (status) {
    case SANE_STATUS_GOOD: return "";
    case SANE_STATUS_UNSUPPORTED: return "The scanner does not support this operation.";
    case SANE_STATUS_CANCELLED: return "The scan was cancelled.";
    case SANE_STATUS_DEVICE_BUSY: return "The scanner is busy. Try again when it is free.";
    case SANE_STATUS_INVAL: return "The scanner refused the settings or the request.";
    case SANE_STATUS_EOF: return "The scanner sent no image.";
    case SANE_STATUS_JAMMED: return "The document feeder is jammed.";
    // An empty feeder is something for the user to fix on the first page, but it is the normal end
    // of a batch on later pages.
    case SANE_STATUS_NO_DOCS:
        return first_page ? "The document feeder is empty. Put the pages in the feeder and scan again."
                          : "The document feeder has no more pages.";
    case SANE_STATUS_COVER_OPEN: return "The scanner's cover is open.";
    case SANE_STATUS_IO_ERROR: return "The scanner could not be read or written (input/output error).";
    case SANE_STATUS_NO_MEM: return "The scanner or its driver ran out of memory.";
    case SANE_STATUS_ACCESS_DENIED: return "Access to the scanner was denied.";
    // Codes not listed above keep their number: status 99 gives "The scanner reported an error
    // (99).".
    default: return "The scanner reported an error (" + std::to_string(status) + ").";
    }
}
