// Fuzzes the parser of open requests from other programs: any bytes are parsed and run without a
// crash or a hang, no command is run with a path holding a zero byte, and the open command made
// for a path (the first bytes up to a zero byte) parses back to exactly that path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os_message.h"
#include "toolkit/events/handler_registry.h"
#include "toolkit/events/handlers.h"
#include "toolkit/exchange/dde.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/windows/poll.h"

namespace {

std::vector<std::string> opened;

tk_err take_open(const char* path, int32_t, intptr_t, intptr_t)
{
    opened.emplace_back(path);
    return nullptr;
}

int every_name_a_sprite(const char*) { return 0xFF9; }

void ignore_outcome(const char*, tk_err, bool, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tk_handlers_init();
    tk_set_type_from_name(every_name_a_sprite);
    tk_register_loadfile(0xFF9, take_open);
    // Requests arrive once the loop runs, when files load at once.
    os_set_exit_hook([](int) {});
    os_exit_process(0);
    tk_poll_loop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    opened.clear();
    tk_dde_execute(reinterpret_cast<const char*>(data), size, ignore_outcome, nullptr);
    for (const std::string& path : opened)
        if (path.find('\0') != std::string::npos) std::abort();

    const std::string path(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    std::vector<char> command(2 * path.size() + 16);
    if (tk_dde_open_command(path.c_str(), command.data(), command.size())) std::abort();
    opened.clear();
    tk_dde_execute(command.data(), std::strlen(command.data()), ignore_outcome, nullptr);
    if (opened.size() != 1 || opened[0] != path) std::abort();
    return 0;
}
