// The import layer's commands and session: the application identity, Select Source and Acquire
// for the current view, the strip buffer, and ending the session when its document or view goes.
#include "app/acquire/scan.h"

#include <cstring>

#include "app/acquire/scan_internal.h"
#include "app/core/appmsg.h"
#include "app/views/view.h"
#include "platform/os_window.h"
#include "toolkit/base/heap.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/broadcast.h"

// Shared with the callbacks in scan_image.cpp. A non-null doc marks the target of an open session,
// and the message handlers below match against it.
ScanImport scan;

namespace {

const tk_error_entry acquire_errors[] = {
    {ACQ_ERR_STRIP, "{ACQSTRIP}"},   {ACQ_ERR_TOO_MANY_ROWS, "{ACQROWS}"}, {ACQ_ERR_DEPTH, "{ACQDEPTH}"},
    {ACQ_ERR_PALETTE, "{ACQPAL}"},   {ACQ_ERR_NO_BUFFER, "{ACQBUF}"},      {ACQ_ERR_NO_SIZE, "{ACQSIZE}"},
    {ACQ_ERR_PLANES, "{ACQPLANE}"},  {ACQ_ERR_SHORT, "{ACQSHORT}"},        {ACQ_ERR_PLANAR_LENGTH, "{ACQPLEN}"},
    {0, nullptr},
};
tk_error_table_link acquire_errors_link;

// scan_allocate resizes this block and stores its address in scan.request.buffer, which is where
// transfer events read their strips from. scan_finished frees it.
uint8_t* strip_buffer = nullptr;  // heap block

// Zeroes the whole field first, so the text is always terminated even when it is cut to size - 1
// characters. SIZE must be at least 1.
void copy_text(char* out, size_t size, const char* text)
{
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 1);
}

TW_IDENTITY application_identity()
{
    TW_IDENTITY identity{};
    identity.Id = 0;
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_ENGLISH;
    identity.Version.Country = 44;
    copy_text(identity.Version.Info, sizeof identity.Version.Info, "Quorix");
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copy_text(identity.Manufacturer, sizeof identity.Manufacturer, "Tarnwick");
    copy_text(identity.ProductFamily, sizeof identity.ProductFamily, "Quorix");
    copy_text(identity.ProductName, sizeof identity.ProductName, "Quorix");
    return identity;
}

// Ends any open session on quit, whatever its target.
tk_err quitting(int32_t, void*, void*, intptr_t)
{
    twain_abort();
    return nullptr;
}

// Aborts only when the broadcast concerns the session's own document. The null check stops a null
// argument from matching when no session is open.
tk_err document_gone(int32_t, void*, void* argument, intptr_t)
{
    if (scan.doc && argument == scan.doc) twain_abort();
    return nullptr;
}

tk_err view_closing(int32_t, void*, void* argument, intptr_t)
{
    if (scan.view && argument == scan.view) twain_abort();
    return nullptr;
}

const struct {
    int32_t number;
    tk_tkmsg_fn fn;
} handlers[] = {
    {APPMSG_QUITTING, quitting},
    {APPMSG_DOCUMENT_GONE, document_gone},
    {APPMSG_VIEW_CLOSING, view_closing},
};

}  // namespace

// Points the request at the resized block, so the strips of the next transfer land there.
tk_err scan_allocate(uint32_t size)
{
    TK_TRY(tk_heap_resize(&strip_buffer, size));
    scan.request.buffer = strip_buffer;
    return nullptr;
}

// Called as the request's finished callback and by scan_shutdown. Clearing doc and view stops the
// message handlers from matching a session that has ended.
void scan_finished()
{
    // The session is over: the strip buffer goes however the session ended.
    tk_heap_free(&strip_buffer);
    scan.request.buffer = nullptr;
    scan_drop_image();
    scan.doc = nullptr;
    scan.view = nullptr;
}

tk_err scan_init()
{
    tk_register_errors(acquire_errors, &acquire_errors_link);
    TW_IDENTITY identity = application_identity();
    TK_TRY(twain_init(&identity, nullptr));
    for (const auto& entry : handlers) TK_TRY(tk_register_tkmsg(entry.number, nullptr, entry.fn));
    return nullptr;
}

void scan_shutdown()
{
    twain_shutdown();
    // Removes the same three entries that scan_init registered.
    for (const auto& entry : handlers) tk_deregister_tkmsg(entry.number, nullptr, entry.fn);
    scan_finished();
}

tk_err scan_select_source()
{
    // With no current view, the source is selected without an owner window.
    return twain_select_source(current_view ? current_view->window : nullptr);
}

tk_err scan_acquire() { return scan_acquire_ui(1); }

tk_err scan_acquire_ui(int32_t show_ui)
{
    View* view = current_view;
    // Returns without error when there is no view with a document, or when a session is already
    // open. This keeps a second Acquire from overwriting the request of a running one.
    if (!view || !view->document || twain_session_open()) return nullptr;
    // The record is zeroed, then filled: memory transfers, and the callbacks of this layer.
    std::memset(&scan.request, 0, sizeof scan.request);
    scan.request.flags = TWAIN_REQUEST_MECHANISM;
    scan.request.mechanism = 2;
    scan.request.finished = scan_finished;
    scan.request.transfer_event = scan_transfer_event;
    scan.request.allocate_buffer = scan_allocate;
    scan.request.begin_image = scan_begin_image;
    scan.request.palette = scan_palette;
    // The target is set before twain_acquire, so callbacks that arrive during the call find it.
    scan.doc = view->document;
    scan.view = view;
    scan.images_done = 0;
    os_hwnd window = view->window;
    // The view's window is disabled for the call and enabled again afterwards, whatever the
    // result.
    if (window) os_enable_window(window, false);
    tk_err err = twain_acquire(window, show_ui, 1, &scan.request);
    if (window) os_enable_window(window, true);
    // If no session remains open, because it failed or ended within the call, the target is
    // cleared. Otherwise it stays set for images that arrive later.
    if (!twain_session_open()) {
        scan.doc = nullptr;
        scan.view = nullptr;
    }
    return err;
}
