// The save dialog of a view's frame: the types of the formats that have options, the document's
// own type chosen at the start, the extension following the type, and with Ctrl held every frame
// saved into a directory.
#include <cstring>
#include <strings.h>

#include "app/formats/save.h"
#include "app/views/file_filters.h"
#include "app/views/view_commands.h"
#include "platform/os_file_dialog.h"
#include "toolkit/base/strfmt.h"

namespace {

constexpr int32_t max_types = 64;

// The type chosen last, offered again when the document's own type is not in the list.
int32_t previous_choice = 0;

struct SaveTypes {
    const FileFormat* formats[max_types];
    FileFilterText lines[max_types];
    os_file_filter filters[max_types];
    int32_t count;
};

// The listed format whose extensions include the extension of PATH, when the chosen one's do not:
// a name typed as "picture.bmp" is saved as a bitmap whatever type the list still shows.
int32_t format_of_extension(const SaveTypes& types, int32_t chosen, const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash ? slash + 1 : path, '.');
    if (!dot || !dot[1]) return chosen;
    auto has = [dot](const FileFormat* format) {
        for (int32_t n = 0; const char* extension = format_extension(format, n); ++n)
            if (strcasecmp(extension, dot + 1) == 0) return true;
        return false;
    };
    if (has(types.formats[chosen])) return chosen;
    for (int32_t i = 0; i < types.count; ++i)
        if (has(types.formats[i])) return i;
    return chosen;
}

void switch_extension(int index, char* name, size_t capacity, void* ref)
{
    const auto* types = static_cast<const SaveTypes*>(ref);
    if (index < 0 || index >= types->count) return;
    file_extension_switch(name, capacity, format_extension(types->formats[index], 0));
}

}  // namespace

tk_err view_save_dialog(View* view)
{
    Document* doc = view->document;
    if (!doc || doc->frame_count == 0) return nullptr;
    view_make_current(view);
    static SaveTypes types;
    types.count = file_filters_save_formats(types.formats, max_types);
    if (types.count == 0) return nullptr;
    int32_t chosen = previous_choice < types.count ? previous_choice : 0;
    for (int32_t i = 0; i < types.count; ++i) {
        file_filter_for_format(types.formats[i], &types.lines[i]);
        types.filters[i] = {types.lines[i].text, types.lines[i].patterns};
        if (types.formats[i]->file_type == doc->file_type) chosen = i;
    }

    char path[4096];
    tk_strncpy_quiet(path, doc->name, sizeof path);
    // A name without an extension (a new picture) is given the chosen type's at once.
    const char* slash = std::strrchr(path, '/');
    if (!std::strchr(slash ? slash + 1 : path, '.') && !std::strchr(slash ? slash + 1 : path, ','))
        file_extension_switch(path, sizeof path, format_extension(types.formats[chosen], 0));

    os_file_dialog dialog{};
    dialog.owner = view->window;
    dialog.save = true;
    dialog.start_path = path;
    dialog.filters = types.filters;
    dialog.filter_count = types.count;
    dialog.filter_index = chosen;
    dialog.filter_changed = switch_extension;
    dialog.ref = &types;
    dialog.path = path;
    dialog.path_size = sizeof path;
    const int result = os_file_dialog_run(&dialog);
    if (result == OS_FILE_CANCELLED) return nullptr;
    if (result != OS_FILE_CHOSEN) return tk_os_last_error_always("GetSaveFileName", nullptr);
    if (dialog.filter_index >= 0 && dialog.filter_index < types.count) chosen = dialog.filter_index;
    if (!(dialog.modifiers & OS_INPUT_CONTROL)) chosen = format_of_extension(types, chosen, path);
    previous_choice = chosen;
    const FileFormat* format = types.formats[chosen];
    // Documents and views may have changed while the dialog was up.
    if (view_of_window(dialog.owner) != view || doc->frame_count == 0) return nullptr;
    if (dialog.modifiers & OS_INPUT_CONTROL) return save_frames(doc, format, path, format->file_type);
    return save_frame(doc, view->frame, format, path, format->file_type, true);
}
