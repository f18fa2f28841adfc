// The screen snapper without a screen: the rectangle rules, the DIB a grab packs, the settings a
// file gives, the area frame's moves, and a grabbed DIB placed into a document (one undoable edit;
// a DIB that cannot be read changes nothing; Process and Clip).
#include <cstring>
#include <string>
#include <vector>

#include "app/acquire/snap.h"
#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/core/undo.h"
#include "app/process/palettes.h"
#include "tests/app/formats/format_fixture.h"
#include "tests/app/views/view_fixture.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/graphics/screen_grab.h"

namespace qx_test {
namespace {

// Each rectangle is clipped against a 1024 x 768 screen; rectangles are written left, top, right,
// bottom, so {900, 700, 1100, 800} keeps its left and top and is cut to 1024 and 768.
TEST(SnapGrab, RectanglesAreClippedToTheScreenAndEmptyOnesGiveNothing)
{
    struct Case {
        const char* name;
        os_rect rect;
        bool kept;
        os_rect clipped;
    } cases[] = {
        {"inside", {10, 20, 110, 70}, true, {10, 20, 110, 70}},
        {"partly off the right and bottom", {900, 700, 1100, 800}, true, {900, 700, 1024, 768}},
        {"partly off the left and top", {-50, -10, 30, 40}, true, {0, 0, 30, 40}},
        // Clipping leaves left beyond right: nothing, not a negative width.
        {"wholly off the right", {1100, 100, 1300, 300}, false, {}},
        {"wholly off the left", {-300, 100, -100, 300}, false, {}},
        {"wholly below", {100, 800, 300, 900}, false, {}},
        {"no width", {100, 100, 100, 300}, false, {}},
        {"no height", {100, 100, 300, 100}, false, {}},
    };
    // A copy is handed over because tk_grab_clip writes the clipped edges back into the rectangle
    // it is given.
    for (const Case& c : cases) {
        os_rect rect = c.rect;
        EXPECT_EQ(tk_grab_clip(&rect, 1024, 768), c.kept) << c.name;
        // When a rectangle is refused, what is left in it is not checked.
        if (c.kept) {
            EXPECT_EQ(rect.left, c.clipped.left) << c.name;
            EXPECT_EQ(rect.top, c.clipped.top) << c.name;
            EXPECT_EQ(rect.right, c.clipped.right) << c.name;
            EXPECT_EQ(rect.bottom, c.clipped.bottom) << c.name;
        }
    }
}

// The DIB is a 40-byte header followed by the pixel rows; the offsets read below are the header's
// size, width, height, bits a pixel and the two resolutions.
TEST(SnapGrab, TheDibRunsBottomUpWithPaddedRowsAndTheScreenResolution)
{
    // 3 x 2: the top row red, green, blue; the bottom row white, black, grey.
    const uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    std::vector<uint8_t> dib;
    ASSERT_EQ(tk_dib_from_pixels(pixels, 3, 2, 24, 96, 72, &dib), nullptr);
    // Each row is padded to a multiple of four bytes: 3 pixels x 3 bytes = 9, rounded up to 12.
    ASSERT_EQ(dib.size(), 40u + 2 * 12);  // 9 bytes a row padded to 12
    // Header fields are little-endian, so byte 0 is the lowest.
    auto le32 = [&](size_t at) { return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24; };
    EXPECT_EQ(le32(0), 40);
    EXPECT_EQ(le32(4), 3);
    EXPECT_EQ(le32(8), 2);  // positive: bottom-up
    EXPECT_EQ(dib[14], 24);
    // Resolutions are in pixels a metre: 96 / 0.0254 is about 3779.5, rounded to 3780, and 72 dpi
    // gives 2835.
    EXPECT_EQ(le32(24), 3780);  // 96 dpi
    EXPECT_EQ(le32(28), 2835);  // 72 dpi
    // The screen's bottom row comes first, each pixel blue, green, red.
    const std::vector<uint8_t> first(dib.begin() + 40, dib.begin() + 49);
    EXPECT_EQ(first, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80}));
    // The second row starts after one padded row, at 40 + 12 = 52, and holds the screen's top row:
    // red is 00 00 FF in blue, green, red order.
    const std::vector<uint8_t> second(dib.begin() + 52, dib.begin() + 61);
    EXPECT_EQ(second, (std::vector<uint8_t>{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}));

    // A 16-bit screen packs five bits a channel.
    ASSERT_EQ(tk_dib_from_pixels(pixels, 3, 2, 16, 96, 96, &dib), nullptr);
    EXPECT_EQ(dib[14], 16);
    // At 16 bits, 3 pixels x 2 bytes = 6, padded to 8 a row.
    EXPECT_EQ(dib.size(), 40u + 2 * 8);
    // Offset 48 is 40 + 8, the first pixel of the second row; full red in five-bit red, green and
    // blue sits in bits 10 to 14, giving 0x7C00.
    EXPECT_EQ(dib[48] | dib[49] << 8, 0x7C00);  // red, top row, second in the file
}

// Each field is set just outside its allowed values, and each one comes back as a fixed value that
// is not always the default: a percent of 2 becomes 1 and a negative y resolution becomes 96.
TEST(SnapSettings, ValuesOutsideTheirTablesAreClamped)
{
    SnapSettings bad;
    snap_settings_defaults(&bad);
    bad.mode = 7;
    bad.pointer = 5;
    bad.hotkey = 0x4000014;  // Caps Lock: in no row of the key table
    bad.format.depth = 12;
    bad.format.palette_kind = PALETTE_FILE + 3;  // only one palette file
    bad.format.dither = -1;
    bad.format.zig_zag = 9;
    bad.resize.new_width = 0;
    bad.resize.new_y_res = -5;
    bad.resize.percent = 2;
    // With the same second argument of 1, PALETTE_FILE is kept further down, while PALETTE_FILE +
    // 3 falls back to PALETTE_OPTIMAL.
    snap_settings_clamp(&bad, 1);
    SnapSettings defaults;
    snap_settings_defaults(&defaults);
    EXPECT_EQ(bad.mode, SNAP_WINDOW);
    EXPECT_EQ(bad.pointer, 1);
    EXPECT_EQ(bad.hotkey, SNAP_DEFAULT_HOTKEY);
    EXPECT_EQ(bad.format.depth, 8);
    // Clamping the depth to 8 also recomputes its index, so the two stay in step.
    EXPECT_EQ(bad.format.depth_index, format_depth_index(8));
    EXPECT_EQ(bad.format.palette_kind, PALETTE_OPTIMAL);
    EXPECT_EQ(bad.format.dither, FORMAT_DITHER_NONE);
    EXPECT_EQ(bad.format.zig_zag, 1);
    EXPECT_EQ(bad.resize.new_width, 100);
    EXPECT_EQ(bad.resize.new_y_res, 96);
    EXPECT_EQ(bad.resize.percent, 1);

    // What is in range stays, a palette file that exists included.
    SnapSettings good = defaults;
    good.mode = SNAP_AREA;
    good.hotkey = 0x4000077;  // F8
    good.format.depth = 24;
    // The index is set to match the depth; the memcmp below compares every byte, so any field
    // clamping changed would show.
    good.format.depth_index = format_depth_index(24);
    good.format.palette_kind = PALETTE_FILE;
    good.format.dither = FORMAT_DITHER_FS;
    good.resize.new_width = 640;
    // Copying from good gives kept the same padding bytes, so memcmp sees only changes the clamp
    // made.
    SnapSettings kept = good;
    snap_settings_clamp(&kept, 1);
    EXPECT_EQ(std::memcmp(&kept, &good, sizeof good), 0);
}

// The area starts at left 100, right 300, bottom 300, top 100. Ctrl with the top-left corner moved
// by 10 pulls in all four sides, and a corner dragged 400 to the right stops at the right edge.
TEST(SnapArea, CornersAndBarsMoveTheEdgesTheyShould)
{
    struct Case {
        const char* name;
        int32_t index;
        int32_t dx, dy;
        bool ctrl, shift;
        SnapArea after;  // left, right, bottom, top
    } cases[] = {
        {"top-left follows", 0, 10, 20, false, false, {110, 300, 300, 120}},
        {"top-left with Ctrl shrinks every side", 0, 10, 10, true, false, {110, 290, 290, 110}},
        {"bottom-right with Ctrl grows every side", 3, 5, 5, true, false, {95, 305, 305, 95}},
        {"top-right with Shift moves the area", 1, -30, 40, false, true, {70, 270, 340, 140}},
        {"a bar moves the area", 5, 15, -25, false, false, {115, 315, 275, 75}},
        {"a corner dragged past the other edge stops there", 0, 400, 0, false, false, {300, 300, 300, 100}},
        {"Ctrl past the middle meets in the middle", 0, 150, 0, true, false, {200, 200, 300, 100}},
    };
    // The area is shared state, so it is reset before each case; otherwise every case would start
    // from the last one's result.
    for (const Case& c : cases) {
        *snap_area() = {100, 300, 300, 100};
        const int32_t k = snap_corner_size();
        const int32_t t = snap_bar_size();
        // Where each window stands around the area 100..300 x 100..300.
        const os_point origins[] = {{100 - k, 100 - k}, {300, 100 - k}, {100 - k, 300}, {300, 300},
                                    {100, 100 - t},     {100, 300},     {100 - t, 100}, {300, 100}};
        const os_point from = origins[c.index];
        // The window's new origin is its old one plus the drag, which is how the frame reports a
        // move.
        snap_area_moved(c.index, from.x + c.dx, from.y + c.dy, c.ctrl, c.shift);
        const SnapArea& a = *snap_area();
        EXPECT_EQ(a.left, c.after.left) << c.name;
        EXPECT_EQ(a.right, c.after.right) << c.name;
        EXPECT_EQ(a.bottom, c.after.bottom) << c.name;
        EXPECT_EQ(a.top, c.after.top) << c.name;
    }
    *snap_area() = {100, 300, 300, 100};
}

// Red grows by 37 with x and green by 53 with y, with blue fixed at 0x40, so pixels in small grids
// differ; for example, (1, 2) gives 0x256A40.
uint32_t pattern(int32_t x, int32_t y) { return static_cast<uint32_t>((x * 37) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 | 0x40; }

// snap_settings() and choices are global, so SetUp saves them and sets defaults, and TearDown puts
// them back.
class SnapLoadTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        saved_ = *snap_settings();
        snap_settings_defaults(snap_settings());
        saved_undo_ = choices.undo_steps;
        // copies_ is static and lives across tests, so each test starts counting from zero.
        copies_ = 0;
    }
    void TearDown() override
    {
        *snap_settings() = saved_;
        choices.undo_steps = saved_undo_;
        ViewTest::TearDown();
    }

    // The DIB a grab of WIDTH x HEIGHT pattern pixels gives.
    static std::vector<uint8_t> grabbed(int32_t width, int32_t height)
    {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels.push_back(pattern(x, y));
        std::vector<uint8_t> dib;
        // EXPECT is used rather than ASSERT, because gtest's ASSERT macros can only return from
        // functions that return void.
        EXPECT_EQ(tk_dib_from_pixels(pixels.data(), width, height, 24, 96, 96, &dib), nullptr);
        return dib;
    }
    // Passed to snap_load as the copy callback; it counts the calls so that tests can tell whether
    // Clip copied.
    static tk_err count_copy(View*)
    {
        ++copies_;
        return nullptr;
    }

    static inline int copies_ = 0;
    SnapSettings saved_{};
    int32_t saved_undo_ = 0;
};

// Even with three undo steps allowed, one snap adds exactly one step.
TEST_F(SnapLoadTest, ASnapReplacesTheFrameAsOneUndoableEdit)
{
    choices.undo_steps = 3;
    Document* doc = document_with(picture(8, 8, 8, 90, [](int32_t x, int32_t) { return x * 30; }));
    View* view = open_view(doc);
    ASSERT_EQ(snap_load(view, grabbed(5, 4), count_copy), nullptr);

    const FrameState* state = doc->frames[0].state;
    const Picture got = picture_of(const_cast<FrameState*>(state));
    ASSERT_EQ(got.width, 5);
    ASSERT_EQ(got.height, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint32_t want = pattern(x, y);
            // Each pixel must come back as the pattern's red, green and blue, fully opaque, with
            // rows in screen order even though the DIB stores them bottom-up.
            EXPECT_EQ(got.at(x, y), (Rgba{uint8_t(want >> 16), uint8_t(want >> 8), uint8_t(want), 255})) << x << "," << y;
        }
    EXPECT_EQ(state->image->x_res, 96);
    EXPECT_STREQ(doc->name, "Screen Snap");
    EXPECT_EQ(doc->file_type, -1);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(copies_, 0);  // Clip is off

    // One step back is the picture as it was; there is no second.
    ASSERT_NE(state->previous, nullptr);
    EXPECT_EQ(state->previous->previous, nullptr);
    undo_undo();
    EXPECT_EQ(doc->frames[0].state->image->width, 8);
    EXPECT_EQ(doc->frames[0].state->image->bits_per_pixel, 8);
}

// A 40 x 30 grab needs 40 + 30 x 120 bytes; cutting it to 200 leaves less than two rows, so the
// load must fail.
TEST_F(SnapLoadTest, ADibThatCannotBeReadLeavesTheDocumentAsItWas)
{
    Document* doc = document_with(picture(8, 8, 24, 90, pattern), "Kept");
    View* view = open_view(doc);
    const FrameState* before = doc->frames[0].state;
    const std::string name = doc->name;
    std::vector<uint8_t> dib = grabbed(40, 30);
    dib.resize(200);  // the rows cut short
    EXPECT_NE(snap_load(view, dib, count_copy), nullptr);
    // The same state pointer with no previous state means no undo step was recorded.
    EXPECT_EQ(doc->frames[0].state, before);
    EXPECT_EQ(doc->frames[0].state->previous, nullptr);
    EXPECT_EQ(doc->frame_count, 1);
    EXPECT_EQ(doc->name, name);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(copies_, 0);
}

// A Percent resize of 50 x 25 on a 40 x 40 grab gives 20 x 10, converted to 8-bit grey.
TEST_F(SnapLoadTest, ProcessConvertsAndResizesAndClipCopies)
{
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    View* view = open_view(doc);
    SnapSettings& settings = *snap_settings();
    settings.process = 1;
    settings.clip = 1;
    settings.format.depth = 8;
    settings.format.palette_kind = PALETTE_GREY;
    settings.resize.percent = 1;
    settings.resize.new_width = 50;
    settings.resize.new_height = 25;
    // A document without frames takes the snap as its first.
    ASSERT_EQ(snap_load(view, grabbed(40, 40), count_copy), nullptr);
    ASSERT_EQ(doc->frame_count, 1);
    const Image* image = doc->frames[0].state->image;
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 10);
    EXPECT_EQ(image->bits_per_pixel, 8);
    EXPECT_EQ(copies_, 1);

    // By resolution: the image takes the new dpi.
    settings.resize.by_resolution = 1;
    // Resizing from the grab's 96 dpi, 48 dpi halves the width (40 x 48 / 96 = 20) and 192 dpi
    // doubles the height (40 x 192 / 96 = 80).
    settings.resize.new_x_res = 48;
    settings.resize.new_y_res = 192;
    ASSERT_EQ(snap_load(view, grabbed(40, 40), count_copy), nullptr);
    image = doc->frames[0].state->image;
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 80);
    EXPECT_EQ(image->x_res, 48);
    EXPECT_EQ(image->y_res, 192);
}

TEST_F(SnapLoadTest, SnapSettingsFromTheFileAreClampedWhenLoaded)
{
    // The file's values are checked only after APPMSG_CHOICES_LOADED is broadcast: Mode 9, Dither
    // 5, Bpp 3 and Hotkey 7 fall back, while Width 320, which is in range, stays.
    ASSERT_EQ(snap_init(), nullptr);
    const std::string text = "Snap Mode 9\nSnap Dither 5\nSnap Bpp 3\nSnap Hotkey 7\nSnap Width 320\n";
    cfg_read_text(text.data(), text.size());
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
    const SnapSettings& settings = *snap_settings();
    EXPECT_EQ(settings.mode, SNAP_WINDOW);
    EXPECT_EQ(settings.format.dither, FORMAT_DITHER_NONE);
    EXPECT_EQ(settings.format.depth, 8);
    EXPECT_EQ(settings.hotkey, SNAP_DEFAULT_HOTKEY);
    EXPECT_EQ(settings.resize.new_width, 320);
}

// Opening the dialog and taking a snap both fail with an error that names X11; the dialog window
// is never made.
TEST_F(SnapLoadTest, WithoutAnX11DisplayTheSnapperSaysSo)
{
    Document* doc = document_with(picture(8, 8, 24, 90, pattern));
    View* view = open_view(doc);
    tk_err err = snap_open_dialog(view, count_copy);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("X11"), std::string::npos) << err->text;
    EXPECT_EQ(snap_dialog_window(), nullptr);
    err = snap_take(view, count_copy);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("X11"), std::string::npos) << err->text;
}

}  // namespace
}  // namespace qx_test
