// Reading the install log and splitting it into entries.
#include "uninstall/install_log.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "platform/os_error.h"
#include "platform/os_file.h"
#include "uninstall/messages.h"

namespace {

struct Kind {
    const char* prefix;
    un_entry_kind kind;
};

// Tried in this order; "dirw:" is never taken for "dir:", whose colon stands where its "w" is.
const Kind kinds[] = {
    {"file:", UN_FILE}, {"dir:", UN_DIR}, {"dirw:", UN_DIRW}, {"key:", UN_KEY}, {"link:", UN_LINK},
};

void add_entry(const char* text, size_t length, un_log* out)
{
    for (const Kind& each : kinds) {
        size_t prefix = std::strlen(each.prefix);
        if (length >= prefix && strncasecmp(text, each.prefix, prefix) == 0) {
            out->entries.push_back(un_entry{each.kind, std::string(text + prefix, length - prefix)});
            return;
        }
    }
}

}  // namespace

void un_log_parse(const char* data, size_t size, un_log* out)
{
    out->entries.clear();
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && static_cast<unsigned char>(data[i]) >= 32) continue;
        if (i > start) add_entry(data + start, i - start, out);
        start = i + 1;
    }
}

std::string un_log_read(const std::string& path, un_log* out)
{
    out->entries.clear();
    os_file_info info;
    if (!os_file_stat(path.c_str(), &info)) {
        int code = os_last_error();
        if (code == ENOENT || code == ENOTDIR) return un_msg("LOGNONE", {path});
        return un_msg("LOGREAD", {path, un_os_reason("stat", code)});
    }
    if (info.attributes & (OS_ATTR_DIRECTORY | OS_ATTR_SYSTEM)) return un_msg("LOGNOTFILE", {path});
    if (info.size > UN_LOG_MAX_BYTES) return un_msg("LOGBIG", {path});

    os_file file;
    if (!os_file_open(path.c_str(), OS_OPEN_READ, &file)) return un_msg("LOGREAD", {path, un_os_reason("open", os_last_error())});
    std::string data;
    std::string problem;
    char buffer[65536];
    for (;;) {
        size_t count = 0;
        if (!os_file_read(file, buffer, sizeof buffer, &count)) {
            problem = un_msg("LOGREAD", {path, un_os_reason("read", os_last_error())});
            break;
        }
        if (count == 0) break;
        data.append(buffer, count);
        // The file may have grown since it was looked at.
        if (data.size() > UN_LOG_MAX_BYTES) {
            problem = un_msg("LOGBIG", {path});
            break;
        }
    }
    os_file_close(file);
    if (!problem.empty()) return problem;
    // An installer writes text: a zero byte means this is something else, and nothing in it can
    // be trusted to name what to remove.
    if (std::memchr(data.data(), 0, data.size())) return un_msg("LOGBIN", {path});
    un_log_parse(data.data(), data.size(), out);
    if (out->entries.empty()) return un_msg("LOGEMPTY", {path});
    return {};
}
