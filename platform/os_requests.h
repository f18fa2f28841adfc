// Requests from other programs: a local socket for each user and service, through which a second
// start of the program (or a desktop launcher) hands its work to the one already running and gets
// an answer back.
//
// On the socket a message is a 32-bit little-endian length followed by that many bytes of text:
// the client sends a request, the server answers it with one acknowledgement, and the client may
// then send the next.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"

// The longest request text the server reads; a longer one is answered without being read.
constexpr size_t OS_REQUEST_MAX_LENGTH = 65536;

// The socket's path for SERVICE: "<service>-<uid>" in $XDG_RUNTIME_DIR when that folder is this
// user's own and open to no one else; otherwise "socket" in the folder /tmp/<service>-<uid>, which
// must be a real folder of this user's open to no one else (with CREATE it is made so when
// missing). False (last error set) when there is no such place or the path does not fit.
bool os_request_socket_path(const char* service, bool create, char* out, size_t size);

// --- the server ---------------------------------------------------------------------------------

// A request received, waiting for its acknowledgement.
struct os_request;

// Listens on SERVICE's socket. Each request is posted to WINDOW as WM_DDE_EXECUTE with the
// request in wparam; the window must acknowledge every one. A connection from a process of another
// user is closed before anything of it is read. False (last error set) when the socket cannot be
// had: EADDRINUSE when another running program is listening on it.
bool os_request_listen(const char* service, os_hwnd window);
// Stops listening and removes the socket; requests not yet acknowledged are dropped.
void os_request_stop();

// The request's text, NUL-terminated, and its length. Null for a request longer than
// OS_REQUEST_MAX_LENGTH, whose text was not read; *OUT_LENGTH then gives the length it announced.
const char* os_request_text(const os_request* request, size_t* out_length);
// Sends REPLY as the request's acknowledgement (to nobody when the client has gone) and frees the
// request. After a request whose text was not read, the connection is closed.
void os_request_acknowledge(os_request* request, const char* reply);

// --- the client ---------------------------------------------------------------------------------

enum : int {
    OS_REQUEST_SENT = 0,       // every request was acknowledged
    OS_REQUEST_NO_SERVER = 1,  // nothing listens: nothing was sent
    OS_REQUEST_FAILED = 2,     // the connection was refused, broke or timed out (last error set)
};
// Sends the COUNT TEXTS, one after the other, to the program listening on SERVICE's socket (when it
// runs as this user), waiting up to TIMEOUT_MS for each acknowledgement, which goes to ANSWER.
using os_request_answer = void (*)(int index, const char* reply, void* context);
int os_request_send(const char* service, const char* const* texts, int count, int timeout_ms, os_request_answer answer,
                    void* context);

// --- who is at the other end ------------------------------------------------------------------

// The user id of the process at the other end of the connected local socket FD; false when the
// system cannot tell.
bool os_socket_peer_uid(int fd, uint32_t* out_uid);
// Whether a peer running as PEER_UID may talk to a program running as OWN_UID: only the same user.
bool os_peer_allowed(uint32_t peer_uid, uint32_t own_uid);
