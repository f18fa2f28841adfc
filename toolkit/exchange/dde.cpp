// Open requests: the hidden server window, the command-string parser, running each command and
// acknowledging the request with the outcome of every command.
#include "toolkit/exchange/dde.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os_requests.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/base/strings.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/parts.h"
#include "toolkit/exchange/hidden_window.h"
#include "toolkit/exchange/loadfile.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// Created once by tk_dde_start and reused if it is called again; tk_dde_stop deletes it.
// tk_part_dde_message answers only messages sent to this window.
os_hwnd server_window = nullptr;
// Empty means no service is named, and tk_part_dde_message then declines every message.
// tk_dde_start fills it with tk_strncpy_quiet, bounded to its 64 bytes.
char service_name[64] = "";
// What os_request_listen returned. False when the socket could not be had, which tk_dde_start does
// not treat as an error.
bool serving = false;

// Words of a print request's block (counted from the start of the block, data[0] being word 5).
constexpr int word_type = 10 - 5;
// The path and printer words sit two apart, so an address copied in at data[6] may take data[6]
// and data[7] without reaching the printer's address at data[8].
constexpr int word_path = 11 - 5;
constexpr int word_printer = 13 - 5;

// Copies the address's bytes with memcpy rather than storing through a cast, so nothing is assumed
// about the alignment of the data words. get_address reads them back the same way, and a null
// written reads back as null.
void put_address(tk_user_message* message, int word, const void* address)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    std::memcpy(&message->data[word], &value, sizeof value);
}

const char* get_address(const tk_user_message* message, int word)
{
    uintptr_t value = 0;
    std::memcpy(&value, &message->data[word], sizeof value);
    return reinterpret_cast<const char*>(value);
}

// Ignores case, so "OPEN" and "Open" both match "open".
bool same_name(const std::string& name, const char* wanted) { return tk_stricmp(name.c_str(), wanted) == 0; }

// The command string being read.
struct Parser {
    const char* text;
    size_t length;
    // Index of the next unread byte. It never passes LENGTH, because peek returns '\0' at the end,
    // and no caller takes '\0'.
    size_t at;

    bool end() const { return at >= length; }
    char peek() const { return end() ? '\0' : text[at]; }
    void skip_spaces()
    {
        while (!end() && text[at] == ' ') ++at;
    }
    bool take(char wanted)
    {
        skip_spaces();
        if (peek() != wanted) return false;
        ++at;
        return true;
    }
    // Reads letters and digits only. For "[(" this gives an empty name, which tk_dde_execute
    // treats as a syntax error.
    std::string name()
    {
        skip_spaces();
        const size_t start = at;
        while (!end() && std::isalnum(static_cast<unsigned char>(text[at]))) ++at;
        return std::string(text + start, at - start);
    }
    // A quoted argument ("" inside it stands for one quote); without an opening quote, empty.
    // False for an argument holding a zero byte, which no path can.
    bool argument(std::string* out)
    {
        out->clear();
        skip_spaces();
        // open() therefore runs with an empty path.
        if (peek() != '"') return true;
        ++at;
        while (!end()) {
            const char c = text[at++];
            if (c == '"') {
                // Tracing "a""b": a is kept, then a quote followed by a quote keeps one quote,
                // then b is kept, and the lone closing quote ends the argument with a"b.
                if (peek() != '"') return true;
                ++at;
            } else if (c == '\0') {
                return false;
            }
            out->push_back(c);
        }
        // An unclosed quote reads to the end and still returns true; tk_dde_execute's end() check
        // then stops the parse.
        return true;
    }
};

void run_open(const std::string& path, tk_dde_outcome_fn outcome, void* context)
{
    bool handled = false;
    tk_err err = tk_load_file(path.c_str(), 0, &handled);
    if (err) {
        // Load errors are marked to be shown to the user. tk_load_file may instead keep the load
        // until the poll loop starts, which counts as handled.
        outcome("open", err, true, context);
    } else if (!handled) {
        // Nothing takes files of this type: nothing happens, and the requester is told so.
        outcome("open", tk_make_error(TK_ERR_UNKNOWN_FILE_TYPE), false, context);
    } else {
        outcome("open", nullptr, false, context);
    }
}

void run_print(const char* command, const std::string& path, const std::string* printer, tk_dde_outcome_fn outcome,
               void* context)
{
    // The path and printer addresses point into tk_dde_execute's strings, which it overwrites for
    // the next command.
    tk_user_message message{};
    message.size = static_cast<int32_t>(sizeof message);
    message.action = TK_MESSAGE_PRINT_FILE;
    message.data[word_type] = tk_type_from_name(path.c_str());
    put_address(&message, word_path, path.c_str());
    put_address(&message, word_printer, printer ? printer->c_str() : nullptr);
    const bool unclaimed = tk_raise_message_block(&message);
    // No claim on the message is an error for the requester only, never shown.
    outcome(command, unclaimed ? tk_make_error_text(0, "{DDENONE}") : nullptr, false, context);
}

// The acknowledgement being built, and the errors to show once it has gone.
struct Answer {
    std::string reply;
    std::vector<tk_error_block> to_show;
};

// Appends one acknowledgement line. For example "OK open\n", "ERROR print: <text>\n", or "ERROR:
// <text>\n" when the command is empty. Errors to show are copied, so they outlive the call that
// made them.
void collect(const char* command, tk_err err, bool show, void* context)
{
    auto* answer = static_cast<Answer*>(context);
    if (!err) {
        answer->reply.append("OK ").append(command).push_back('\n');
        return;
    }
    answer->reply.append("ERROR");
    if (*command) answer->reply.append(" ").append(command);
    answer->reply.append(": ").append(err->text).push_back('\n');
    if (show) answer->to_show.push_back(*err);
}

void answer_request(os_request* request)
{
    Answer answer;
    size_t length = 0;
    const char* text = os_request_text(request, &length);
    if (text) {
        tk_dde_execute(text, length, collect, &answer);
    } else {
        // os_request_text returns null for a request that is too long, and LENGTH is reported in
        // the message.
        collect("", tk_make_error_text(0, "{DDELONG}", static_cast<unsigned long>(length)), false, &answer);
    }
    // The requester hears first; a message box about a file that failed to open must not keep it
    // waiting.
    os_request_acknowledge(request, answer.reply.c_str());
    for (const tk_error_block& block : answer.to_show) tk_report_error(&block);
}

}  // namespace

void tk_print_request_read(const tk_user_message* message, int32_t* out_type, const char** out_path,
                           const char** out_printer)
{
    *out_type = message->data[word_type];
    *out_path = get_address(message, word_path);
    *out_printer = get_address(message, word_printer);
}

// A listening failure leaves serving false but still returns no error. A failure to create the
// window returns before any name is kept.
tk_err tk_dde_start(const char* service)
{
    if (!server_window) TK_TRY(tk_hidden_window_create("osdde", TK_WF_DDE_SERVER, &server_window));
    tk_strncpy_quiet(service_name, service, sizeof service_name);
    serving = os_request_listen(service_name, server_window);
    return nullptr;
}

bool tk_dde_serving() { return serving; }

void tk_dde_stop()
{
    os_request_stop();
    serving = false;
    service_name[0] = '\0';
    if (server_window) tk_delete_window(server_window);
    server_window = nullptr;
}

// Commands run as they are parsed, so those before a syntax error, and the one just before a
// missing ')' or ']', have already run when the error is told.
void tk_dde_execute(const char* text, size_t length, tk_dde_outcome_fn outcome, void* context)
{
    Parser parser{text, length, 0};
    std::string first;
    std::string second;
    for (;;) {
        parser.skip_spaces();
        if (parser.end()) return;
        const bool bracketed = parser.take('[');
        const std::string name = parser.name();
        // More text must follow the name, or there can be no '(' and argument.
        if (name.empty() || parser.end() || !parser.take('(')) break;
        // A zero byte inside the argument, or nothing left after it (for example an unclosed
        // open("a), stops the parse before the command runs.
        if (!parser.argument(&first) || parser.end()) break;
        if (same_name(name, "open")) {
            run_open(first, outcome, context);
        } else if (same_name(name, "print")) {
            run_print("print", first, nullptr, outcome, context);
        } else if (same_name(name, "printto")) {
            if (!parser.take(',') || !parser.argument(&second) || parser.end()) break;
            run_print("printto", first, &second, outcome, context);
        } else {
            // The parse goes on after an unknown name, but only a single argument is read for it,
            // so foo("a","b") stops at the comma.
            outcome(name.c_str(), tk_make_error_text(0, "{DDEUNKNOWN}", name.c_str()), false, context);
        }
        if (!parser.take(')')) break;
        if (bracketed && !parser.take(']')) break;
    }
    // The position is 1-based. For "open(x)" the argument is empty, open runs with "", and
    // take(')') fails at 'x' with at=5, so 6 is reported.
    outcome("", tk_make_error_text(0, "{DDESYNTAX}", static_cast<int>(parser.at + 1)), false, context);
}

// For a"b the command is [open("a""b")]: 14 characters plus the terminator, so SIZE must be at
// least 15.
tk_err tk_dde_open_command(const char* path, char* out, size_t size)
{
    std::string command = "[open(\"";
    for (const char* at = path; *at; ++at) {
        command.push_back(*at);
        if (*at == '"') command.push_back('"');
    }
    command.append("\")]");
    if (command.size() >= size) return tk_make_error_f(TK_ERR_STRING_TOO_LONG, "open");
    std::memcpy(out, command.c_str(), command.size() + 1);
    return nullptr;
}

bool tk_part_dde_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam, os_lresult* out_result)
{
    // Until a service is named, and on any other window, the messages are the default procedure's.
    if (!service_name[0] || window != server_window || !(tk_get_window_flags(window) & TK_WF_DDE_SERVER)) return false;
    // Other messages to the server window go to the default procedure.
    if (message != WM_DDE_EXECUTE) return false;
    // WM_DDE_EXECUTE's wparam carries the platform request, which answer_request acknowledges
    // before any error is shown.
    answer_request(reinterpret_cast<os_request*>(wparam));
    *out_result = 0;
    return true;
}
