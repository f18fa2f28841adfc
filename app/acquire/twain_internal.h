// The acquisition layer's session state, shared by its session and transfer parts.
#pragma once
#include "app/acquire/twain.h"
#include "platform/os_library.h"

struct TwainState {
    TW_IDENTITY app;        // the application identity (the manager sets its Id)
    TW_IDENTITY source;     // the source chosen or opened; all zero until then
    bool dsm_open;          // state 3
    bool source_open;       // state 4
    bool source_enabled;    // state 5
    bool transfer_expected;
    bool busy_acquiring;
    bool busy_selecting;
    os_hwnd parent;
    os_library library;
    DSMENTRYPROC dsm_entry;
    TW_STATUS last_status;
    int64_t unit_numerator;
    int64_t unit_denominator;
    bool have_pending;
    tk_error_block pending;     // the first error of the command
    twain_request* request;
    bool in_transfer;           // the transfer loop is running
};

extern TwainState twain;

// Sends a triplet from the application to DEST (null: the manager). A result other than success
// reads the status of DEST into twain.last_status (except for DAT_EVENT).
TW_UINT16 twain_call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

// twain_call that records the decoded error of OPERATION when the triplet does not succeed;
// whether it succeeded.
bool twain_do(const char* operation, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

// Records TEXT (tokens expanded) as the pending error unless one is pending already.
void twain_record(const char* text);
// Records an error block's text the same way.
void twain_record_error(tk_err err);
// Records the decoded error of OPERATION with RC and the last status.
void twain_record_decoded(const char* operation, TW_UINT16 rc);

bool twain_close_dsm();
bool twain_close_source();
bool twain_disable_source();
// Disables and closes the source and closes the manager, then tells the import layer.
void twain_end_session();

// Reads ICAP_UNITS of the source into the unit scale (1/1 when it cannot say).
void twain_read_units();

// The transfers announced by MSG_XFERREADY.
void twain_run_transfers();
