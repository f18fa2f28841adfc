// The "About this image" window of a frame.
#include "app/views/frame_info.h"

#include "toolkit/winops.h"

bool frame_info_available() { return false; }

tk_err frame_show_info() { return nullptr; }

void frame_info_close(Frame* frame)
{
    if (!frame->info_window) return;
    tk_delete_window(frame->info_window);
    frame->info_window = nullptr;
}

void frame_info_refresh(Frame*) {}
