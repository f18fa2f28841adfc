// The save dialog of a view's frame: the types of the formats that have options, the document's
// own type chosen at the start, the extension following the type, and with Ctrl held every frame
// saved into a directory.
#include <cstdio>
#include <cstring>

#include "app/formats/save.h"
#include "app/views/file_filters.h"
#include "app/views/view_commands.h"
#include "platform/os_file_dialog.h"
#include "toolkit/base/messages.h"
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
    const Document* doc;  // the document whose frame is saved
    char question[512];   // the replace question made last
};

// The listed format whose type the name PATH gives by its extension or RISC OS type suffix, when
// that is not the chosen one: a name typed as "picture.bmp" or "picture,69c" is saved as a bitmap
// whatever type the list still shows.
int32_t format_of_name(const SaveTypes& types, int32_t chosen, const char* path)
{
    const int32_t named = file_name_format(path, types.formats, types.count);
    return named >= 0 ? named : chosen;
}

// The type list follows a typed extension or type suffix of a listed type.
int follow_typed_name(const char* name, void* ref)
{
    const auto* types = static_cast<const SaveTypes*>(ref);
    return file_name_format(name, types->formats, types->count);
}

// Replacing the file the document reads its other frames from says so.
const char* replace_question(const char* path, void* ref)
{
    auto* types = static_cast<SaveTypes*>(ref);
    if (!save_replaces_source(types->doc, path)) return nullptr;
    const char* slash = std::strrchr(path, '/');
    const char* format = tk_msg_lookup("FS12");
    if (!format) return nullptr;
    std::snprintf(types->question, sizeof types->question, format, slash ? slash + 1 : path, types->doc->frame_count - 1);
    return types->question;
}

void switch_extension(int index, char* name, size_t capacity, void* ref)
{
    const auto* types = static_cast<const SaveTypes*>(ref);
    if (index < 0 || index >= types->count) return;
    file_name_switch_type(name, capacity, types->formats[index]);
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
    types.doc = doc;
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
    dialog.name_typed = follow_typed_name;
    dialog.replace_question = replace_question;
    dialog.ref = &types;
    dialog.path = path;
    dialog.path_size = sizeof path;
    const int result = os_file_dialog_run(&dialog);
    if (result == OS_FILE_CANCELLED) return nullptr;
    if (result != OS_FILE_CHOSEN) return tk_os_last_error_always("GetSaveFileName", nullptr);
    if (dialog.filter_index >= 0 && dialog.filter_index < types.count) chosen = dialog.filter_index;
    if (!(dialog.modifiers & OS_INPUT_CONTROL)) chosen = format_of_name(types, chosen, path);
    previous_choice = chosen;
    const FileFormat* format = types.formats[chosen];
    // Documents and views may have changed while the dialog was up.
    if (view_of_window(dialog.owner) != view || doc->frame_count == 0) return nullptr;
    if (dialog.modifiers & OS_INPUT_CONTROL) return save_frames(doc, format, path, format->file_type);
    return save_frame(doc, view->frame, format, path, format->file_type, true);
}
