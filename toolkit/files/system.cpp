// Machine facts and system dialogs.
#include "toolkit/files/system.h"

#include "platform/os_folder_dialog.h"
#include "platform/os_memory.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"

void tk_memory_status(uint64_t* out_virtual, uint64_t* out_physical, uint64_t* out_page_file)
{
    os_memory_status(out_virtual, out_physical, out_page_file);
}

tk_err tk_choose_folder(char* path, size_t size, const char* title, const void* owner, bool* out_chosen)
{
    (void)owner;  // the chooser is modal for the whole program
    if (out_chosen) *out_chosen = false;
    // The title is copied into this 256-byte buffer and expanded there, so TITLE itself is never
    // written; a null TITLE becomes empty.
    char expanded_title[256];
    tk_strncpy_quiet(expanded_title, title ? title : "", sizeof expanded_title);
    tk_msg_expand(expanded_title, sizeof expanded_title);
    // PATH is both the folder selected at the start and the buffer the chosen folder is written
    // into, within SIZE bytes.
    switch (os_choose_folder(expanded_title, path, path, size)) {
    case OS_FOLDER_CHOSEN:
        if (out_chosen) *out_chosen = true;
        return nullptr;
    case OS_FOLDER_CANCELLED: return nullptr;
    // Any result other than chosen or cancelled is an error named after the folder browser call,
    // with *OUT_CHOSEN left false.
    default: return tk_os_last_error_always("SHBrowseForFolder", nullptr);
    }
}
