// Fuzzes the registry store's reader: any bytes are read without a crash or a hang, and what was
// read is written back in a form that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os_registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    os_reg_store store;
    os_reg_store_parse(&store, reinterpret_cast<const char*>(data), size);
    std::string text = os_reg_store_format(store);
    os_reg_store again;
    os_reg_store_parse(&again, text.data(), text.size());
    if (os_reg_store_format(again) != text) std::abort();
    return 0;
}
