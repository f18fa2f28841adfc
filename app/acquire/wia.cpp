// The acquisition service's command: temporary file, dialog, format to file type, forced load,
// clean-up.
#include "app/acquire/wia.h"

#include <cstring>

#include "app/core/document.h"
#include "app/formats/identify.h"
#include "app/formats/load.h"
#include "app/image/tempfile.h"
#include "app/views/view.h"
#include "platform/os_file.h"
#include "platform/os_window.h"

namespace {

struct FormatType {
    os_guid format;
    int32_t type;
};

// The published identifiers of the formats a device may write.
const FormatType formats[] = {
    {{0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}}, 0x69C},  // BMP
    {{0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}}, 0xC85},  // JPEG
    {{0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}}, 0xB60},  // PNG
    {{0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}}, 0x695},  // GIF
    {{0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}}, 0xFF0},  // TIFF
};

bool same(const os_guid& a, const os_guid& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

// What the dialog's result means: an error, or null with *OUT_LOAD true when a file is to be read.
tk_err interpret(int32_t result, const char* path, const os_guid& format, int32_t* out_type, bool* out_load)
{
    *out_load = false;
    switch (result) {
    case OS_WIA_OK: break;
    case OS_WIA_CANCELLED: return nullptr;
    case OS_WIA_NO_DEVICE: return tk_make_error_text(0, "{WIANODEV}");
    case OS_WIA_NOT_IMPLEMENTED: return tk_make_error_text(0, "{WIANOUI}");
    default: return tk_make_error_text(0, "{WIADLG}");
    }
    int32_t type = wia_file_type(format);
    if (type < 0) TK_TRY(type_from_contents(path, &type));
    *out_type = type;
    *out_load = true;
    return nullptr;
}

}  // namespace

int32_t wia_file_type(const os_guid& format)
{
    for (const FormatType& entry : formats)
        if (same(entry.format, format)) return entry.type;
    return -1;
}

tk_err wia_acquire()
{
    View* view = current_view;
    if (!view) return nullptr;
    int32_t number = 0;
    TK_TRY(temp_file_take(&number));
    char path[DOC_NAME_SIZE];
    tk_err err = temp_file_path(number, path, sizeof path);
    os_wia_manager* manager = err ? nullptr : os_wia_create();
    if (!err && !manager) err = tk_make_error_text(0, "{WIACREATE}");
    bool load = false;
    int32_t type = -1;
    if (!err) {
        os_hwnd window = view->window;
        if (window) os_enable_window(window, false);
        os_guid format{};
        int32_t result = os_wia_get_image_dialog(manager, window, 0, 3, 0, path, &format);
        err = interpret(result, path, format, &type, &load);
        if (window) os_enable_window(window, true);
        os_wia_release(manager);
    }
    // The load replaces the document's frames only when the file was read in full, and reports
    // its own errors.
    if (load) load_into_document(path, type, view, 1);
    // Whatever happened, the scanned file goes.
    os_file_delete(path);
    temp_file_free(number);
    return err;
}
