// The shared part of our data sources: states 4 to 7 of the protocol and the triplets a source
// answers whatever device stands behind it.
#include "platform/twain/source/ds_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/os_message.h"
#include "platform/twain/source/ds_fix32.h"

// Protocol states a source passes through.
enum : int {
    // Numbered as the protocol numbers its states. In state 3 the source is loaded but not yet
    // opened.
    DS_CLOSED = 3,
    DS_OPEN = 4,
    DS_ENABLED = 5,
    DS_READY = 6,         // a page waits for the application
    DS_TRANSFERRING = 7,  // its strips are being sent
};

// One per source, created on first use by ds_core_for.
struct DsCore {
    const DsDriver* driver;
    TW_IDENTITY identity;     // ours, with the Id the manager gave
    TW_IDENTITY app;          // the application that opened us
    DSMENTRYPROC dsm_entry;   // the manager's entry point, for notifications
    int state;
    // Set by each failure and kept until DAT_STATUS reads it.
    TW_UINT16 condition;
    // The application's current ICAP_UNITS, reset to inches on every open.
    TW_UINT16 units;
    DsPage page;              // the page being transferred
    // Counts rows across all planes. On a planar page, rows 0 to h - 1 are red, h to 2h - 1 are
    // green, and the rest are blue.
    uint32_t next_row;        // rows of it (of all planes) sent so far
    bool have_next;           // more_pages handed over a page
    DsMisbehaviour script;
};

namespace {

// Records CONDITION for the next status query and returns failure. Every error path goes through
// here.
TW_UINT16 fail(DsCore* core, TW_UINT16 condition)
{
    core->condition = condition;
    return TWRC_FAILURE;
}

// Does nothing until the application's manager entry point has arrived through DAT_ENTRYPOINT.
void notify(DsCore* core, TW_UINT16 msg)
{
    if (core->dsm_entry) core->dsm_entry(&core->identity, &core->app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

// --- capabilities ---------------------------------------------------------------------------------

TW_UINT16 answer_one(DsCore* core, TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 value)
{
    // The container is allocated here and handed over through hContainer. No pointer to it is
    // kept.
    auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
    if (!one) return fail(core, TWCC_LOWMEMORY);
    one->ItemType = type;
    one->Item = value;
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = one;
    return TWRC_SUCCESS;
}

// The single value a MSG_SET carries (ONEVALUE only).
bool set_value(const TW_CAPABILITY* cap, TW_UINT32* out_value)
{
    // Gives false for anything other than a ONEVALUE or a null container. Callers then fail with
    // TWCC_BADVALUE.
    void* container = cap->hContainer;
    if (cap->ConType != TWON_ONEVALUE || !container) return false;
    TW_ONEVALUE one;
    std::memcpy(&one, container, sizeof one);
    *out_value = one.Item;
    return true;
}

// Reported by CAP_SUPPORTEDCAPS, so it must match the cases of capability's switch.
// ICAP_PIXELFLAVOR is listed even when the script makes it unsupported.
const TW_UINT16 supported_caps[] = {CAP_XFERCOUNT, ICAP_XFERMECH, ICAP_UNITS, ICAP_PIXELFLAVOR, CAP_UICONTROLLABLE,
                                    ICAP_COMPRESSION, CAP_SUPPORTEDCAPS};

// Queries work in any state. MSG_SET and MSG_RESET work only in state 4, before the source is
// enabled.
TW_UINT16 capability(DsCore* core, TW_UINT16 msg, TW_CAPABILITY* cap)
{
    if (!cap) return fail(core, TWCC_BADVALUE);
    bool get = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
    bool set = msg == MSG_SET || msg == MSG_RESET;
    if (!get && !set) return fail(core, TWCC_CAPBADOPERATION);
    if (set && core->state != DS_OPEN) return fail(core, TWCC_CAPSEQERROR);
    TW_UINT32 value = 0;
    switch (cap->Cap) {
    case ICAP_XFERMECH:
        // Only memory transfers are offered. A reset is accepted without change, and a set is
        // accepted only for TWSX_MEMORY.
        if (get) return answer_one(core, cap, TWTY_UINT16, TWSX_MEMORY);
        if (msg == MSG_RESET) return TWRC_SUCCESS;
        if (!set_value(cap, &value)) return fail(core, TWCC_BADVALUE);
        return value == TWSX_MEMORY ? TWRC_SUCCESS : fail(core, TWCC_BADVALUE);
    case ICAP_UNITS: {
        // A scripted unit replaces what queries report, although a set still changes core->units.
        // The default is always inches.
        TW_UINT16 units = core->script.units >= 0 ? static_cast<TW_UINT16>(core->script.units) : core->units;
        if (get) return answer_one(core, cap, TWTY_UINT16, msg == MSG_GETDEFAULT ? TWUN_INCHES : units);
        if (msg == MSG_RESET) {
            core->units = TWUN_INCHES;
            return TWRC_SUCCESS;
        }
        // Accepts unit codes up to and including TWUN_PIXELS.
        if (!set_value(cap, &value) || value > TWUN_PIXELS) return fail(core, TWCC_BADVALUE);
        core->units = static_cast<TW_UINT16>(value);
        return TWRC_SUCCESS;
    }
    case ICAP_PIXELFLAVOR:
        if (core->script.no_flavor) return fail(core, TWCC_CAPUNSUPPORTED);
        // Before a page is ready, chocolate is reported. Once a page is ready (state 6 or later),
        // that page's flavor is reported.
        if (get) return answer_one(core, cap, TWTY_UINT16, core->state >= DS_READY ? core->page.flavor : TWPF_CHOCOLATE);
        return fail(core, TWCC_CAPBADOPERATION);
    case ICAP_COMPRESSION:
        if (get) return answer_one(core, cap, TWTY_UINT16, TWCP_NONE);
        return set_value(cap, &value) && value == TWCP_NONE ? TWRC_SUCCESS : fail(core, TWCC_BADVALUE);
    case CAP_XFERCOUNT:
        // A TWTY_INT16 item of 0xFFFF reads as -1. A set is accepted and ignored.
        if (get) return answer_one(core, cap, TWTY_INT16, 0xFFFF);
        return TWRC_SUCCESS;
    case CAP_UICONTROLLABLE:
        if (get) return answer_one(core, cap, TWTY_BOOL, 1);
        return fail(core, TWCC_CAPBADOPERATION);
    case CAP_SUPPORTEDCAPS: {
        if (!get) return fail(core, TWCC_CAPBADOPERATION);
        size_t count = sizeof supported_caps / sizeof supported_caps[0];
        // An enumeration has a variable length: the header up to ItemList, then one TW_UINT16 per
        // cap. With seven caps that is the header plus 14 bytes.
        size_t size = offsetof(TW_ENUMERATION, ItemList) + count * sizeof(TW_UINT16);
        auto* list = static_cast<TW_ENUMERATION*>(std::malloc(size));
        if (!list) return fail(core, TWCC_LOWMEMORY);
        list->ItemType = TWTY_UINT16;
        list->NumItems = static_cast<TW_UINT32>(count);
        list->CurrentIndex = 0;
        list->DefaultIndex = 0;
        std::memcpy(reinterpret_cast<uint8_t*>(list) + offsetof(TW_ENUMERATION, ItemList), supported_caps,
                    count * sizeof(TW_UINT16));
        cap->ConType = TWON_ENUMERATION;
        cap->hContainer = list;
        return TWRC_SUCCESS;
    }
    default: return fail(core, TWCC_CAPUNSUPPORTED);
    }
}

// --- image information, layout, transfers ------------------------------------------------------------

int32_t planes_of(const DsPage& page) { return page.planar ? 3 : 1; }

// Rows the transfer sends in all: every plane, with what the script adds.
uint32_t rows_to_send(const DsCore* core)
{
    const DsPage& page = core->page;
    // For example, a planar page 64 rows high gives 192 rows. extra_planes = 1 adds 64 more, for
    // 256. Negative extra_rows can push the total below zero, in which case it is clamped to 0.
    int64_t rows = static_cast<int64_t>(page.height) * planes_of(page);
    if (page.planar) rows += static_cast<int64_t>(core->script.extra_planes) * page.height;
    rows += core->script.extra_rows;
    return static_cast<uint32_t>(std::max<int64_t>(0, rows));
}

// Allowed only in state 6. Resolution is given in the current (or scripted) units by dividing each
// dpi by ds_units_per_inch's answer. A scripted image_length replaces the height unless it is
// INT32_MIN.
TW_UINT16 image_info(DsCore* core, TW_IMAGEINFO* info)
{
    if (core->state != DS_READY) return fail(core, TWCC_SEQERROR);
    if (!info) return fail(core, TWCC_BADVALUE);
    const DsPage& page = core->page;
    std::memset(info, 0, sizeof *info);
    double per_inch = ds_units_per_inch(core->script.units >= 0 ? core->script.units : core->units, page.x_dpi);
    info->XResolution = ds_to_fix32(page.x_dpi / per_inch);
    info->YResolution = ds_to_fix32(page.y_dpi / per_inch);
    info->ImageWidth = page.width;
    info->ImageLength = core->script.image_length != INT32_MIN ? core->script.image_length : page.height;
    info->SamplesPerPixel = page.samples;
    // The BitsPerSample array holds at most 8 entries. An interleaved 24-bit RGB page gives 24 / 3
    // = 8 bits per sample.
    for (int i = 0; i < page.samples && i < 8; ++i)
        info->BitsPerSample[i] = static_cast<TW_INT16>(page.bits_per_pixel / (page.planar ? 1 : page.samples));
    // A nonzero scripted value replaces the true bits per pixel.
    info->BitsPerPixel = core->script.bits_per_pixel ? core->script.bits_per_pixel : page.bits_per_pixel;
    info->Planar = page.planar ? 1 : 0;
    info->PixelType = page.pixel_type;
    info->Compression = TWCP_NONE;
    return TWRC_SUCCESS;
}

// The driver works in inches, while the application's frame is in its current units. Before any
// page exists, 72 dpi is assumed for the conversion. A set is allowed only in state 4 and refuses
// empty or inverted frames. Without set_area a set succeeds with no effect, and without get_area a
// get reports an all-zero frame. Scripted units are not applied here.
TW_UINT16 image_layout(DsCore* core, TW_UINT16 msg, TW_IMAGELAYOUT* layout)
{
    if (!layout) return fail(core, TWCC_BADVALUE);
    double per_inch = ds_units_per_inch(core->units, core->page.x_dpi > 0 ? core->page.x_dpi : 72.0);
    if (msg == MSG_SET) {
        if (core->state != DS_OPEN) return fail(core, TWCC_SEQERROR);
        TW_FRAME frame = layout->Frame;
        double left = ds_from_fix32(frame.Left) / per_inch, top = ds_from_fix32(frame.Top) / per_inch;
        double right = ds_from_fix32(frame.Right) / per_inch, bottom = ds_from_fix32(frame.Bottom) / per_inch;
        if (right <= left || bottom <= top) return fail(core, TWCC_BADVALUE);
        if (core->driver->set_area) core->driver->set_area(core->driver->ref, left, top, right, bottom);
        return TWRC_SUCCESS;
    }
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return fail(core, TWCC_BADPROTOCOL);
    double left = 0, top = 0, right = 0, bottom = 0;
    if (core->driver->get_area) core->driver->get_area(core->driver->ref, &left, &top, &right, &bottom);
    TW_IMAGELAYOUT answer{};
    // For example, a 96-pixel-wide pattern at 100 dpi has right = 0.96 inches, which is reported
    // as 0.96 when the units are inches.
    answer.Frame.Left = ds_to_fix32(left * per_inch);
    answer.Frame.Top = ds_to_fix32(top * per_inch);
    answer.Frame.Right = ds_to_fix32(right * per_inch);
    answer.Frame.Bottom = ds_to_fix32(bottom * per_inch);
    answer.DocumentNumber = answer.PageNumber = answer.FrameNumber = 1;
    std::memcpy(layout, &answer, sizeof answer);
    return TWRC_SUCCESS;
}

// Minimum is one row, and maximum is unbounded. Preferred is as many whole rows as fit in 64 KiB,
// but never fewer than one. A 288-byte row gives 227 rows, or 65376 bytes. A 100000-byte row gives
// 100000. A zero stride counts as 1, and a scripted preferred of 0 or more replaces the computed
// value.
TW_UINT16 setup_mem(DsCore* core, TW_SETUPMEMXFER* setup)
{
    if (core->state < DS_OPEN) return fail(core, TWCC_SEQERROR);
    if (!setup) return fail(core, TWCC_BADVALUE);
    uint32_t row = std::max<uint32_t>(1, core->page.bytes_per_row);
    uint32_t rows = std::max<uint32_t>(1, 65536 / row);
    setup->MinBufSize = row;
    setup->MaxBufSize = 0xFFFFFFFFu;
    setup->Preferred = core->script.preferred >= 0 ? static_cast<uint32_t>(core->script.preferred) : row * rows;
    return TWRC_SUCCESS;
}

// Each call fills the buffer with as many whole rows as fit, up to those left to send, then moves
// to state 7. It returns TWRC_XFERDONE once every row is sent. For example, 192 rows of 96 bytes
// into a 10000-byte buffer go as 104 rows, then 88 rows with XFERDONE. A further call sends 0 rows
// and returns XFERDONE again.
TW_UINT16 mem_xfer(DsCore* core, TW_IMAGEMEMXFER* xfer)
{
    if (core->state != DS_READY && core->state != DS_TRANSFERRING) return fail(core, TWCC_SEQERROR);
    if (!xfer) return fail(core, TWCC_BADVALUE);
    TW_MEMORY memory = xfer->Memory;
    const DsPage& page = core->page;
    uint32_t row_bytes = page.bytes_per_row;
    // The buffer must hold at least one row.
    if (!memory.TheMem || row_bytes == 0 || memory.Length < row_bytes) return fail(core, TWCC_BADVALUE);
    core->state = DS_TRANSFERRING;
    uint32_t total = rows_to_send(core);
    uint32_t rows = std::min(memory.Length / row_bytes, total - core->next_row);
    auto* out = static_cast<uint8_t*>(memory.TheMem);
    // A planar page stores 3h rows, so next_row indexes straight across the planes.
    size_t stored_rows = page.data.size() / row_bytes;
    for (uint32_t r = 0; r < rows; ++r) {
        // Rows beyond what the page holds (a scripted source) repeat its last row.
        size_t from = std::min<size_t>(core->next_row + r, stored_rows ? stored_rows - 1 : 0);
        if (stored_rows) std::memcpy(out + static_cast<size_t>(r) * row_bytes, page.data.data() + from * row_bytes, row_bytes);
    }
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = row_bytes;
    xfer->Columns = static_cast<TW_UINT32>(page.width);
    xfer->Rows = rows;
    xfer->XOffset = 0;
    // Rows sent before this strip, counted across all planes.
    xfer->YOffset = core->next_row;
    xfer->BytesWritten = rows * row_bytes;
    // Scripted: reports more rows than the buffer could hold. With room for 104 rows, 104 rows
    // copied reports 104 + 104 + 1 = 209.
    if (core->script.short_buffer) xfer->Rows = rows + memory.Length / row_bytes + 1;
    core->next_row += rows;
    return core->next_row >= total ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// Allowed from state 6 on, and only for pages that carry a palette. At most 256 entries are
// copied, each unpacked from 0x00RRGGBB with its own index. A scripted count of 0 or more replaces
// NumColors.
TW_UINT16 palette8(DsCore* core, TW_PALETTE8* palette)
{
    if (core->state < DS_READY) return fail(core, TWCC_SEQERROR);
    if (!palette) return fail(core, TWCC_BADVALUE);
    const DsPage& page = core->page;
    if (page.palette.empty()) return fail(core, TWCC_BADPROTOCOL);
    TW_PALETTE8 answer{};
    size_t count = std::min<size_t>(page.palette.size(), 256);
    answer.NumColors = static_cast<TW_UINT16>(core->script.num_colors >= 0 ? core->script.num_colors : static_cast<int32_t>(count));
    answer.PaletteType = TWPA_RGB;
    for (size_t i = 0; i < count; ++i) {
        uint32_t rgb = page.palette[i];
        answer.Colors[i] = TW_ELEMENT8{static_cast<TW_UINT8>(i), static_cast<TW_UINT8>(rgb >> 16),
                                       static_cast<TW_UINT8>(rgb >> 8), static_cast<TW_UINT8>(rgb)};
    }
    std::memcpy(palette, &answer, sizeof answer);
    return TWRC_SUCCESS;
}

// A query reports 1 while a page is ready or in transfer. End and reset both drop the current page
// first. At the end of a transfer, more_pages may then install the next page through
// ds_core_next_page, which sets have_next. Clearing the page after that call would discard the new
// page. More pages follow only if more_pages returns true and also handed a page over.
TW_UINT16 pending(DsCore* core, TW_UINT16 msg, TW_PENDINGXFERS* pending_xfers)
{
    if (!pending_xfers) return fail(core, TWCC_BADVALUE);
    if (msg == MSG_GET) {
        pending_xfers->Count = core->state >= DS_READY ? 1 : 0;
        return TWRC_SUCCESS;
    }
    if (core->state != DS_READY && core->state != DS_TRANSFERRING) return fail(core, TWCC_SEQERROR);
    core->page = DsPage{};
    core->next_row = 0;
    bool more = false;
    if (msg == MSG_ENDXFER) {
        core->have_next = false;
        if (core->driver->more_pages && core->driver->more_pages(core->driver->ref)) more = core->have_next;
    } else if (msg != MSG_RESET) {
        return fail(core, TWCC_BADPROTOCOL);
    }
    core->state = more ? DS_READY : DS_ENABLED;
    pending_xfers->Count = more ? 1 : 0;
    pending_xfers->Reserved = 0;
    return TWRC_SUCCESS;
}

TW_UINT16 process_event(DsCore* core, TW_EVENT* event)
{
    if (!event) return fail(core, TWCC_BADVALUE);
    // Cleared first, so an event that is not ours carries no message.
    event->TWMessage = MSG_NULL;
    TW_MEMREF pointer = event->pEvent;
    const auto* message = static_cast<const os_msg*>(pointer);
    // Only the notify message carrying our manager-given Id in lparam is ours. Its wparam holds
    // the protocol message.
    if (!message || message->message != TWAIN_NOTIFY_MESSAGE ||
        static_cast<TW_UINT32>(message->lparam) != core->identity.Id)
        return TWRC_NOTDSEVENT;
    event->TWMessage = static_cast<TW_UINT16>(message->wparam);
    return TWRC_DSEVENT;
}

TW_UINT16 user_interface(DsCore* core, TW_UINT16 msg, TW_USERINTERFACE* ui)
{
    if (msg == MSG_ENABLEDS) {
        if (core->state != DS_OPEN) return fail(core, TWCC_SEQERROR);
        if (!ui) return fail(core, TWCC_BADVALUE);
        // Set before enable runs, because ds_core_page_ready ignores pages outside state 5. If
        // enable fails, the state goes back to 4.
        core->state = DS_ENABLED;
        if (!core->driver->enable(core->driver->ref, ui->ShowUI != 0)) {
            core->state = DS_OPEN;
            return fail(core, TWCC_OPERATIONERROR);
        }
        return TWRC_SUCCESS;
    }
    if (msg == MSG_DISABLEDS) {
        // Refused while a page is ready or in transfer (states 6 and 7).
        if (core->state != DS_ENABLED) return fail(core, TWCC_SEQERROR);
        core->driver->disable(core->driver->ref);
        core->state = DS_OPEN;
        return TWRC_SUCCESS;
    }
    return fail(core, TWCC_BADPROTOCOL);
}

TW_UINT16 identity(DsCore* core, TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* data)
{
    if (!data) return fail(core, TWCC_BADVALUE);
    switch (msg) {
    case MSG_GET: {
        TW_UINT32 id = core->identity.Id;
        std::memcpy(data, &core->identity, sizeof *data);
        data->Id = id;
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS:
        // The Id comes from the manager's copy of our identity in DATA, and the application from
        // ORIGIN. A driver whose open fails leaves the state at 3.
        if (core->state != DS_CLOSED) return fail(core, TWCC_SEQERROR);
        core->identity.Id = data->Id;
        if (origin) std::memcpy(&core->app, origin, sizeof core->app);
        if (core->driver->open && !core->driver->open(core->driver->ref)) return fail(core, TWCC_OPERATIONERROR);
        core->units = TWUN_INCHES;
        core->state = DS_OPEN;
        return TWRC_SUCCESS;
    case MSG_CLOSEDS:
        // Closing is allowed only from state 4, and it drops any page left over.
        if (core->state != DS_OPEN) return fail(core, TWCC_SEQERROR);
        if (core->driver->close) core->driver->close(core->driver->ref);
        core->state = DS_CLOSED;
        core->page = DsPage{};
        return TWRC_SUCCESS;
    default: return fail(core, TWCC_BADPROTOCOL);
    }
}

// Always NUL-terminated, truncating to SIZE - 1 characters. Null text gives an empty field. SIZE
// must be at least 1.
void copy_text(char* out, size_t size, const char* text)
{
    std::memset(out, 0, size);
    if (text) std::strncpy(out, text, size - 1);
}

}  // namespace

// Version.Info and ProductName both take the driver's product name.
DsCore* ds_core_new(const DsDriver* driver)
{
    auto* core = new DsCore{};
    core->driver = driver;
    core->state = DS_CLOSED;
    core->units = TWUN_INCHES;
    TW_IDENTITY& id = core->identity;
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_ENGLISH;
    id.Version.Country = 1;
    copy_text(id.Version.Info, sizeof id.Version.Info, driver->product);
    id.ProtocolMajor = TWON_PROTOCOLMAJOR;
    id.ProtocolMinor = TWON_PROTOCOLMINOR;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copy_text(id.Manufacturer, sizeof id.Manufacturer, driver->manufacturer);
    copy_text(id.ProductFamily, sizeof id.ProductFamily, driver->family);
    copy_text(id.ProductName, sizeof id.ProductName, driver->product);
    return core;
}

// Creates the core on the first call for this slot. DRIVER is used only then.
DsCore* ds_core_for(DsCore** core, const DsDriver* driver)
{
    if (!*core) *core = ds_core_new(driver);
    return *core;
}

// Checks the message for each triplet and routes it to its handler. Anything outside DG_CONTROL
// and DG_IMAGE fails with TWCC_BADPROTOCOL.
TW_UINT16 ds_core_entry(DsCore* core, TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (dg == DG_CONTROL) {
        switch (dat) {
        case DAT_IDENTITY: return identity(core, origin, msg, static_cast<TW_IDENTITY*>(data));
        case DAT_ENTRYPOINT: {
            if (msg != MSG_SET || !data) return fail(core, TWCC_BADPROTOCOL);
            TW_ENTRYPOINT entry;
            std::memcpy(&entry, data, sizeof entry);
            // Kept for notify, which needs it for the XFERREADY and CLOSEDSREQ messages.
            core->dsm_entry = reinterpret_cast<DSMENTRYPROC>(entry.DSM_Entry);
            return TWRC_SUCCESS;
        }
        case DAT_STATUS: {
            if (msg != MSG_GET || !data) return fail(core, TWCC_BADPROTOCOL);
            TW_STATUS status{core->condition, 0};
            std::memcpy(data, &status, sizeof status);
            // Cleared once read, so each failure is reported only once.
            core->condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
        case DAT_CAPABILITY: return capability(core, msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_EVENT:
            if (msg != MSG_PROCESSEVENT) return fail(core, TWCC_BADPROTOCOL);
            return process_event(core, static_cast<TW_EVENT*>(data));
        case DAT_USERINTERFACE: return user_interface(core, msg, static_cast<TW_USERINTERFACE*>(data));
        case DAT_SETUPMEMXFER:
            if (msg != MSG_GET) return fail(core, TWCC_BADPROTOCOL);
            return setup_mem(core, static_cast<TW_SETUPMEMXFER*>(data));
        case DAT_PENDINGXFERS: return pending(core, msg, static_cast<TW_PENDINGXFERS*>(data));
        default: return fail(core, TWCC_BADPROTOCOL);
        }
    }
    if (dg == DG_IMAGE) {
        switch (dat) {
        case DAT_IMAGEINFO:
            if (msg != MSG_GET) return fail(core, TWCC_BADPROTOCOL);
            return image_info(core, static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGELAYOUT: return image_layout(core, msg, static_cast<TW_IMAGELAYOUT*>(data));
        case DAT_IMAGEMEMXFER:
            if (msg != MSG_GET) return fail(core, TWCC_BADPROTOCOL);
            return mem_xfer(core, static_cast<TW_IMAGEMEMXFER*>(data));
        case DAT_PALETTE8:
            if (msg != MSG_GET) return fail(core, TWCC_BADPROTOCOL);
            return palette8(core, static_cast<TW_PALETTE8*>(data));
        default: return fail(core, TWCC_BADPROTOCOL);
        }
    }
    return fail(core, TWCC_BADPROTOCOL);
}

void ds_core_page_ready(DsCore* core, DsPage&& page)
{
    // Ignored unless enabled with no page pending, so a page arriving during a transfer is
    // dropped.
    if (core->state != DS_ENABLED) return;
    core->page = std::move(page);
    core->next_row = 0;
    core->state = DS_READY;
    notify(core, MSG_XFERREADY);
}

// Has no state check. It is meant to run inside more_pages during MSG_ENDXFER, where pending reads
// have_next.
void ds_core_next_page(DsCore* core, DsPage&& page)
{
    core->page = std::move(page);
    core->next_row = 0;
    core->have_next = true;
}

void ds_core_request_close(DsCore* core)
{
    // Sent only from state 5 onwards.
    if (core->state >= DS_ENABLED) notify(core, MSG_CLOSEDSREQ);
}

bool ds_core_enabled(const DsCore* core) { return core->state >= DS_ENABLED; }

// True from state 6, so sources refuse a new scan while a page is ready or in transfer.
bool ds_core_transferring(const DsCore* core) { return core->state >= DS_READY; }

// Takes effect for later queries and transfers, including one already under way.
void ds_core_set_misbehaviour(DsCore* core, const DsMisbehaviour& misbehaviour) { core->script = misbehaviour; }
