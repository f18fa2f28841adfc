// Changing one entry of a picture's palette, as the colour chooser does.
#include <algorithm>

#include "app/core/appmsg.h"
#include "app/core/edit.h"
#include "app/image/palette.h"
#include "app/process/colour.h"
#include "toolkit/events/broadcast.h"

namespace {

// Context passed through edit_frame to entry_edit: the palette index and the packed colour word to
// store there.
struct EntryEdit {
    int32_t entry;
    uint32_t word;
};

// Writes only that one entry of the work image's palette; the pixels and the source frame are left
// as they are.
tk_err entry_edit(void* context, FrameState*, FrameState* work)
{
    const auto* edit = static_cast<EntryEdit*>(context);
    work->image->palette[edit->entry] = edit->word;
    return nullptr;
}

}  // namespace

tk_err set_palette_entry(Document* doc, int32_t index, View* view, int32_t entry, int32_t red, int32_t green,
                         int32_t blue)
{
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    const Image* image = doc->frames[index].state->image;
    // The entry must lie below both palette_size and 2^bits; at 4 bits with a palette_size of 256
    // only 0..15 pass, and images above 8 bits are refused.
    if (image->bits_per_pixel > 8 || entry < 0 || entry >= std::min(image->palette_size, 1 << image->bits_per_pixel))
        return tk_make_error_text(0, "{COLNOENTRY}", entry);
    // Each component is clamped before packing, so a red of 300 is stored as 255.
    EntryEdit edit = {entry, palette_word(static_cast<uint32_t>(std::clamp(red, 0, 255)),
                                          static_cast<uint32_t>(std::clamp(green, 0, 255)),
                                          static_cast<uint32_t>(std::clamp(blue, 0, 255)))};
    TK_TRY(edit_frame(doc, index, view, nullptr, entry_edit, &edit));
    // Other listeners are told of the change only after the edit has succeeded.
    return tk_broadcast(APPMSG_PALETTE_CHANGED, view, 0);
}
