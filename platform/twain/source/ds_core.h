// What every data source of ours shares: the protocol's state machine, capabilities, image
// information, layout and memory transfers over a page the source has made ready, and the
// notifications to the application through the source manager.
#pragma once
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/twain/twain.h"

// One page, ready for a memory transfer, in the protocol's layout: rows of BYTES_PER_ROW bytes,
// 1-bit rows with the leftmost pixel in the top bit, RGB as three bytes per pixel; for a planar
// page, every row of the red plane, then green, then blue.
struct DsPage {
    int32_t width = 0;
    int32_t height = 0;  // rows (of each plane)
    int16_t pixel_type = TWPT_GRAY;
    int16_t bits_per_pixel = 8;
    int16_t samples = 1;
    bool planar = false;
    double x_dpi = 72.0;
    double y_dpi = 72.0;
    uint16_t flavor = TWPF_CHOCOLATE;
    std::vector<uint32_t> palette;  // TWPT_PALETTE: 0xRRGGBB per entry
    uint32_t bytes_per_row = 0;
    std::vector<uint8_t> data;
};

// Ways a scripted source breaks the protocol, to try the application's checks. The defaults
// break nothing.
struct DsMisbehaviour {
    int32_t extra_rows = 0;             // rows sent beyond the announced length
    bool short_buffer = false;          // claims more rows in a strip than it wrote
    int32_t num_colors = -1;            // palette size announced, when 0 or more
    int32_t image_length = INT32_MIN;   // length announced instead of the real one
    int16_t bits_per_pixel = 0;         // depth announced instead of the real one, when not 0
    int32_t preferred = -1;             // preferred buffer size announced, when 0 or more
    int32_t extra_planes = 0;           // planar pages: planes sent beyond three
    int16_t units = -1;                 // units reported, when 0 or more
    bool no_flavor = false;             // the pixel flavour cannot be asked for
};

struct DsCore;

// What a source supplies to the shared part. REF is the source's own record.
struct DsDriver {
    const char* manufacturer;
    const char* family;
    const char* product;
    void* ref;
    // MSG_OPENDS and MSG_CLOSEDS; open returns false when the source cannot be used.
    bool (*open)(void* ref);
    void (*close)(void* ref);
    // MSG_ENABLEDS: shows the source's window, or with SHOW_UI false starts at once with the
    // settings in force. False when it cannot.
    bool (*enable)(void* ref, bool show_ui);
    // MSG_DISABLEDS (and closing): hides the window; work under way is cancelled.
    void (*disable)(void* ref);
    // MSG_ENDXFER: whether another page follows; may wait until the device can tell. When it
    // does, the source has handed it over with ds_core_next_page before returning.
    bool (*more_pages)(void* ref);
    // The scan area (inches from the top left), asked for by the application, and read back.
    void (*set_area)(void* ref, double left, double top, double right, double bottom);
    void (*get_area)(void* ref, double* left, double* top, double* right, double* bottom);
};

// Makes the shared part of a source driven by DRIVER (which must outlive it).
DsCore* ds_core_new(const DsDriver* driver);
// *CORE, made with ds_core_new the first time (a source's entry point keeps it in its record).
DsCore* ds_core_for(DsCore** core, const DsDriver* driver);
// The source's DS_Entry: every triplet goes through here.
TW_UINT16 ds_core_entry(DsCore* core, TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

// The source has a page ready (the first of a session): it is kept for the transfer and the
// application is told MSG_XFERREADY. Ignored unless the source is enabled and idle.
void ds_core_page_ready(DsCore* core, DsPage&& page);
// During more_pages: the next page of the session.
void ds_core_next_page(DsCore* core, DsPage&& page);
// The user closed the source's window (or pressed its Cancel while idle): MSG_CLOSEDSREQ.
void ds_core_request_close(DsCore* core);
// Whether the source is enabled (its window may be shown), and whether a transfer is under way.
bool ds_core_enabled(const DsCore* core);
bool ds_core_transferring(const DsCore* core);
// The misbehaviour to apply from now on (scripted sources).
void ds_core_set_misbehaviour(DsCore* core, const DsMisbehaviour& misbehaviour);
