// The transfers of a session: image information, units and resolution, the palette from the
// pixel type, buffered memory transfers strip by strip, and the end of each image.
//
// What the source says is checked before it is used: a strip must lie inside the buffer and
// inside what the source wrote, a palette holds at most 256 colours, and a buffer has a size. A
// source that breaks any of these ends the session with an error; nothing it sent is kept.
#include <cstdlib>
#include <cstring>

#include "app/acquire/twain_internal.h"
#include "toolkit/base/report.h"

void twain_read_units()
{
    twain.unit_numerator = twain.unit_denominator = 1;
    TW_CAPABILITY cap{};
    cap.Cap = ICAP_UNITS;
    cap.ConType = TWON_DONTCARE16;
    TW_UINT16 rc = twain_call(&twain.source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap);
    void* container = cap.hContainer;
    int32_t units = -1;
    if (rc == TWRC_SUCCESS && container && cap.ConType == TWON_ONEVALUE) {
        TW_ONEVALUE one;
        std::memcpy(&one, container, sizeof one);
        units = static_cast<int32_t>(one.Item & 0xFFFF);
    }
    std::free(container);
    twain_unit_scale(units, &twain.unit_numerator, &twain.unit_denominator);
}

namespace {

void read_layout(twain_request* request)
{
    TW_IMAGELAYOUT layout{};
    if (twain_call(&twain.source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) != TWRC_SUCCESS) return;
    TW_FRAME frame = layout.Frame;
    const int64_t num = twain.unit_numerator, den = twain.unit_denominator;
    auto clamp = [](int64_t value) {
        return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
    };
    request->frame_left = clamp(twain_fix32_to_millipoints(frame.Left, num, den));
    request->frame_top = clamp(twain_fix32_to_millipoints(frame.Top, num, den));
    request->frame_right = clamp(twain_fix32_to_millipoints(frame.Right, num, den));
    request->frame_bottom = clamp(twain_fix32_to_millipoints(frame.Bottom, num, den));
}

// Whether the source's pixel flavour says that 0 is white.
bool zero_is_white()
{
    TW_CAPABILITY cap{};
    cap.Cap = ICAP_PIXELFLAVOR;
    cap.ConType = TWON_DONTCARE16;
    TW_UINT16 rc = twain_call(&twain.source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    void* container = cap.hContainer;
    bool vanilla = false;
    if (rc == TWRC_SUCCESS && container && cap.ConType == TWON_ONEVALUE) {
        TW_ONEVALUE one;
        std::memcpy(&one, container, sizeof one);
        vanilla = (one.Item & 0xFFFF) != 0;
    }
    std::free(container);
    return vanilla;
}

// A grey ramp of 2^BITS levels from black to white (256 for 8 bits and above).
int32_t grey_ramp(int32_t bits, uint32_t* words)
{
    int32_t count = bits >= 1 && bits < 8 ? 1 << bits : 256;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t level = static_cast<uint32_t>(i * 255 / (count - 1));
        words[i] = level * 0x01010100u;
    }
    return count;
}

tk_err deliver_palette(twain_request* request, const TW_IMAGEINFO& info)
{
    uint32_t words[256];
    int32_t count = 0;
    switch (info.PixelType) {
    case TWPT_BW:
        if (zero_is_white()) {
            words[0] = 0xFFFFFF00u;
            words[1] = 0;
        } else {
            words[0] = 0;
            words[1] = 0xFFFFFF00u;
        }
        count = 2;
        break;
    case TWPT_GRAY:
        // A grey image of fewer than 8 bits spreads its levels over the whole range.
        count = grey_ramp(info.BitsPerPixel, words);
        break;
    case TWPT_RGB: return nullptr;
    default: {
        TW_PALETTE8 palette{};
        TW_UINT16 rc = twain_call(&twain.source, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette);
        if (rc != TWRC_SUCCESS) {
            twain_record_decoded("DG_IMAGE/DAT_PALETTE8/MSG_GET -- defaulting to 256 gray image palette", rc);
            count = grey_ramp(8, words);
            break;
        }
        int32_t colours = palette.NumColors;
        if (colours < 1 || colours > 256) return tk_make_error_f(ACQ_ERR_PALETTE, colours);
        for (int32_t i = 0; i < colours; ++i) {
            TW_ELEMENT8 entry = palette.Colors[i];
            words[i] = static_cast<uint32_t>(entry.Channel1) << 8 | static_cast<uint32_t>(entry.Channel2) << 16 |
                       static_cast<uint32_t>(entry.Channel3) << 24;
        }
        count = colours;
        break;
    }
    }
    return request->palette ? request->palette(words, count) : nullptr;
}

// A strip must lie inside what the source wrote, and that inside the buffer.
tk_err check_strip(const twain_request* request, const TW_IMAGEMEMXFER& xfer)
{
    const uint64_t claimed = static_cast<uint64_t>(xfer.Rows) * xfer.BytesPerRow;
    if (xfer.BytesWritten > request->buffer_length || claimed > xfer.BytesWritten ||
        (xfer.Rows > 0 && xfer.BytesPerRow == 0))
        return tk_make_error(ACQ_ERR_STRIP);
    return nullptr;
}

// DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER: the number of images still to come (0 on failure).
TW_UINT16 end_transfer()
{
    TW_PENDINGXFERS pending{};
    if (!twain_do("DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER", &twain.source, DG_CONTROL, DAT_PENDINGXFERS,
                  MSG_ENDXFER, &pending))
        return 0;
    return pending.Count;
}

// Drops every image the source still holds: the session cannot go on.
void discard_transfers()
{
    TW_PENDINGXFERS pending{};
    twain_call(&twain.source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

// One image: false when the session must stop (after recording why), with *OUT_REMAINING the
// images still to come otherwise.
bool transfer_image(twain_request* request, TW_UINT16* out_remaining)
{
    TW_IMAGEINFO info{};
    if (!twain_do("DG_IMAGE/DAT_IMAGEINFO/MSG_GET", &twain.source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info)) return false;
    twain_read_units();
    read_layout(request);
    const int32_t x_dpi = twain_fix32_to_dpi(info.XResolution, twain.unit_numerator, twain.unit_denominator);
    const int32_t y_dpi = twain_fix32_to_dpi(info.YResolution, twain.unit_numerator, twain.unit_denominator);
    tk_err err = request->begin_image ? request->begin_image(info.ImageWidth, info.ImageLength, info.BitsPerPixel,
                                                             x_dpi, y_dpi, info.Planar ? 1 : 0)
                                      : nullptr;
    if (!err) err = deliver_palette(request, info);
    if (err) {
        twain_record_error(err);
        if (request->transfer_event) request->transfer_event(0, TWAIN_FAILED, 0, 0);
        return false;
    }

    TW_SETUPMEMXFER setup{};
    if (!twain_do("DG_CONTROL/DAT_SETUPMEMXFER/MSG_GET", &twain.source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup)) {
        if (request->transfer_event) request->transfer_event(0, TWAIN_FAILED, 0, 0);
        return false;
    }
    err = setup.Preferred == 0 ? tk_make_error(ACQ_ERR_NO_BUFFER) : nullptr;
    if (!err && request->allocate_buffer) err = request->allocate_buffer(setup.Preferred);
    if (!err && !request->buffer) err = tk_make_error(TK_ERR_NO_MEMORY);
    if (err) {
        twain_record_error(err);
        if (request->transfer_event) request->transfer_event(0, TWAIN_FAILED, 0, 0);
        return false;
    }
    request->buffer_length = setup.Preferred;

    TW_IMAGEMEMXFER xfer{};
    TW_UINT16 rc = TWRC_FAILURE;
    for (;;) {
        std::memset(&xfer, 0, sizeof xfer);
        xfer.Compression = TWON_DONTCARE16;
        xfer.BytesPerRow = xfer.Columns = xfer.Rows = xfer.XOffset = xfer.YOffset = xfer.BytesWritten = 0xFFFFFFFFu;
        TW_MEMORY memory{TWMF_APPOWNS | TWMF_POINTER, request->buffer_length, request->buffer};
        xfer.Memory = memory;
        rc = twain_call(&twain.source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
        err = check_strip(request, xfer);
        if (!err && request->transfer_event)
            err = request->transfer_event(xfer.BytesWritten, rc == TWRC_XFERDONE ? TWAIN_LAST_STRIP : TWAIN_STRIP,
                                          xfer.BytesPerRow, xfer.Rows);
        if (err) {
            twain_record_error(err);
            if (request->transfer_event) request->transfer_event(0, TWAIN_FAILED, 0, 0);
            return false;
        }
        if (rc == TWRC_XFERDONE) break;
    }
    switch (rc) {
    case TWRC_XFERDONE: *out_remaining = end_transfer(); return true;
    case TWRC_CANCEL:
        twain_record("TWRC_CANCEL");
        *out_remaining = end_transfer();
        if (request->transfer_event) request->transfer_event(0, TWAIN_CANCELLED, 0, 0);
        return true;
    case TWRC_FAILURE:
        twain_record_decoded("DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET", rc);
        break;
    default: twain_record("{TWUNKRC}"); break;
    }
    *out_remaining = end_transfer();
    if (request->transfer_event) request->transfer_event(0, TWAIN_FAILED, 0, 0);
    return true;
}

}  // namespace

void twain_run_transfers()
{
    twain_request* request = twain.request;
    if (!request) return;
    // Errors of the transfers are this session's own: they are reported when it ends.
    twain.have_pending = false;
    twain.in_transfer = true;
    TW_UINT16 remaining = 1;
    while (remaining != 0 && twain.source_enabled) {
        if (!transfer_image(request, &remaining)) {
            discard_transfers();
            remaining = 0;
        }
    }
    twain.in_transfer = false;
    tk_error_block error = twain.pending;
    bool failed = twain.have_pending;
    twain.have_pending = false;
    if (twain.source_enabled) twain_end_session();
    if (failed) tk_report_error(&error);
}
