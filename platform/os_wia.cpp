// The image acquisition service: the scanner library's dialog, loaded by absolute path.
#include "platform/os_wia.h"

#include <cerrno>
#include <new>

#include "platform/os_error.h"
#include "platform/os_library.h"
#include "platform/os_window_qt.h"

namespace {

// The scanner library's dialog: (parent widget or null, path, format out) -> result.
using image_dialog_fn = int32_t (*)(void* parent, const char* path, uint8_t* format);

// When set, os_wia_create loads nothing and os_wia_get_image_dialog answers through this hook
// instead of the library.
os_wia_dialog_hook dialog_hook = nullptr;
// Loaded at most once and shared by every manager; os_wia_release leaves the library loaded.
os_library scanner_library = nullptr;
// Non-null only once the library is loaded and its entry point found, so it also serves as the
// "already loaded" mark.
image_dialog_fn image_dialog = nullptr;

}  // namespace

// Carries no state of its own: the library state above is shared, and the manager only shows that
// creation succeeded.
struct os_wia_manager {
    int unused;
};

os_wia_manager* os_wia_create()
{
    // A failed load leaves both the library and the entry point null, so the next os_wia_create
    // tries again.
    if (!dialog_hook && !image_dialog) {
        char path[4096];
        if (!os_library_path("libqxscan.so", path, sizeof path)) return nullptr;
        scanner_library = os_load_library(path);
        if (!scanner_library) return nullptr;
        image_dialog = reinterpret_cast<image_dialog_fn>(os_library_symbol(scanner_library, "qxscan_image_dialog"));
        // Without the entry point, the library is unloaded and forgotten so a later call starts
        // afresh.
        if (!image_dialog) {
            os_free_library(scanner_library);
            scanner_library = nullptr;
            return nullptr;
        }
    }
    auto* manager = new (std::nothrow) os_wia_manager{0};
    if (!manager) os_set_last_error(ENOMEM);
    return manager;
}

void os_wia_release(os_wia_manager* manager) { delete manager; }

int32_t os_wia_get_image_dialog(os_wia_manager* manager, os_hwnd parent, int32_t, int32_t, int32_t, const char* path,
                                os_guid* in_out_format)
{
    if (!manager || !path || !in_out_format) return OS_WIA_FAILED;
    if (dialog_hook) return dialog_hook(parent, path, in_out_format);
    // Reached when the manager was made while a hook was set and the hook has since been removed.
    if (!image_dialog) return OS_WIA_NOT_IMPLEMENTED;
    os_window* record = os_window_record(parent);
    // A dead or null parent gives a dialog with no parent widget.
    QWidget* widget = record ? record->frame.data() : nullptr;
    uint8_t bytes[16] = {};
    int32_t result = image_dialog(widget, path, bytes);
    if (result == OS_WIA_OK) {
        // The 16 bytes are read in order: the first four, big-endian, give data1 (bytes 01 02 03
        // 04 give 0x01020304), the next two pairs give data2 and data3, and the last eight are
        // copied as they are. On any other result *in_out_format is left as it was.
        in_out_format->data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                               static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
        in_out_format->data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
        in_out_format->data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
        for (int i = 0; i < 8; ++i) in_out_format->data4[i] = bytes[8 + i];
    }
    return result;
}

os_wia_dialog_hook os_set_wia_dialog_hook(os_wia_dialog_hook hook)
{
    os_wia_dialog_hook previous = dialog_hook;
    dialog_hook = hook;
    return previous;
}
