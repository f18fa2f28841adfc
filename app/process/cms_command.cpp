// Colour management on frames: converting pixels to another profile (and colour space),
// assigning a profile and embedding the image's profile, each one undoable edit; the profile
// command of Colour > Profile... and qxconvert --do.
#include <cstring>
#include <new>
#include <vector>

#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/image/profile_table.h"
#include "app/image/rowconv.h"
#include "app/process/cms.h"
#include "app/process/cms_internal.h"
#include "app/process/command.h"
#include "app/views/view_menu.h"
#include "platform/os_cms.h"
#include "toolkit/base/heap.h"
#include "toolkit/files/files.h"

namespace {

// Filled by cms_apply and read by edit, convert_pixels and convert_row while edit_frame runs.
struct Job {
    const CmsCommand* command;
    ColourProfileRef source;  // the image's reference, pointing at the profile its pixels are in
    ColourProfileRef target;  // the new profile, active, with the intent of the conversion
    int32_t target_space;     // IMAGE_RGB or IMAGE_CMYK
    bool widen;               // the image becomes 32 bits per pixel first
    int32_t source_format, target_format;
    void* transforms[2];      // one for each thread of the pass
    // to_words and convert are set only when widen is true.
    row_convert_fn to_words;  // for WIDEN
    RowConvert convert;
    FrameState* source_state;
    Image* work;
};

// When widening, the source row is expanded to 32-bit words in the work row; otherwise the work
// row is taken as it is. Either way it is then transformed in place, WIDTH pixels at a time.
tk_err convert_row(LpPass* pass, void* context, int32_t row)
{
    auto* job = static_cast<Job*>(context);
    const int32_t width = job->work->width;
    uint8_t* out = nullptr;
    if (job->widen) {
        const uint8_t* in = nullptr;
        TK_TRY(lp_rows_read_write(pass, job->source_state->image, row, &in, job->work, row, &out));
        job->to_words(&job->convert, in, out, width);
    } else {
        TK_TRY(lp_row_write(pass, job->work, row, &out));
    }
    // The worker thread takes the even rows and the calling thread the odd ones: a transform each.
    cms_run_transform(job->transforms[row & 1], out, out, static_cast<size_t>(width));
    return nullptr;
}

// Called only after a widening conversion. Rows are copied at the smaller of the two row widths,
// so masks of 10 and 12 words per row copy 40 bytes each; if either mask is missing, nothing is
// copied.
tk_err copy_mask(FrameState* source, FrameState* work)
{
    if (!source->mask || !work->mask) return nullptr;
    const size_t bytes = static_cast<size_t>(std::min(source->mask->row_words, work->mask->row_words)) * 4;
    for (int32_t y = 0; y < source->mask->height; ++y) {
        const uint8_t* in = nullptr;
        uint8_t* out = nullptr;
        TK_TRY(image_rows_read_write(source->mask, y, &in, work->mask, y, &out));
        std::memcpy(out, in, bytes);
    }
    return nullptr;
}

// There are three paths: up to 8 bits only the palette colours change and the pixel indexes stay;
// 16 bits are transformed row by row on the calling thread; deeper images use two transforms of
// their own and a two-thread pass.
tk_err convert_pixels(Job* job, FrameState* source, FrameState* work)
{
    Image* image = work->image;
    if (image->bits_per_pixel <= 8)
        return transform_row(image->palette, image->palette, image->palette_size, &job->source, CMS_PIXEL_PALETTE,
                             &job->target, CMS_PIXEL_PALETTE);
    if (image->bits_per_pixel == 16) {
        for (int32_t y = 0; y < image->height; ++y) {
            uint8_t* row = nullptr;
            TK_TRY(image_row_write(image, y, &row));
            TK_TRY(transform_row(row, row, image->width, &job->source, CMS_PIXEL_555, &job->target, CMS_PIXEL_555));
            lp_progress(y + 1, image->height);
        }
        return nullptr;
    }
    tk_err err = cms_make_transform(&job->source, job->source_format, &job->target, job->target_format, &job->transforms[0]);
    if (!err) err = cms_make_transform(&job->source, job->source_format, &job->target, job->target_format, &job->transforms[1]);
    // A null transform means there is nothing to do. Since the target is always active, that
    // happens only when a profile is missing, and it is reported as CMS_ERR_NO_SOURCE.
    if (!err && (!job->transforms[0] || !job->transforms[1])) err = tk_make_error(CMS_ERR_NO_SOURCE);
    if (!err) err = lp_rows_two_threads(image->height, convert_row, job);
    if (!err && job->widen) err = copy_mask(source, work);
    // Freed and reset on every path, failure included.
    cms_free_transform(job->transforms[0]);
    cms_free_transform(job->transforms[1]);
    job->transforms[0] = job->transforms[1] = nullptr;
    return err;
}

tk_err edit(void* context, FrameState* source, FrameState* work)
{
    auto* job = static_cast<Job*>(context);
    job->source_state = source;
    job->work = work->image;
    Image* image = work->image;
    switch (job->command->action) {
    case CMS_CONVERT: {
        TK_TRY(convert_pixels(job, source, work));
        // The colour space and profile change only after the pixels are converted; the stored
        // reference has its active flag cleared, since that flag was set only to run the
        // conversion.
        image->colour_space = job->target_space;
        ColourProfileRef target = job->target;
        target.active = 0;
        copy_colour_ref(&image->profile, &target);
        return nullptr;
    }
    case CMS_ASSIGN: {
        // The intent and flags are kept and only the index changes; no pixel is touched.
        ColourProfileRef assigned = image->profile;
        assigned.index = job->command->profile;
        copy_colour_ref(&image->profile, &assigned);
        return nullptr;
    }
    // Embed: loads the file of the profile the pixels are in and registers its bytes as an
    // embedded profile; the buffer is freed whatever add_embedded_profile returns, and that
    // function's error is passed back.
    default: {
        const ProfileEntry* entry = profile_entry(job->source.index);
        char* bytes = nullptr;
        int64_t length = 0;
        TK_TRY(tk_file_load(entry->path.c_str(), &bytes, &length));
        tk_err err = add_embedded_profile(&image->profile, bytes, static_cast<size_t>(length));
        tk_heap_free(reinterpret_cast<void**>(&bytes));
        return err;
    }
    }
}

}  // namespace

// Returns -1 for an index with no table entry and for any space other than CMYK or RGB.
int32_t cms_profile_space(int32_t index)
{
    const ProfileEntry* entry = profile_entry(index);
    if (!entry) return -1;
    return entry->colour_space == OS_CMS_SPACE_CMYK ? IMAGE_CMYK : entry->colour_space == OS_CMS_SPACE_RGB ? IMAGE_RGB : -1;
}

tk_err cms_apply(Document* doc, int32_t index, View* view, const CmsCommand* command)
{
    // A missing document, frame or frame state does nothing and returns no error.
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    if (profile_file_count() == 0) return tk_make_error(CMS_ERR_NO_PROFILES);
    const Image* image = doc->frames[index].state->image;
    Job job{};
    job.command = command;
    job.source = image->profile;
    // The image's own profile, else the import profile of its colour space; -1 finds no entry and
    // gives CMS_ERR_NO_SOURCE.
    job.source.index = cms_image_profile(image);
    const ProfileEntry* current = profile_entry(job.source.index);
    if (!current) return tk_make_error(CMS_ERR_NO_SOURCE);
    EditGeometry geometry{};
    switch (command->action) {
    case CMS_EMBED:
        // Already inside the image: nothing to do.
        if (current->kind == PROFILE_EMBEDDED) return nullptr;
        break;
    case CMS_ASSIGN:
        // Assigning cannot change the colour space, so the new profile must match the image's.
        if (cms_profile_space(command->profile) != image->colour_space) return tk_make_error_text(0, "{CMSSPACE}");
        break;
    default: {
        const int32_t to = cms_profile_space(command->profile);
        if (to < 0) return tk_make_error_text(0, "{CMSSPACE}");
        const bool cmyk = image->colour_space == IMAGE_CMYK;
        // A CMYK source is accepted only at 32 bits per pixel.
        if (cmyk && image->bits_per_pixel != 32) return tk_make_error_text(0, "{CMSSPACE}");
        // An intent of -1 falls back to the image's own intent; the third field marks the target
        // active.
        job.target = {command->profile, command->intent >= 0 ? command->intent : image->profile.intent, 1, 0, -1};
        job.target_space = to;
        // For example, an 8-bit or 24-bit RGB image converted to a CMYK profile is widened to 32
        // bits first.
        job.widen = to == IMAGE_CMYK && image->bits_per_pixel != 32;
        // The formats depend on the direction: CMYK to RGB reads CMYK bytes and writes words; to
        // CMYK reads CMYK bytes or words; RGB to RGB uses three-byte pixels at 24 bits and words
        // otherwise (up to 16 bits, convert_pixels ignores these formats).
        if (to == IMAGE_RGB && cmyk) {
            job.source_format = CMS_PIXEL_CMYK;
            job.target_format = CMS_PIXEL_WORD;
        } else if (to == IMAGE_CMYK) {
            job.source_format = cmyk ? CMS_PIXEL_CMYK : CMS_PIXEL_WORD;
            job.target_format = CMS_PIXEL_CMYK;
        } else {
            job.source_format = job.target_format = image->bits_per_pixel == 24 ? CMS_PIXEL_RGB : CMS_PIXEL_WORD;
        }
        if (job.widen) {
            const Image* mask = doc->frames[index].state->mask;
            // The work image is 32 bits deep and the mask keeps its depth (0 when there is none).
            geometry = {image->width, image->height, 32, mask ? mask->bits_per_pixel : 0};
            job.to_words = rowconv_find(image->bits_per_pixel, 32);
            job.convert.palette = image->palette;
            job.convert.palette_size = image->palette_size;
            job.convert.colour_space = image->colour_space;
            // A missing converter is refused before any edit starts.
            if (!job.to_words) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
        }
        break;
    }
    }
    // A geometry is given only when widening; otherwise null is passed.
    return edit_frame(doc, index, view, job.widen ? &geometry : nullptr, edit, &job);
}

namespace {

// Listed in the order of the CMS_ intents, so a choice's index is its intent value; the null entry
// ends the list.
const char* const intent_names[] = {"perceptual", "relative", "saturation", "absolute", nullptr};
// fill_profile reads values by position: 0 convert, 1 assign, 2 embed, 3 intent.
const ProcessKey profile_keys[] = {
    {.name = "convert", .kind = PROCESS_TEXT, .default_note = "{CMSDONONE}"},
    {.name = "assign", .kind = PROCESS_TEXT, .default_note = "{CMSDONONE}"},
    {.name = "embed", .kind = PROCESS_FLAG, .default_value = "0"},
    {.name = "intent", .kind = PROCESS_CHOICE, .default_note = "{CMSDOINTENT}", .names = intent_names},
    {},
};

tk_err fill_profile(const ProcessValue* values, void* out)
{
    auto* command = static_cast<CmsCommand*>(out);
    const bool embed = values[2].integer != 0;
    // Exactly one action is required: convert together with embed counts 2 and is refused with
    // CMSDOONE.
    if (int32_t{values[0].present} + int32_t{values[1].present} + int32_t{embed} != 1)
        return tk_make_error_text(0, "{CMSDOONE}");
    if (profile_file_count() == 0) return tk_make_error(CMS_ERR_NO_PROFILES);
    command->action = values[0].present ? CMS_CONVERT : values[1].present ? CMS_ASSIGN : CMS_EMBED;
    // Without an intent, -1 makes the conversion use the image's own.
    command->intent = values[3].present ? static_cast<int32_t>(values[3].integer) : -1;
    command->profile = -1;
    if (command->action != CMS_EMBED) {
        const std::string& name = values[command->action == CMS_CONVERT ? 0 : 1].text;
        // Matched by description or by file leaf name, case ignored.
        command->profile = cms_find_profile(name.c_str());
        if (command->profile < 0) return tk_make_error_text(0, "{CMSNOTFOUND}", name.c_str());
    }
    return nullptr;
}

tk_err apply_profile(Document* doc, int32_t index, View* view, const void* settings)
{
    return cms_apply(doc, index, view, static_cast<const CmsCommand*>(settings));
}

const ProcessCommand profile_command = {
    .name = "profile", .summary = "{CMSDO}", .keys = profile_keys, .settings_size = sizeof(CmsCommand),
    .fill = fill_profile, .apply = apply_profile, .menu_command = VIEW_CMD_PROFILE, .menu = open_profile_dialog,
};

}  // namespace

tk_err cms_register_command() { return process_register(&profile_command); }
