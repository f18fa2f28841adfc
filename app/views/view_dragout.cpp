// Dragging a view's frame out to another program: the frame is written as a file in this run's
// scrap folder, in the document's own format (a Sprite file when it has none that can write), when
// the program the drag ends on asks for it.
#include <cctype>
#include <cstring>

#include "app/formats/format.h"
#include "app/formats/save.h"
#include "app/image/tempfile.h"
#include "app/views/view_commands.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/exchange/dragout.h"
#include "toolkit/files/files.h"
#include "toolkit/files/paths.h"

namespace {

constexpr int32_t type_sprite = 0xFF9;

// The file's name: the document's leaf without its extension or type suffix, and the format's
// first extension.
void leaf_for(const Document* doc, const FileFormat* format, char* out, size_t capacity)
{
    char stem[256];
    tk_strncpy_quiet(stem, tk_leaf_name(doc->name), sizeof stem);
    char* comma = std::strrchr(stem, ',');
    if (comma && std::strlen(comma) == 4 && std::isxdigit(static_cast<unsigned char>(comma[1])) &&
        std::isxdigit(static_cast<unsigned char>(comma[2])) && std::isxdigit(static_cast<unsigned char>(comma[3])))
        *comma = '\0';
    char* dot = std::strrchr(stem, '.');
    if (dot && dot != stem) *dot = '\0';
    // A name that would be hidden, or none at all, gets a visible one.
    const char* shown = stem[0] && stem[0] != '.' ? stem : "picture";
    const char* extension = format_extension(format, 0);
    if (extension) tk_snprintf(capacity, nullptr, out, "%s.%s", shown, extension);
    else tk_strncpy_quiet(out, shown, capacity);
}

tk_err write_frame(void* ref, char* out_path, size_t capacity)
{
    auto* view = static_cast<View*>(ref);
    Document* doc = view->document;
    const FileFormat* format = find_format(doc->file_type);
    if (!format || !format->save) format = find_format(type_sprite);
    if (!format || !format->save) return tk_make_error(TK_ERR_UNKNOWN_FILE_TYPE);
    // Each drag has a folder of its own, so a file still being copied is never written over.
    int32_t number = 0;
    TK_TRY(temp_file_take(&number));
    char folder[TK_PATH_SIZE];
    TK_TRY(temp_file_path(number, folder, sizeof folder));
    TK_TRY(tk_dir_ensure(folder));
    char leaf[300];
    leaf_for(doc, format, leaf, sizeof leaf);
    TK_TRY(tk_path_join(out_path, capacity, folder, leaf));
    return save_frame(doc, view->frame, format, out_path, format->file_type, false);
}

}  // namespace

tk_err view_drag_out(View* view)
{
    if (!view->document || view->document->frame_count == 0) return nullptr;
    return tk_drag_file_out(view->window, write_frame, view);
}
