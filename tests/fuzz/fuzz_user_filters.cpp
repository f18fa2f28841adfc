// Fuzzes the reading of Filters.txt: any bytes give a list without a crash or a hang; every filter
// read has a scale other than 0 and a name of 1 to 15 characters; and the list written out reads
// back as the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/process/filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problems;
    if (user_filters_read_text(reinterpret_cast<const char*>(data), size, &problems)) return 0;
    for (int32_t n = 0; n < user_filter_count(); ++n) {
        const UserFilter* filter = user_filter_at(n);
        const size_t length = strnlen(filter->name, USER_FILTER_NAME_SIZE);
        if (filter->scale == 0 || length == 0 || length >= USER_FILTER_NAME_SIZE) std::abort();
    }
    const int32_t count = user_filter_count();
    const std::string written = user_filters_text();
    std::string again;
    if (user_filters_read_text(written.data(), written.size(), &again)) std::abort();
    if (!again.empty() || user_filter_count() != count || user_filters_text() != written) std::abort();
    return 0;
}
