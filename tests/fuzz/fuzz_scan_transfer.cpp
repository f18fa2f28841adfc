// Fuzzes the application's side of a scan: a stand-in source manager answers every triplet of a
// session from the input (image information, units, layout, palette, buffer size, strips that
// claim any rows, row lengths and byte counts, pending counts). Whatever the source claims, the
// program writes only inside its buffer and its image, and the document keeps its frames or
// gains complete ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/acquire/scan.h"
#include "app/acquire/twain.h"
#include "app/core/document.h"
#include "app/views/view.h"
#include "platform/os_msgbox.h"
#include "platform/os_registry.h"
#include "tools/qxconvert/headless.h"

namespace {

// Shared by every answer of stand_in and reset at the start of each input, so the order in which
// the program asks decides which bytes each answer takes.
struct Input {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    uint32_t take(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | (at < size ? data[at++] : 0);
        return value;
    }
    // Image information and strips fail once this holds, and no more transfers are pending, so an
    // exhausted input ends the session.
    bool done() const { return at >= size; }
} in;

DSMENTRYPROC app_callback = nullptr;
// Counts end-of-transfer answers within one input; from the sixth on, no transfer is pending, so
// one input brings at most six images.
int images = 0;

// Answers a capability get with a one-value container from malloc, left in hContainer for the
// program to read.
TW_UINT16 one_value(TW_MEMREF data, uint32_t value)
{
    auto* cap = static_cast<TW_CAPABILITY*>(data);
    auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
    one->ItemType = TWTY_UINT16;
    one->Item = value;
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = one;
    return TWRC_SUCCESS;
}

// Plays the source manager: control triplets let the session open and record the callback, while
// image triplets take their values from the input.
TW_UINT16 stand_in(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (dg == DG_CONTROL) {
        switch (dat) {
        case DAT_PARENT: return TWRC_SUCCESS;
        case DAT_IDENTITY:
            if (msg == MSG_OPENDS) static_cast<TW_IDENTITY*>(data)->Id = 1;
            return TWRC_SUCCESS;
        case DAT_CALLBACK:
            app_callback = reinterpret_cast<DSMENTRYPROC>(static_cast<TW_CALLBACK*>(data)->CallBackProc);
            return TWRC_SUCCESS;
        case DAT_STATUS: static_cast<TW_STATUS*>(data)->ConditionCode = static_cast<TW_UINT16>(in.take(1) % 20); return TWRC_SUCCESS;
        case DAT_USERINTERFACE: return TWRC_SUCCESS;
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            // Every event is reported as ready to transfer, so the first filtered message starts
            // the image transfers.
            event->TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        case DAT_CAPABILITY: {
            auto* cap = static_cast<TW_CAPABILITY*>(data);
            if (msg == MSG_SET) return TWRC_SUCCESS;
            // A capability get fails when the byte is a multiple of four; units get 0 to 7, other
            // capabilities 0 or 1.
            if (in.take(1) % 4 == 0) return TWRC_FAILURE;
            return one_value(data, cap->Cap == ICAP_UNITS ? in.take(1) % 8 : in.take(1) % 2);
        }
        case DAT_SETUPMEMXFER: {
            auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
            if (in.take(1) % 16 == 0) return TWRC_FAILURE;
            setup->MinBufSize = 1;
            setup->MaxBufSize = 1 << 20;
            // The preferred size spans 0 to 69999, so it can fall below the stated minimum of 1.
            setup->Preferred = in.take(3) % 70000;
            return TWRC_SUCCESS;
        }
        case DAT_PENDINGXFERS: {
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            pending->Count = msg == MSG_ENDXFER && !in.done() && ++images < 6 ? static_cast<TW_UINT16>(in.take(1) % 3) : 0;
            return TWRC_SUCCESS;
        }
        default: return TWRC_FAILURE;
        }
    }
    switch (dat) {
    case DAT_IMAGEINFO: {
        if (in.done()) return TWRC_FAILURE;
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        std::memset(info, 0, sizeof *info);
        // Width spans -2 to 397; the length goes through int16_t, giving -299 to 299.
        info->ImageWidth = static_cast<TW_INT32>(in.take(2) % 400) - 2;
        info->ImageLength = static_cast<TW_INT32>(static_cast<int16_t>(in.take(2))) % 300;
        const TW_INT16 depths[] = {1, 8, 24, 4, 2, 16, 32, 12, 0, -1};
        info->BitsPerPixel = depths[in.take(1) % 10];
        info->Planar = static_cast<TW_BOOL>(in.take(1) % 2);
        info->PixelType = static_cast<TW_INT16>(in.take(1) % 5);
        // Both parts come straight from the input, so a resolution can be zero or negative.
        info->XResolution = TW_FIX32{static_cast<TW_INT16>(in.take(2)), static_cast<TW_UINT16>(in.take(2))};
        info->YResolution = info->XResolution;
        return TWRC_SUCCESS;
    }
    case DAT_IMAGELAYOUT: {
        auto* layout = static_cast<TW_IMAGELAYOUT*>(data);
        layout->Frame.Left = TW_FIX32{static_cast<TW_INT16>(in.take(2)), static_cast<TW_UINT16>(in.take(2))};
        layout->Frame.Top = layout->Frame.Left;
        return in.take(1) % 3 ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    case DAT_PALETTE8: {
        auto* palette = static_cast<TW_PALETTE8*>(data);
        // Up to 319 colours, more than the 256 entries a TW_PALETTE8 holds.
        palette->NumColors = static_cast<TW_UINT16>(in.take(2) % 320);
        return in.take(1) % 5 ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    case DAT_IMAGEMEMXFER: {
        auto* xfer = static_cast<TW_IMAGEMEMXFER*>(data);
        TW_MEMORY memory = xfer->Memory;
        if (in.done()) return TWRC_FAILURE;
        // Values 0 to 5 report a strip with more to come, 6 and 7 the last strip, 8 a cancel and 9
        // a failure.
        uint32_t choice = in.take(1) % 10;
        xfer->BytesPerRow = in.take(2) % 2000;
        xfer->Rows = in.take(2) % 300;
        // Any 24-bit count, which may exceed both the buffer length and rows times bytes per row.
        uint32_t written = in.take(3);
        xfer->BytesWritten = written;
        // A source writes inside the buffer it is given; what it claims is another matter.
        uint32_t length = memory.Length;
        // Only the smaller of the buffer length and the claimed count is filled: a claim of 5000
        // into a 4096-byte buffer writes 4096 bytes.
        uint32_t fill = std::min(length, written);
        if (memory.TheMem) std::memset(memory.TheMem, static_cast<int>(in.take(1)), fill);
        if (choice < 6) return TWRC_SUCCESS;
        if (choice < 8) return TWRC_XFERDONE;
        return choice == 8 ? TWRC_CANCEL : TWRC_FAILURE;
    }
    default: return TWRC_FAILURE;
    }
}

// Answers every message box at once without showing it.
int quiet_box(const char*, const char*, unsigned) { return OS_IDOK; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // An installation of its own: the registry names a folder holding the configuration file.
    static std::string home = "/tmp/qx-fuzz-scan-" + std::to_string(getpid());
    mkdir(home.c_str(), 0700);
    // An empty configuration file in that folder; the registry's default value below names the
    // folder.
    std::fclose(std::fopen((home + "/config.txt").c_str(), "w"));
    setenv("QUORIX_REGISTRY", (home + "/registry").c_str(), 1);
    setenv("XDG_CACHE_HOME", home.c_str(), 1);
    os_hkey key = nullptr;
    if (os_reg_create_key(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", OS_KEY_WRITE, &key) == 0) {
        os_reg_set_value(key, "", OS_REG_SZ, home.c_str(), home.size() + 1);
        os_reg_close_key(key);
    }
    if (tk_err err = headless_start("fuzz")) {
        std::fprintf(stderr, "start-up failed: %s\n", err->text);
        std::abort();
    }
    os_set_message_box_hook(quiet_box);
    // Sends the program's TWAIN calls to stand_in.
    twain_set_manager_entry(stand_in);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    in = Input{data, size, 0};
    images = 0;
    Document* doc = nullptr;
    if (doc_new(&doc)) return 0;
    View view{};
    view.document = doc;
    // A parent that is no live window: enough for the session, which only passes it on.
    view.window = reinterpret_cast<os_hwnd>(&view);
    current_view = &view;
    current_document = doc;
    // The notification message goes through the filter only when acquisition started and a session
    // opened; the DAT_EVENT answer then begins the transfers.
    if (!scan_acquire_ui(1) && twain_session_open()) {
        os_msg message{};
        message.message = TWAIN_NOTIFY_MESSAGE;
        bool claimed = false;
        os_lresult result = 0;
        intptr_t spare = 0;
        twain_filter(&message, nullptr, &claimed, &result, &spare);
    }
    // Closes whatever the transfers left open before the frames are checked.
    twain_abort();
    // Each frame the document holds must have an image of at least one pixel each way.
    for (int32_t i = 0; i < doc->frame_count; ++i) {
        const FrameState* state = doc->frames[i].state;
        if (!state || !state->image || state->image->width < 1 || state->image->height < 1) std::abort();
    }
    current_view = nullptr;
    current_document = nullptr;
    doc_destroy(&doc);
    return 0;
}
