// Import and Export of the palette pop-up: palette files through the open and save dialogs.
#include "app/views/view_palette_file.h"

#include <cstring>

#include "app/process/palette_import.h"
#include "app/views/view.h"
#include "platform/os_file_dialog.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/paths.h"

namespace {

const os_file_filter palette_filter = {"RISC OS Palette (*.pal)", "*.pal;*.fed;*,fed"};

// Runs DIALOG for PATH (TK_PATH_SIZE bytes); true when a file was chosen.
tk_err choose_file(View* view, bool save, char* path, bool* out_chosen)
{
    os_file_dialog dialog{};
    dialog.owner = view->window;
    dialog.save = save;
    // The same buffer is the start path and the result, so the dialog opens at what PATH holds and
    // writes the chosen name back into it, up to TK_PATH_SIZE bytes.
    dialog.start_path = path;
    dialog.filters = &palette_filter;
    dialog.filter_count = 1;
    dialog.path = path;
    dialog.path_size = TK_PATH_SIZE;
    const int result = os_file_dialog_run(&dialog);
    *out_chosen = result == OS_FILE_CHOSEN;
    // Cancel leaves out_chosen false and returns no error; only a failed dialog reports the last
    // OS error, named after the open or save call.
    if (result == OS_FILE_FAILED) return tk_os_last_error_always(save ? "GetSaveFileName" : "GetOpenFileName", nullptr);
    return nullptr;
}

}  // namespace

// Nothing happens when the view has no document or the document has no frames, so the dialog never
// opens with nothing to apply to.
tk_err view_palette_import(View* view)
{
    if (!view || !view->document || view->document->frame_count == 0) return nullptr;
    char path[TK_PATH_SIZE] = "";
    bool chosen = false;
    TK_TRY(choose_file(view, false, path, &chosen));
    if (!chosen) return nullptr;
    return palette_apply_file(view->document, view->frame, view, path);
}

tk_err view_palette_export(View* view)
{
    if (!view || !view->document || view->document->frame_count == 0) return nullptr;
    // "Palette" in the document's folder.
    char path[TK_PATH_SIZE];
    tk_strncpy_quiet(path, view->document->name, sizeof path);
    // The folder is kept up to and including its last slash: "/pics/cat.bmp" becomes "/pics/" and
    // then "/pics/Palette", while a name with no slash proposes just "Palette".
    char* slash = std::strrchr(path, '/');
    if (slash) slash[1] = '\0';
    else path[0] = '\0';
    // When the folder plus "Palette" and its terminator would not fit, the folder is dropped so
    // that strcat cannot run past the buffer.
    if (std::strlen(path) + sizeof "Palette" > sizeof path) path[0] = '\0';
    std::strcat(path, "Palette");
    bool chosen = false;
    TK_TRY(choose_file(view, true, path, &chosen));
    if (!chosen) return nullptr;
    return palette_export_file(view->document, view->frame, path);
}
