// The acquisition layer's session: the source manager and the source opened and closed, Select
// Source, Acquire, abort, and the message filter that runs the session inside the poll loop.
#include "app/acquire/twain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/acquire/twain_internal.h"
#include "platform/os_window.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/handlers.h"

// The one session state, shared with the other acquisition files. dsm_open, source_open and
// source_enabled record which of the three steps has succeeded, and each close step checks them in
// reverse order.
TwainState twain;

namespace {

// twain_init registers the filter only once, and twain_shutdown removes it.
bool filter_registered = false;
DSMENTRYPROC stand_in = nullptr;  // the manager's stand-in, when one is set

// The manager's notifications arrive here (on the main thread) and join the queue, where the
// filter offers them to the source like every other message.
TW_UINT16 notify(TW_IDENTITY* origin, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF)
{
    // With no origin there is no Id to carry in the lparam, so the call fails.
    if (!origin) return TWRC_FAILURE;
    os_post_message(nullptr, TWAIN_NOTIFY_MESSAGE, msg, static_cast<os_lparam>(origin->Id));
    return TWRC_SUCCESS;
}

void clear_pending() { twain.have_pending = false; }

// Returns the first error recorded since clear_pending, or null if there is none.
tk_err pending_error() { return twain.have_pending ? &twain.pending : nullptr; }

// The manager's library lives with the program's other run-time libraries, and is only ever
// loaded from there by its absolute path.
bool open_dsm()
{
    if (twain.dsm_open) return true;
    char path[4096];
    if (stand_in) {
        twain.dsm_entry = stand_in;
    } else {
        // The library is loaded once and kept across sessions. It is freed only on a failure here
        // or in twain_shutdown.
        if (!twain.library && os_library_path("qxdsm.so", path, sizeof path)) twain.library = os_load_library(path);
        twain.dsm_entry = twain.library
                              ? reinterpret_cast<DSMENTRYPROC>(os_library_symbol(twain.library, TWAIN_DSM_ENTRY_NAME))
                              : nullptr;
        if (!twain.dsm_entry) {
            // A library with no entry symbol is unloaded, so the next attempt loads it again.
            os_free_library(twain.library);
            twain.library = nullptr;
            twain.dsm_entry = nullptr;
            twain_record("{TWDLL1}\n{TWDLL2}");
            return false;
        }
    }
    TW_HANDLE parent = twain.parent;
    // The triplet gets the address of a local copy of the parent handle.
    if (!twain_do("DG_CONTROL/DAT_PARENT/MSG_OPENDSM", nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent))
        return false;
    twain.dsm_open = true;
    return true;
}

bool open_source()
{
    if (!twain.dsm_open) {
        twain_record("{TWOPEN}\n{TWNODSM}");
        return false;
    }
    if (twain.source_open) return true;
    TW_UINT16 rc = twain_call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &twain.source);
    if (rc == TWRC_FAILURE) {
        twain_record_decoded("DG_CONTROL/DAT_IDENTITY/MSG_OPENDS", rc);
        return false;
    }
    // Any result other than success or failure is recorded as unknown, with no status decoded.
    if (rc != TWRC_SUCCESS) {
        twain_record("{TWUNKRC}");
        return false;
    }
    // This is set before the callback step, because twain_close_source refuses to act on a source
    // that is not marked open.
    twain.source_open = true;
    // Where there is no system queue for the source to post to, its notifications come back
    // through this callback.
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&notify);
    if (!twain_do("DG_CONTROL/DAT_CALLBACK/MSG_REGISTER_CALLBACK", &twain.source, DG_CONTROL, DAT_CALLBACK,
                  MSG_REGISTER_CALLBACK, &callback)) {
        // If the callback cannot be registered, the source is closed again, so the session never
        // goes on with a source that is half set up.
        twain_close_source();
        return false;
    }
    return true;
}

// MSG_SET of ICAP_XFERMECH to memory.
bool set_memory_transfers()
{
    // The one-value container is freed after the call whether or not the call succeeded.
    auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
    if (!one) {
        twain_record("{TWMEM}");
        return false;
    }
    one->ItemType = TWTY_UINT16;
    one->Item = TWSX_MEMORY;
    TW_CAPABILITY cap{};
    cap.Cap = ICAP_XFERMECH;
    cap.ConType = TWON_ONEVALUE;
    cap.hContainer = one;
    bool done = twain_do("MSG_SET of ICAP_XFERMECH", &twain.source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    std::free(one);
    return done;
}

void send_layout(const twain_request* request)
{
    // Reads the source's unit ratio just before the request's millipoint frame is converted with
    // it.
    twain_read_units();
    TW_IMAGELAYOUT layout{};
    layout.Frame.Left = twain_millipoints_to_fix32(request->frame_left, twain.unit_numerator, twain.unit_denominator);
    layout.Frame.Top = twain_millipoints_to_fix32(request->frame_top, twain.unit_numerator, twain.unit_denominator);
    layout.Frame.Right = twain_millipoints_to_fix32(request->frame_right, twain.unit_numerator, twain.unit_denominator);
    layout.Frame.Bottom = twain_millipoints_to_fix32(request->frame_bottom, twain.unit_numerator, twain.unit_denominator);
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    // The result is not checked: if the source refuses the layout, the acquisition goes on with
    // its own.
    twain_call(&twain.source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
}

bool enable_source(int32_t show_ui, int32_t close_mode)
{
    if (!twain.source_open) {
        twain_record("{TWENABLE}\n{TWNOSRC}");
        return false;
    }
    if (twain.source_enabled) {
        twain_record("{TWENABLED}");
        return false;
    }
    TW_USERINTERFACE ui{};
    // The UI is non-modal and has the parent window as its parent.
    ui.ShowUI = show_ui ? 1 : 0;
    ui.ModalUI = 0;
    ui.hParent = twain.parent;
    if (!twain_do("DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS", &twain.source, DG_CONTROL, DAT_USERINTERFACE,
                  MSG_ENABLEDS, &ui))
        return false;
    twain.source_enabled = true;
    twain.busy_acquiring = true;
    // The filter runs transfers only if close_mode was non-zero; otherwise a transfer-ready
    // message is recorded as an error.
    twain.transfer_expected = close_mode != 0;
    return true;
}

}  // namespace

TW_UINT16 twain_call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // With no entry, the call fails and no status is saved.
    if (!twain.dsm_entry) return TWRC_FAILURE;
    TW_UINT16 rc = twain.dsm_entry(&twain.app, dest, dg, dat, msg, data);
    // Event calls are skipped, because they run for every message and often return something other
    // than success. For other failures the condition code is saved for twain_record_decoded, or
    // TWCC_BUMMER if the status itself cannot be read.
    if (rc != TWRC_SUCCESS && dat != DAT_EVENT) {
        TW_STATUS status{};
        if (twain.dsm_entry(&twain.app, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS)
            twain.last_status = status;
        else
            twain.last_status = TW_STATUS{TWCC_BUMMER, 0};
    }
    return rc;
}

bool twain_do(const char* operation, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    TW_UINT16 rc = twain_call(dest, dg, dat, msg, data);
    if (rc == TWRC_SUCCESS) return true;
    // Decodes using the status that twain_call has just saved.
    twain_record_decoded(operation, rc);
    return false;
}

void twain_record(const char* text)
{
    // The first error wins: later records are dropped until clear_pending, so a command reports
    // the cause and not what follows from it.
    if (twain.have_pending) return;
    twain.have_pending = true;
    twain.pending.number = 0;
    tk_strncpy_quiet(twain.pending.text, text, sizeof twain.pending.text);
    tk_msg_expand(twain.pending.text, sizeof twain.pending.text);
}

void twain_record_error(tk_err err)
{
    if (err) twain_record(err->text);
}

void twain_record_decoded(const char* operation, TW_UINT16 rc)
{
    // The status must come from the failing call just made, so this has to follow that call
    // directly.
    char text[sizeof twain.pending.text];
    twain_decode(operation, rc, twain.last_status.ConditionCode, text, sizeof text);
    twain_record(text);
}

bool twain_close_dsm()
{
    // The source has to be closed before the manager can be.
    if (twain.source_open) {
        twain_record("{TWSRCOPEN}");
        return false;
    }
    if (!twain.dsm_open) {
        twain_record("{TWCLOSEDSM}\n{TWDSMNOT}");
        return false;
    }
    TW_HANDLE parent = twain.parent;
    if (!twain_do("DG_CONTROL/DAT_PARENT/MSG_CLOSEDSM", nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent))
        return false;
    twain.dsm_open = false;
    twain.source.Id = 0;
    return true;
}

bool twain_close_source()
{
    if (!twain.source_open) {
        twain_record("{TWCLOSESRC}\n{TWSRCNOT}");
        return false;
    }
    // An enabled source has to be disabled before it is closed.
    if (twain.source_enabled) {
        twain_record("{TWCLOSESRC}\n{TWSRCENABLED}");
        return false;
    }
    if (!twain_do("DG_CONTROL/DAT_IDENTITY/MSG_CLOSEDS", nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &twain.source))
        return false;
    twain.source_open = false;
    twain.busy_acquiring = false;
    // The next opening asks the manager for its default source again.
    twain.source.Id = 0;
    std::memset(twain.source.ProductName, 0, sizeof twain.source.ProductName);
    return true;
}

bool twain_disable_source()
{
    // A source that is already disabled counts as success, so teardown paths can call this without
    // checking.
    if (!twain.source_enabled) return true;
    TW_USERINTERFACE ui{};
    ui.hParent = twain.parent;
    if (!twain_do("DG_CONTROL/DAT_USERINTERFACE/MSG_DISABLEDS", &twain.source, DG_CONTROL, DAT_USERINTERFACE,
                  MSG_DISABLEDS, &ui))
        return false;
    twain.source_enabled = false;
    return true;
}

void twain_end_session()
{
    // Tears down in reverse order of opening, each step checked against its flag. The request's
    // finished callback runs last.
    twain_disable_source();
    if (twain.source_open) twain_close_source();
    if (twain.dsm_open) twain_close_dsm();
    twain.transfer_expected = false;
    twain.busy_acquiring = false;
    twain_request* request = twain.request;
    if (request && request->finished) request->finished();
}

tk_err twain_init(const TW_IDENTITY* identity, os_hwnd parent)
{
    // The identity is copied, and later calls pass it as the application's identity.
    std::memcpy(&twain.app, identity, sizeof twain.app);
    twain.parent = parent;
    if (!filter_registered) {
        TK_TRY(tk_register_filter_all(nullptr, twain_filter));
        filter_registered = true;
    }
    return nullptr;
}

void twain_shutdown()
{
    twain_abort();
    if (filter_registered) tk_deregister_filter_all(nullptr, twain_filter);
    filter_registered = false;
    os_free_library(twain.library);
    // Everything but the application identity is reset. stand_in lives outside twain, so it
    // survives, and open_dsm puts it back into dsm_entry.
    TW_IDENTITY app = twain.app;
    twain = TwainState{};
    twain.app = app;
}

tk_err twain_select_source(os_hwnd window)
{
    // Any old error is cleared so the returned error belongs to this command.
    clear_pending();
    // The source of a session under way cannot be changed: the command does nothing then.
    if (twain.busy_acquiring || twain.busy_selecting) return nullptr;
    twain.busy_selecting = true;
    twain.parent = window;
    // The manager is opened only for the selection dialog and closed afterwards. The parent window
    // is disabled while the dialog is up.
    if (!twain.busy_acquiring) open_dsm();
    if (twain.source_open) {
        twain_record("{TWALREADY1}\n{TWALREADY2}");
    } else if (twain.dsm_open) {
        if (window) os_enable_window(window, false);
        TW_IDENTITY chosen{};
        TW_UINT16 rc = twain_call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
        rc = twain_call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
        // On success, the chosen identity becomes twain.source for the next MSG_OPENDS; a cancel
        // records nothing.
        if (rc == TWRC_SUCCESS)
            twain.source = chosen;
        else if (rc != TWRC_CANCEL)
            twain_record_decoded("DG_CONTROL/DAT_IDENTITY/MSG_USERSELECT", rc);
    }
    if (twain.dsm_open && !twain.busy_acquiring) twain_close_dsm();
    if (window) os_enable_window(window, true);
    twain.busy_selecting = false;
    return pending_error();
}

tk_err twain_acquire(os_hwnd window, int32_t show_ui, int32_t close_mode, twain_request* request)
{
    clear_pending();
    // Returns null silently if a session or a selection is already under way.
    if (twain.busy_acquiring || twain.busy_selecting || twain.source_open) return nullptr;
    twain.transfer_expected = false;
    twain.request = request;
    twain.parent = window;
    if (!open_dsm()) return pending_error();
    if (!open_source()) {
        twain_close_dsm();
        return pending_error();
    }
    // Steps run in order: manager, source, memory transfers, optional layout, enable. Any failure
    // closes what was opened. After success the session goes on in the filter, which ends it.
    bool mechanism_set = set_memory_transfers();
    if (mechanism_set && request && (request->flags & TWAIN_REQUEST_LAYOUT)) send_layout(request);
    bool enabled = mechanism_set && enable_source(show_ui, close_mode);
    if (!enabled) {
        twain_close_source();
        twain_close_dsm();
    }
    return pending_error();
}

void twain_abort()
{
    // When nothing is open, this returns without calling the request's finished callback.
    if (!twain.dsm_open && !twain.source_open) return;
    // A transfer under way (the filter's loop) ends itself once its current triplet returns.
    if (twain.source_enabled) twain_disable_source();
    if (twain.source_open) twain_close_source();
    if (twain.dsm_open) twain_close_dsm();
    twain.transfer_expected = false;
    twain.busy_acquiring = false;
    twain_request* request = twain.request;
    if (request && request->finished) request->finished();
}

tk_err twain_filter(os_msg* message, void*, bool* claimed, os_lresult*, intptr_t*)
{
    // Runs for every message. It does nothing unless a source is open with a parent; in_transfer
    // keeps messages that arrive during twain_run_transfers from being offered again.
    if (!twain.parent || !twain.dsm_open || !twain.source_open || twain.in_transfer) return nullptr;
    TW_EVENT event{};
    event.pEvent = message;
    event.TWMessage = MSG_NULL;
    TW_UINT16 rc = twain_call(&twain.source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    TW_UINT16 what = event.TWMessage;
    switch (what) {
    case MSG_XFERREADY:
        if (twain.transfer_expected)
            twain_run_transfers();
        else
            twain_record("{TWSTATE5}");
        break;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        // The source and manager close only if disabling works; otherwise the session stays as it
        // is.
        if (twain_disable_source()) {
            twain_close_source();
            twain_close_dsm();
            twain.transfer_expected = false;
            if (twain.request && twain.request->finished) twain.request->finished();
        }
        break;
    default: break;
    }
    // Only messages the source reports as its own are claimed; the rest reach the rest of the
    // program.
    if (rc == TWRC_DSEVENT) *claimed = true;
    return nullptr;
}

// A session counts as open from enabling until disabling.
bool twain_session_open() { return twain.source_enabled; }

void twain_set_manager_entry(DSMENTRYPROC entry)
{
    // Both are set: dsm_entry so the entry works at once, and stand_in so open_dsm uses it again
    // after a shutdown or a close.
    stand_in = entry;
    twain.dsm_entry = entry;
}
