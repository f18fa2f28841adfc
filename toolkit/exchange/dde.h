// Open requests from other programs: the command strings they send over the service's socket,
// run in turn inside the poll loop, each request answered with what became of every command.
//
// A command string is a sequence of commands, each optionally in square brackets, with spaces
// allowed between all parts: open("path"), print("path"), printto("path", "printer"). Names ignore
// case. A quoted argument runs to the next double quote; two double quotes in a row stand for one
// double quote that is part of the argument. A request holds at most OS_REQUEST_MAX_LENGTH bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// The user message a print request raises. Its block holds the file type in word 10 (data[5]), and
// the addresses of the path and of the printer name (null for "print"), each over two words: words
// 11-12 and 13-14.
constexpr int32_t TK_MESSAGE_PRINT_FILE = 0x80145;
// Reads a print request's block.
void tk_print_request_read(const tk_user_message* message, int32_t* out_type, const char** out_path,
                           const char** out_printer);

// Starts answering requests for SERVICE (the program's name in lower case): creates the hidden
// window "osdde", which carries the DDE-server window flag, and listens on SERVICE's socket. When
// the socket cannot be had (another running copy of the program answers on it, or no private
// place for it exists) the program runs on without answering; that is no error.
tk_err tk_dde_start(const char* service);
// Whether requests are being answered.
bool tk_dde_serving();
// Stops answering and deletes "osdde" (shutdown and tests).
void tk_dde_stop();

// What became of one command: its name (empty for a parse that stopped early), its error or null,
// and whether the error is one to show the user (a file that failed to open) rather than only to
// tell the requester.
using tk_dde_outcome_fn = void (*)(const char* command, tk_err err, bool show, void* context);
// Parses and runs the commands of TEXT (LENGTH bytes), telling OUTCOME of each in turn. A parse
// that stops before the end of the text (bar spaces) ends with an outcome for no command and the
// error saying where.
void tk_dde_execute(const char* text, size_t length, tk_dde_outcome_fn outcome, void* context);
// The acknowledgement of a request: a line "OK <command>" for each command done, "ERROR
// <command>: <text>" for each that failed and "ERROR: <text>" for a parse that stopped early.
// The request was carried out in full when no line begins with "ERROR".

// Writes into OUT (SIZE bytes) the command string that opens PATH: [open("PATH")] with every
// double quote of PATH doubled. Error 30 when it does not fit.
tk_err tk_dde_open_command(const char* path, char* out, size_t size);
