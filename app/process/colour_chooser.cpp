// The colour chooser: one colour and a strength edited in the RGB, HSV or CMYK model (in
// thousandths), stored into or loaded from the fore and background colours, the mask tint and the
// selected entry of the frame's palette.
#include <algorithm>
#include <vector>

#include "app/core/appmsg.h"
#include "app/image/palette.h"
#include "app/process/colour.h"
#include "app/process/colour_chooser.h"
#include "app/process/colour_models.h"
#include "app/process/colour_settings.h"
#include "app/process/decimal_field.h"
#include "app/process/pixels.h"
#include "app/views/view.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/drawn_gadget.h"
#include "toolkit/events/handlers.h"

// State shared by every handler here: the view whose frame is edited, the colour in thousandths
// per RGB channel, the components in the current model, the strength and the selected palette
// entry.
ChooserState chooser;

namespace {

// Declared ahead because the handlers below reach the pane through it before the pane itself is
// defined.
tk_pane* the_dialogue();

// load_parts skips all gadget work when this is null.
os_hwnd window() { return the_dialogue()->window; }

// --- the editor --------------------------------------------------------------------------------------

// Whether the components are being set from the colour: their refreshes must not set it back (the
// round trip through a model may move it by a thousandth).
bool loading = false;

void redraw_all()
{
    // Every gadget painted by this file's own drawing code; the same set is registered in drawn
    // below.
    static const int32_t drawn_gadgets[] = {CHOOSER_TRACK,     CHOOSER_TRACK + 1, CHOOSER_TRACK + 2,
                                            CHOOSER_TRACK + 3, CHOOSER_STRENGTH_TRACK, CHOOSER_DISC,
                                            CHOOSER_FORE,      CHOOSER_BACK,      CHOOSER_ENTRY,
                                            CHOOSER_MASK,      CHOOSER_GRID};
    for (int32_t gadget : drawn_gadgets) tk_gadget_redraw(window(), gadget);
}

// The components from the colour, refreshing their gadgets.
tk_err load_parts()
{
    // The HSV value component is copied into the settings so a later opening in HSV can restore it
    // exactly.
    chooser_parts_of_colour(colour_settings.colour_model, chooser.rgb, chooser.parts);
    if (colour_settings.colour_model == COLOUR_MODEL_HSV) colour_settings.brightness = chooser.parts[2];
    if (!window()) return nullptr;
    // Refreshing a bound gadget can report a change; with loading set, part_changed ignores it
    // instead of rebuilding the colour from rounded components.
    loading = true;
    tk_err err = nullptr;
    for (int32_t& part : chooser.parts)
        if (!err) err = tk_refresh_bound(&part, the_dialogue());
    if (!err) err = tk_refresh_bound(&chooser.strength, the_dialogue());
    loading = false;
    redraw_all();
    return err;
}

// A component changed by its field, arrows, slider or the disc: the colour follows.
tk_err part_changed(os_hwnd, tk_pane*, const tk_mouse*)
{
    if (loading) return nullptr;
    // Rebuilds the thousandths colour from the components in the current model, so every swatch
    // and track is redrawn to match.
    chooser_colour_of_parts(colour_settings.colour_model, chooser.parts, chooser.rgb);
    if (colour_settings.colour_model == COLOUR_MODEL_HSV) colour_settings.brightness = chooser.parts[2];
    redraw_all();
    return nullptr;
}

// The rows the model has, their letters, and the disc in place of the sliders for HSV.
tk_err show_model()
{
    // One letter per row for each model; the fourth letter of the three-row models is a space,
    // written to a hidden label.
    static const char* const letters[] = {"RGB ", "HSV ", "CMYK"};
    const int32_t model = colour_settings.colour_model;
    const bool hsv = model == COLOUR_MODEL_HSV;
    // CMYK needs four component rows; RGB and HSV use the first three.
    const int32_t rows = model == COLOUR_MODEL_CMYK ? 4 : 3;
    for (int32_t row = 0; row < 4; ++row) {
        const char letter[2] = {letters[model][row], '\0'};
        TK_TRY(tk_set_gadget_text(window(), CHOOSER_LABEL + row, letter));
        const bool shown = row < rows;
        for (int32_t gadget : {CHOOSER_LABEL, CHOOSER_FIELD, CHOOSER_DOWN, CHOOSER_UP})
            TK_TRY(tk_show_gadget(window(), gadget + row, shown));
        // In HSV every track is hidden and the disc is shown in their place.
        TK_TRY(tk_show_gadget(window(), CHOOSER_TRACK + row, shown && !hsv));
    }
    TK_TRY(tk_show_gadget(window(), CHOOSER_FOURTH_PERCENT, rows == 4));
    TK_TRY(tk_show_gadget(window(), CHOOSER_DISC, hsv));
    // The fourth row's gadgets take no keys or clicks while it is hidden.
    return tk_set_gadget_availability(CHOOSER_FOURTH_ROW_TAG, rows == 4 ? 0 : 2, the_dialogue());
}

tk_err model_changed(os_hwnd, tk_pane*, const tk_mouse*)
{
    TK_TRY(show_model());
    return load_parts();
}

// Components and the strength are shown as percentages with one decimal.
tk_err parse_part(int32_t* value, const char* text) { return decimal_field_parse(text, 10, 0, 1000, value); }
// Shows thousandths as a percentage with one decimal: 505 appears as 50.5.
void format_part(int32_t value, char* text, size_t size) { decimal_field_format(value, 10, 1, false, text, size); }

// The strength alters no colour, so only its track needs redrawing.
tk_err strength_changed(os_hwnd, tk_pane*, const tk_mouse*)
{
    tk_gadget_redraw(window(), CHOOSER_STRENGTH_TRACK);
    return nullptr;
}

// --- the swatches --------------------------------------------------------------------------------------

// The frame the chooser edits: its view's current frame, when it has a state.
Image* chooser_image()
{
    // Null when there is no view, no document, or no state for the view's current frame.
    if (!chooser.view || !chooser.view->document) return nullptr;
    const FrameState* state = view_frame_state(chooser.view);
    return state ? state->image : nullptr;
}

// Converts 0..255 channels to the chooser's thousandths; the colour's gadgets still need
// load_parts.
void load_colour(int32_t red, int32_t green, int32_t blue)
{
    chooser.rgb[0] = thousandths_of_channel(red);
    chooser.rgb[1] = thousandths_of_channel(green);
    chooser.rgb[2] = thousandths_of_channel(blue);
}

// A left click loads a swatch into the editor, a right click stores the editor into it.
tk_err swatch_clicked(int32_t gadget, bool store)
{
    // The editor's colour and strength are turned into 0..255 values before the switch, for
    // whichever swatch is stored into.
    ColourSettings& s = colour_settings;
    int32_t channels[3];
    for (int i = 0; i < 3; ++i) channels[i] = channel_of_thousandths(chooser.rgb[i]);
    const int32_t strength = channel_of_thousandths(chooser.strength);
    switch (gadget) {
    case CHOOSER_FORE:
        if (store) {
            // Storing into the fore colour writes its three channels and its tint; the break goes
            // on to redraw just this swatch.
            s.fore_red = channels[0], s.fore_green = channels[1], s.fore_blue = channels[2], s.fore_tint = strength;
            break;
        }
        load_colour(s.fore_red, s.fore_green, s.fore_blue);
        chooser.strength = thousandths_of_channel(s.fore_tint);
        return load_parts();
    case CHOOSER_BACK:
        if (store) {
            s.back_red = channels[0], s.back_green = channels[1], s.back_blue = channels[2], s.back_tint = strength;
            break;
        }
        load_colour(s.back_red, s.back_green, s.back_blue);
        chooser.strength = thousandths_of_channel(s.back_tint);
        return load_parts();
    case CHOOSER_MASK:
        if (store) {
            // The mask swatch keeps only a tint, so just the strength is stored.
            s.mask_tint = strength;
            break;
        }
        chooser.strength = thousandths_of_channel(s.mask_tint);
        return load_parts();
    case CHOOSER_ENTRY: {
        const Image* image = chooser_image();
        // Does nothing when the frame is missing or the selected entry lies past its palette.
        if (!image || chooser.entry >= chooser_palette_count(image)) return nullptr;
        if (store) {
            // One edit of the frame, which Undo takes back.
            Document* doc = chooser.view->document;
            // Stores through set_palette_entry, which refuses pictures deeper than 8 bits, and
            // returns without the redraw below.
            return set_palette_entry(doc, doc_view_frame(chooser.view), chooser.view, chooser.entry, channels[0],
                                     channels[1], channels[2]);
        }
        // Loading an entry changes the colour but leaves the strength as it was.
        const uint32_t word = image->palette[chooser.entry];
        load_colour(static_cast<int32_t>(palette_red(word)), static_cast<int32_t>(palette_green(word)),
                    static_cast<int32_t>(palette_blue(word)));
        return load_parts();
    }
    default: return nullptr;
    }
    tk_gadget_redraw(window(), gadget);
    return nullptr;
}

tk_err clicked(os_hwnd, tk_pane*, const tk_mouse* mouse)
{
    // A single or double click of the adjust button stores; any other click loads.
    const bool store = (mouse->buttons & (TK_BUTTON_ADJUST | TK_BUTTON_ADJUST_DOUBLE)) != 0;
    switch (mouse->gadget) {
    case CHOOSER_FORE:
    case CHOOSER_BACK:
    case CHOOSER_ENTRY:
    case CHOOSER_MASK: return swatch_clicked(mouse->gadget, store);
    default: return nullptr;
    }
}

// --- the disc and the grid under the pointer ------------------------------------------------------------

tk_err disc_pointer(void*, os_hwnd, int32_t, int32_t x, int32_t y, bool, bool)
{
    int32_t width = 0, height = 0;
    // Only reacts in the HSV model and when the disc's size is known.
    if (colour_settings.colour_model != COLOUR_MODEL_HSV || !tk_gadget_size(window(), CHOOSER_DISC, &width, &height))
        return nullptr;
    // Sets the first two components from the pointer's place on the disc and refreshes their
    // fields.
    chooser_disc_point(width, height, x, y, &chooser.parts[0], &chooser.parts[1]);
    TK_TRY(tk_refresh_bound(&chooser.parts[0], the_dialogue()));
    return tk_refresh_bound(&chooser.parts[1], the_dialogue());
}

tk_err grid_pointer(void*, os_hwnd, int32_t, int32_t x, int32_t y, bool pressed, bool)
{
    const Image* image = chooser_image();
    int32_t width = 0, height = 0;
    // Only a press selects; moves without a button and frames without an image are ignored.
    if (!pressed || !image || !tk_gadget_size(window(), CHOOSER_GRID, &width, &height)) return nullptr;
    const int32_t entry = chooser_grid_entry(image, width, height, x, y);
    // A negative entry means the point lies on no palette entry.
    if (entry < 0) return nullptr;
    chooser.entry = entry;
    tk_gadget_redraw(window(), CHOOSER_GRID);
    tk_gadget_redraw(window(), CHOOSER_ENTRY);
    return nullptr;
}

const tk_gadget_drawing track_drawing = {.paint = chooser_paint_track, .pointer = nullptr};
const tk_gadget_drawing disc_drawing = {.paint = chooser_paint_disc, .pointer = disc_pointer};
const tk_gadget_drawing swatch_drawing = {.paint = chooser_paint_swatch, .pointer = nullptr};
const tk_gadget_drawing grid_drawing = {.paint = chooser_paint_grid, .pointer = grid_pointer};

struct Drawn {
    int32_t gadget;
    const tk_gadget_drawing* drawing;
};
// Pairs each drawn gadget with its painting and pointer code; registered on opening and ended in
// forget.
const Drawn drawn[] = {
    {CHOOSER_TRACK, &track_drawing},  {CHOOSER_TRACK + 1, &track_drawing}, {CHOOSER_TRACK + 2, &track_drawing},
    {CHOOSER_TRACK + 3, &track_drawing}, {CHOOSER_STRENGTH_TRACK, &track_drawing}, {CHOOSER_DISC, &disc_drawing},
    {CHOOSER_FORE, &swatch_drawing},  {CHOOSER_BACK, &swatch_drawing},     {CHOOSER_ENTRY, &swatch_drawing},
    {CHOOSER_MASK, &swatch_drawing},  {CHOOSER_GRID, &grid_drawing},
};

// --- the frame's news ------------------------------------------------------------------------------------

tk_err close_chooser() { return tk_close_dialogue(the_dialogue(), TK_REASON_FORCED_CANCEL); }

// Also handles frame changes, since a new frame may have a different palette; news about other
// documents is ignored.
tk_err palette_changed(int32_t, void*, void* argument, intptr_t)
{
    const auto* view = static_cast<View*>(argument);
    if (!chooser.view || !view || view->document != chooser.view->document) return nullptr;
    const Image* image = chooser_image();
    const int32_t count = image ? chooser_palette_count(image) : 0;
    // Keeps the entry inside the new palette; the upper bound never drops below 0, so a palette of
    // 0 entries leaves entry 0.
    chooser.entry = std::clamp(chooser.entry, 0, std::max(count - 1, 0));
    tk_gadget_redraw(window(), CHOOSER_GRID);
    tk_gadget_redraw(window(), CHOOSER_ENTRY);
    return nullptr;
}

// Closing the chooser with its view means chooser.view never refers to a closed view.
tk_err view_closing(int32_t, void*, void* argument, intptr_t)
{
    return argument == chooser.view ? close_chooser() : nullptr;
}

// Same for the view's document going away.
tk_err document_gone(int32_t, void*, void* argument, intptr_t)
{
    return chooser.view && argument == chooser.view->document ? close_chooser() : nullptr;
}

// Registered once per opening of the dialogue and deregistered in forget.
const struct {
    int32_t number;
    tk_tkmsg_fn fn;
} news[] = {
    {APPMSG_PALETTE_CHANGED, palette_changed},
    {APPMSG_FRAME_CHANGED, palette_changed},
    {APPMSG_VIEW_CLOSING, view_closing},
    {APPMSG_DOCUMENT_GONE, document_gone},
};

// --- the dialogue ----------------------------------------------------------------------------------------

constexpr uint32_t typed = TK_BG_PARSE_TYPING | TK_BG_ARROW_KEYS;

// Five bindings per component row: slider, text field, and down and up arrows stepping by 10
// thousandths (1.0%), all 0..1000, plus a custom binding on the track that runs part_changed. The
// tag lets the fourth row be made unavailable as one group.
#define CHOOSER_ROW(row, tag_)                                                                                      \
    {.gadget = CHOOSER_TRACK + (row), .variable = &chooser.parts[row], .kind = TK_BG_SLIDER, .tag = (tag_),         \
     .max = 1000, .min = 0},                                                                                        \
        {.gadget = CHOOSER_FIELD + (row), .variable = &chooser.parts[row], .kind = TK_BG_TEXT, .tag = (tag_),       \
         .flags = typed, .parse = parse_part, .format = format_part},                                               \
        {.gadget = CHOOSER_DOWN + (row), .variable = &chooser.parts[row], .kind = TK_BG_DOWN, .tag = (tag_),        \
         .value = 10, .max = 1000, .min = 0},                                                                       \
        {.gadget = CHOOSER_UP + (row), .variable = &chooser.parts[row], .kind = TK_BG_UP, .tag = (tag_),            \
         .value = 10, .max = 1000, .min = 0},                                                                       \
        {.gadget = CHOOSER_TRACK + (row), .variable = &chooser.parts[row], .kind = TK_BG_CUSTOM, .changed = part_changed}

// The three model buttons share a radio group on the colour model; the empty entry ends the list.
tk_bound_gadget gadgets[] = {
    {.gadget = CHOOSER_RGB, .variable = &colour_settings.colour_model, .kind = TK_BG_RADIO,
     .value = COLOUR_MODEL_RGB, .group = 1, .changed = model_changed},
    {.gadget = CHOOSER_HSV, .variable = &colour_settings.colour_model, .kind = TK_BG_RADIO,
     .value = COLOUR_MODEL_HSV, .group = 1, .changed = model_changed},
    {.gadget = CHOOSER_CMYK, .variable = &colour_settings.colour_model, .kind = TK_BG_RADIO,
     .value = COLOUR_MODEL_CMYK, .group = 1, .changed = model_changed},
    CHOOSER_ROW(0, 0),
    CHOOSER_ROW(1, 0),
    CHOOSER_ROW(2, 0),
    CHOOSER_ROW(3, CHOOSER_FOURTH_ROW_TAG),
    {.gadget = CHOOSER_STRENGTH_TRACK, .variable = &chooser.strength, .kind = TK_BG_SLIDER, .max = 1000, .min = 0},
    {.gadget = CHOOSER_STRENGTH, .variable = &chooser.strength, .kind = TK_BG_TEXT, .flags = typed,
     .parse = parse_part, .format = format_part},
    {.gadget = CHOOSER_STRENGTH_DOWN, .variable = &chooser.strength, .kind = TK_BG_DOWN, .value = 10, .max = 1000,
     .min = 0},
    {.gadget = CHOOSER_STRENGTH_UP, .variable = &chooser.strength, .kind = TK_BG_UP, .value = 10, .max = 1000,
     .min = 0},
    {.gadget = CHOOSER_STRENGTH_TRACK, .variable = &chooser.strength, .kind = TK_BG_CUSTOM,
     .changed = strength_changed},
    {},
};
#undef CHOOSER_ROW

// Undoes the opening: stops the news, ends the drawn gadgets while the window still exists, and
// clears the view so late news finds no chooser.
void forget()
{
    for (const auto& each : news) tk_deregister_tkmsg(each.number, nullptr, each.fn);
    if (window())
        for (const Drawn& each : drawn) tk_gadget_drawn_end(window(), each.gadget, each.drawing, nullptr);
    chooser.view = nullptr;
}

tk_err closed(tk_pane*, int32_t)
{
    forget();
    return nullptr;
}

tk_pane dialogue[] = {{.template_key = TPL_PALETTE,
                       .flags = TK_PANE_TEXT_CHANGES | TK_PANE_NO_CARET,
                       .close = closed,
                       .click = clicked,
                       .gadgets = gadgets}};

tk_pane* the_dialogue() { return dialogue; }

}  // namespace

// A null view opens nothing.
tk_err open_colour_chooser(View* view, os_hwnd owner)
{
    if (!view) return nullptr;
    // Another view's chooser moves over to this one.
    if (tk_dialogue_is_open(dialogue) && chooser.view != view) TK_TRY(close_chooser());
    colour_settings_clamp();
    chooser.view = view;
    const Image* image = chooser_image();
    // Keeps the entry inside the frame's palette, 0 when there is none.
    chooser.entry = std::clamp(chooser.entry, 0, std::max((image ? chooser_palette_count(image) : 0) - 1, 0));
    const ColourSettings& s = colour_settings;
    load_colour(s.fore_red, s.fore_green, s.fore_blue);
    chooser.strength = thousandths_of_channel(s.fore_tint);
    // The round trip through the model makes the colour exactly what the components show; in HSV
    // the remembered value component is used instead of the one derived from the colour.
    chooser_parts_of_colour(s.colour_model, chooser.rgb, chooser.parts);
    if (s.colour_model == COLOUR_MODEL_HSV) chooser.parts[2] = s.brightness;
    chooser_colour_of_parts(s.colour_model, chooser.parts, chooser.rgb);
    const bool was_open = tk_dialogue_is_open(dialogue);
    // Without an owner the dialogue belongs to the view's window.
    TK_TRY(tk_open_dialogue(dialogue, 1, owner ? owner : view->window));
    tk_err err = nullptr;
    for (const auto& each : news)
        if (!err && !was_open) err = tk_register_tkmsg(each.number, nullptr, each.fn);
    for (const Drawn& each : drawn)
        if (!err) err = tk_gadget_drawn(window(), each.gadget, each.drawing, nullptr);
    if (!err) err = show_model();
    // Any failure after opening closes the dialogue again and returns the error.
    if (err) {
        tk_close_dialogue(dialogue, TK_REASON_FORCED_CANCEL);
        return err;
    }
    return nullptr;
}

tk_err colour_chooser_pick(View* view, int32_t x, int32_t y)
{
    // Only acts while the dialogue is open on the same document and the same frame the chooser
    // edits.
    if (!tk_dialogue_is_open(dialogue) || !view || !chooser.view || view->document != chooser.view->document ||
        doc_view_frame(view) != doc_view_frame(chooser.view))
        return nullptr;
    Image* image = chooser_image();
    // Points outside the picture are ignored.
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return nullptr;
    const uint8_t* row = nullptr;
    TK_TRY(image_row_read(image, y, &row));
    std::vector<uint32_t> colours(static_cast<size_t>(image->width));
    // Reads the whole row as RGB and takes pixel x from it.
    pixels_read_rgb(image, row, colours.data(), image->width);
    const uint32_t colour = colours[static_cast<size_t>(x)];
    if (image->bits_per_pixel <= 8) {
        uint8_t index = 0;
        std::vector<uint8_t> indexes(static_cast<size_t>(image->width));
        pixels_read_indices(row, image->bits_per_pixel, indexes.data(), image->width);
        index = indexes[static_cast<size_t>(x)];
        // The pixel's palette index selects the entry, clamped to the palette: index 200 in a
        // 16-entry palette selects entry 15.
        chooser.entry = std::min<int32_t>(index, std::max(chooser_palette_count(image) - 1, 0));
    }
    load_colour(static_cast<int32_t>(pixel_red(colour)), static_cast<int32_t>(pixel_green(colour)),
                static_cast<int32_t>(pixel_blue(colour)));
    return load_parts();
}

tk_pane* colour_chooser_dialogue() { return dialogue; }
