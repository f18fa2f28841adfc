// The import layer's state: the session's target and the image being assembled.
#pragma once
#include <cstdint>
#include <vector>

#include "app/acquire/scan.h"
#include "app/acquire/twain.h"
#include "app/core/document.h"

struct ScanImport {
    Document* doc;      // the target document, or null outside a session
    View* view;         // the view that issued Acquire
    twain_request request;
    int32_t images_done;  // images of this session that reached the document
    // The image being received.
    FrameState* work;     // made at begin image when the length is known
    bool receiving;
    int32_t width;
    int32_t height;       // below 1: not known until the last strip
    int32_t bits_per_pixel;
    bool planar;
    int32_t x_dpi;
    int32_t y_dpi;
    int32_t left;         // millipoints, from the layout
    int32_t top;
    int32_t row;          // the row counter
    int32_t plane;
    int64_t row_bytes;    // bytes of pixels in one image row
    std::vector<uint8_t> grown;  // rows of an image of unknown length
    uint32_t palette[256];
    int32_t palette_count;
};

extern ScanImport scan;

// The callbacks the request carries.
tk_err scan_begin_image(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t x_dpi, int32_t y_dpi,
                        int32_t planar);
tk_err scan_palette(const uint32_t* words, int32_t count);
tk_err scan_allocate(uint32_t size);
tk_err scan_transfer_event(uint32_t bytes, int32_t kind, uint32_t bytes_per_row, uint32_t rows);
void scan_finished();
// Drops the image being received.
void scan_drop_image();
