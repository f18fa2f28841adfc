// A second start of the program: the files of its command line go to the running copy, one open
// request each, and the answers say whether each was opened.
#include "app/core/forward.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "platform/os_error.h"
#include "platform/os_requests.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/exchange/dde.h"
#include "toolkit/files/paths.h"

namespace {

// How long a request may wait for the running copy (which may be busy with a long process).
constexpr int answer_timeout_ms = 60000;

// PATH as an absolute path, relative ones taken from the current folder.
std::string absolute(const char* path)
{
    if (path[0] == '/') return path;
    std::vector<char> folder(TK_PATH_SIZE);
    if (!getcwd(folder.data(), folder.size())) return path;
    return std::string(folder.data()) + "/" + path;
}

// Writes TEXT to standard error after the program's name.
void complain(const char* program, const char* text) { std::fprintf(stderr, "%s: %s\n", program, text); }

struct Answers {
    const char* program;
    bool failed;
};

// Writes every "ERROR" line of the answer to standard error and notes that something failed.
void take_answer(int, const char* reply, void* context)
{
    auto* answers = static_cast<Answers*>(context);
    for (const char* line = reply; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (length >= 5 && std::strncmp(line, "ERROR", 5) == 0) {
            answers->failed = true;
            const char* text = std::strstr(line, ": ");
            const char* start = text && text < line + length ? text + 2 : line;
            complain(answers->program, std::string(start, line + length).c_str());
        }
        line += length + (end ? 1 : 0);
    }
}

}  // namespace

bool app_take_new_instance_option(int* argc, char** argv)
{
    bool found = false;
    int kept = 0;
    for (int i = 0; i < *argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], APP_NEW_INSTANCE_OPTION) == 0) {
            found = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    if (found) argv[kept] = nullptr;
    *argc = kept;
    return found;
}

bool app_forward_files(int argc, char** argv, int* out_status)
{
    *out_status = 0;
    if (argc < 2 || (argc == 2 && strcasecmp(argv[1], "-dde") == 0)) return false;
    Answers answers{tk_leaf_name(argv[0]), false};
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        std::vector<char> command(OS_REQUEST_MAX_LENGTH);
        if (tk_dde_open_command(absolute(argv[i]).c_str(), command.data(), command.size())) {
            // Too long for a request: no program could open it.
            char reason[128];
            os_error_text(ENAMETOOLONG, reason, sizeof reason);
            complain(answers.program, reason);
            answers.failed = true;
            continue;
        }
        commands.emplace_back(command.data());
    }
    std::vector<const char*> texts;
    for (const std::string& command : commands) texts.push_back(command.c_str());
    const int result = os_request_send(APP_REQUEST_SERVICE, texts.data(), static_cast<int>(texts.size()),
                                       answer_timeout_ms, take_answer, &answers);
    if (result == OS_REQUEST_NO_SERVER) return false;
    if (result == OS_REQUEST_FAILED) {
        char reason[128];
        os_error_text(os_last_error(), reason, sizeof reason);
        // The texts of the program's own messages, read for this one line.
        tk_msg_load(nullptr, "Messages.txt", nullptr);
        char text[256];
        tk_msg_format(sizeof text, text, "{DDENOANSWER}", reason);
        complain(answers.program, text);
        answers.failed = true;
    }
    *out_status = answers.failed ? 1 : 0;
    return true;
}
