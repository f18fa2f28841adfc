// Fuzzes the bounded text operations: whatever the text and the capacity, token expansion,
// bounded copies, formatting, path expansion and "|" decoding stay inside their buffers (each
// buffer is a heap block of exactly its capacity, so AddressSanitizer sees any overrun) and leave
// a terminated text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/base/strings.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/reg_paths.h"

namespace {

std::string registry;

void remove_registry()
{
    unlink(registry.c_str());
    unlink((registry + ".lock").c_str());
}

void check_terminated(const char* buffer, size_t capacity)
{
    if (!std::memchr(buffer, '\0', capacity)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registry = "/tmp/qx-fuzz-registry-" + std::to_string(getpid());
    setenv("QUORIX_REGISTRY", registry.c_str(), 1);
    std::atexit(remove_registry);
    setenv("QX_FUZZ_VAR", "/env/value", 1);
    tk_register_toolkit_errors();
    tk_msg_load(nullptr, "Messages.txt", nullptr);
    tk_reg_write_path("HKLM\\Software\\Tarnwick\\Quorix\\", "/opt/quorix");
    tk_reg_write_path("HKCU\\A\\B", "{EME}<HKLM\\Software\\Tarnwick\\Quorix\\>");
    return 0;
}

// The first byte is the capacity (1-256); the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    size_t capacity = static_cast<size_t>(data[0]) + 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();  // up to the first NUL, as the operations see it

    char* buffer = static_cast<char*>(std::malloc(capacity));

    // Expansion works in place on a text that already fits.
    tk_strncpy_quiet(buffer, text.c_str(), capacity);
    tk_msg_expand(buffer, capacity);
    check_terminated(buffer, capacity);

    xzstrncpy(buffer, text.c_str(), capacity);
    check_terminated(buffer, capacity);
    tk_snprintf(capacity, nullptr, buffer, "<%s>", text.c_str());
    check_terminated(buffer, capacity);

    tk_path_expand(text.c_str(), buffer, capacity);
    check_terminated(buffer, capacity);

    int length = 0;
    tk_gstrans(buffer, capacity, text.c_str(), &length);
    check_terminated(buffer, capacity);
    if (static_cast<size_t>(length) >= capacity) std::abort();

    std::free(buffer);
    return 0;
}
