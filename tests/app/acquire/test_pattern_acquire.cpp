// Acquiring through the source manager from the test-pattern source: its window, every pixel type,
// sessions of several pages, undo, and sources that break the protocol.
#include <cstring>

#include "app/core/undo.h"
#include "app/image/image.h"
#include "app/views/view_menu.h"
#include "tests/app/acquire/acquire_fixture.h"

namespace qx_test {
namespace {

// The pattern source's pictures, computed here independently of the source.
uint32_t pattern_rgb(int32_t x, int32_t y, int32_t page)
{
    // Each channel is cut to its low byte by the cast, so values wrap. For x = 40 on page 0, red
    // is 280 mod 256 = 24. Red moves by 30 with each page.
    uint32_t r = static_cast<uint8_t>(x * 7 + page * 30), g = static_cast<uint8_t>(y * 5), b = static_cast<uint8_t>((x + y) * 3);
    return r << 16 | g << 8 | b;
}
// The grey level wraps modulo 256 and fills all three channels. For x = 3, y = 2 on page 1: 3 + 4
// + 40 = 47, giving 0x2F2F2F.
uint32_t pattern_grey(int32_t x, int32_t y, int32_t page) { return static_cast<uint8_t>(x + 2 * y + 40 * page) * 0x010101u; }
// A checkerboard of 4 by 4 cells whose phase flips with each page, and an odd sum is black. For x
// = 5, y = 0 on page 0 the sum is 1, so the pixel is black.
uint32_t pattern_bw(int32_t x, int32_t y, int32_t page) { return ((x / 4 + y / 4 + page) & 1) ? 0 : 0xFFFFFF; }
uint32_t pattern_palette(int32_t x, int32_t y, int32_t page)
{
    // Picks an index from 0 to 15 across cells of 8 by 8. Index 3 gives red 48, green 207 and blue
    // 24, that is 0x30CF18.
    uint32_t i = static_cast<uint32_t>((x / 8 + y / 8 + page) % 16);
    return (i * 16) << 16 | (255 - i * 16) << 8 | i * 8;
}

// Counts the pixels of IMAGE that differ from EXPECTED.
int32_t differences(Image* image, const std::function<uint32_t(int32_t, int32_t)>& expected)
{
    // Walks the image's own size, so EXPECTED must answer for every pixel of it. A result of 0
    // means an exact match.
    int32_t wrong = 0;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) wrong += colour_at(image, x, y) != expected(x, y);
    return wrong;
}

class PatternAcquire : public AcquireTest {
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        char path[4096];
        // The test loads the pattern library itself to reach its script hook, which decides what
        // the source sends.
        ASSERT_TRUE(os_library_path("twain/pattern.so", path, sizeof path));
        library_ = os_load_library(path);
        ASSERT_NE(library_, nullptr) << os_library_error();
        script_ = reinterpret_cast<void (*)(const char*)>(os_library_symbol(library_, "qxpattern_script"));
        ASSERT_NE(script_, nullptr);
        choose_source("Test Pattern");
        // Called with null here and again in TearDown, so no script carries over from one test to
        // the next.
        script_(nullptr);
    }
    void TearDown() override
    {
        // script_ is still null if SetUp failed before finding the symbol.
        if (script_) script_(nullptr);
        os_free_library(library_);
        AcquireTest::TearDown();
    }

    // Acquires without the source's window, with the pattern source scripted by SCRIPT, and waits
    // for the session to end.
    void acquire_scripted(const char* script)
    {
        script_(script);
        // With no source window shown, the script alone decides the pages. pump_until drives the
        // event loop until the transfer ends the session.
        ASSERT_EQ(scan_acquire_ui(0), nullptr);
        EXPECT_TRUE(pump_until([] { return !twain_session_open(); }));
    }

    os_library library_ = nullptr;
    // Points into library_, so it is only valid while the library stays loaded.
    void (*script_)(const char*) = nullptr;
};

TEST_F(PatternAcquire, TheSourceWindowScansIntoADocumentWithoutFrames)
{
    View* view = empty_view();
    ASSERT_EQ(view_command(view, VIEW_CMD_ACQUIRE), nullptr);
    ASSERT_TRUE(twain_session_open());
    ASSERT_TRUE(os_automation_visible("qx-pattern"));
    // Acquire again while the source's window is open does nothing; neither does Select Source.
    EXPECT_EQ(view_command(view, VIEW_CMD_ACQUIRE), nullptr);
    EXPECT_EQ(view_command(view, VIEW_CMD_SELECT_SOURCE), nullptr);
    ASSERT_TRUE(os_automation_set("qx-pattern.type", "Colour"));
    ASSERT_TRUE(os_automation_set("qx-pattern.width", "40"));
    ASSERT_TRUE(os_automation_set("qx-pattern.height", "30"));
    ASSERT_TRUE(os_automation_set("qx-pattern.dpi", "150"));
    ASSERT_TRUE(os_automation_click("qx-pattern.scan"));
    // Scan ends the session once the transfer is done, and the source's window closes with it.
    ASSERT_TRUE(pump_until([] { return !twain_session_open(); }));
    EXPECT_FALSE(os_automation_visible("qx-pattern"));
    Document* doc = view->document;
    ASSERT_EQ(doc->frame_count, 1);
    Image* image = doc->frames[0].state->image;
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 30);
    EXPECT_EQ(image->bits_per_pixel, 24);
    EXPECT_EQ(image->x_res, 150);
    EXPECT_EQ(image->y_res, 150);
    EXPECT_EQ(differences(image, [](int32_t x, int32_t y) { return pattern_rgb(x, y, 0); }), 0);
    EXPECT_STREQ(doc->frames[0].name, "scan");
    EXPECT_STREQ(frame_info_line(&doc->frames[0], 0), "Imported image");
    EXPECT_STREQ(frame_info_line(&doc->frames[0], 1), "40 x 30 pixels 24 bpp");
    // The scanned picture exists nowhere on disk, so the document starts out modified.
    EXPECT_EQ(doc->modified, 1);
    // boxes() records the message boxes shown, so an empty list means no error was reported.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PatternAcquire, EveryPixelTypeArrivesAsSent)
{
    struct Case {
        const char* script;
        int32_t bpp;
        uint32_t (*expected)(int32_t, int32_t, int32_t);
    };
    const Case cases[] = {
        {"type=bw width=37 height=21", 1, pattern_bw},  // bits reversed; 1 is black (0 is white)
        {"type=gray width=33 height=20", 8, pattern_grey},
        {"type=rgb width=35 height=19", 24, pattern_rgb},
        {"type=rgb planar=1 width=29 height=17", 24, pattern_rgb},  // planes fill bytes 0, 1, 2
        {"type=palette width=41 height=23", 8, pattern_palette},
        {"type=gray width=20 height=9 length=-1", 8, pattern_grey},  // length not known in advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh view for each case, so each scan lands in a document of its own and frame 0 is
        // that case's picture.
        View* view = empty_view();
        acquire_scripted(c.script);
        Document* doc = view->document;
        ASSERT_EQ(doc->frame_count, 1);
        Image* image = doc->frames[0].state->image;
        EXPECT_EQ(image->bits_per_pixel, c.bpp);
        EXPECT_EQ(differences(image, [&](int32_t x, int32_t y) { return c.expected(x, y, 0); }), 0);
        EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text);
        // Cleared so that a message from one case does not fail the next.
        boxes_->clear();
    }
}

TEST_F(PatternAcquire, AScanReplacesTheCurrentFrameAsOneUndoableEdit)
{
    // Undo must keep at least one step for the replaced state to stay reachable.
    choices.undo_steps = 5;
    Document* doc = document_with(picture(6, 5, 8, 90, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }));
    View* view = open_view(doc);
    view_make_current(view);
    FrameState* before = doc->frames[0].state;
    acquire_scripted("type=rgb width=12 height=10 dpi=300");
    ASSERT_EQ(doc->frame_count, 1);
    EXPECT_EQ(doc->frames[0].state->image->width, 12);
    // The new state links back to the one it replaced, and undo_undo walks this link.
    EXPECT_EQ(doc->frames[0].state->previous, before);
    EXPECT_EQ(view_frame_state(view)->image->x_res, 300);
    undo_undo();
    EXPECT_EQ(doc->frames[0].state, before);
    EXPECT_EQ(doc->frames[0].state->image->width, 6);
}

TEST_F(PatternAcquire, EachPageOfASessionGetsAFrameOfItsOwn)
{
    Document* doc = document_with(picture(6, 5, 8, 90, [](int32_t, int32_t) { return 1u; }));
    View* view = open_view(doc);
    view_make_current(view);
    // pages=3 yields three frames, and pattern_grey shifts each page by 40 levels.
    acquire_scripted("type=gray width=16 height=8 pages=3");
    ASSERT_EQ(doc->frame_count, 3);
    for (int32_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        Image* image = doc->frames[page].state->image;
        EXPECT_EQ(differences(image, [page](int32_t x, int32_t y) { return pattern_grey(x, y, page); }), 0);
    }
    // After a session of several pages the view shows the first of them.
    EXPECT_EQ(view->frame, 0);
    // Scanned frames cannot be read again from a file: moving between them keeps them.
    EXPECT_EQ(view_command(view, VIEW_CMD_NEXT_FRAME), nullptr);
    EXPECT_EQ(view_command(view, VIEW_CMD_PREVIOUS_FRAME), nullptr);
    // After moving away and back, frame 1 still holds page 1's pixels and not a blank or reloaded
    // state.
    ASSERT_NE(doc->frames[1].state, nullptr);
    EXPECT_EQ(differences(doc->frames[1].state->image, [](int32_t x, int32_t y) { return pattern_grey(x, y, 1); }), 0);
}

TEST_F(PatternAcquire, ASourceThatBreaksTheProtocolEndsWithAnErrorAndChangesNothing)
{
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"type=gray width=16 height=8 extra_rows=1", "more rows than the image has"},
        {"type=gray width=16 height=8 short_buffer=1", "does not fit the transfer buffer"},
        {"type=palette width=16 height=8 colors=300", "palette of 300 colours"},
        {"type=palette width=16 height=8 colors=0", "palette of 0 colours"},
        {"type=gray width=16 height=8 bpp=12", "12 bits per pixel"},
        {"type=gray width=16 height=8 preferred=0", "transfer buffer of no size"},
        {"type=rgb planar=1 width=16 height=8 extra_planes=1", "more colour planes than three"},
        {"type=rgb planar=1 width=16 height=8 length=-1", "without saying their length"},
        {"type=gray width=16 height=8 extra_rows=-3", "before all its rows were sent"},
    };
    Document* doc = document_with(picture(6, 5, 8, 90, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }));
    View* view = open_view(doc);
    view_make_current(view);
    // Kept so that each failing case can be checked against the untouched frame.
    FrameState* before = doc->frames[0].state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Cleared so that exactly one box is expected for each case.
        boxes_->clear();
        acquire_scripted(c.script);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find(c.message), std::string::npos) << boxes()[0].text;
        EXPECT_EQ(doc->frame_count, 1);
        // A failed transfer leaves the frame's state as it was, adds no state after it, and leaves
        // the document unmodified.
        EXPECT_EQ(doc->frames[0].state, before);
        EXPECT_EQ(before->next, nullptr);
        EXPECT_EQ(doc->modified, 0);
    }
    // The program is none the worse: the next scan works.
    boxes_->clear();
    // A valid script after all the failures must scan normally, with no box shown.
    acquire_scripted("type=gray width=16 height=8");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(doc->frames[0].state->image->width, 16);
}

TEST_F(PatternAcquire, ResolutionInCentimetresBecomesDotsPerInch)
{
    View* view = empty_view();
    // The source states its resolution in centimetres, but the image must still hold 300 as dots
    // per inch, in both directions.
    acquire_scripted("type=gray width=8 height=8 dpi=300 units=cm");
    ASSERT_EQ(view->document->frame_count, 1);
    EXPECT_EQ(view->document->frames[0].state->image->x_res, 300);
    EXPECT_EQ(view->document->frames[0].state->image->y_res, 300);
}

TEST_F(PatternAcquire, CancelInTheSourceWindowChangesNothing)
{
    Document* doc = document_with(picture(6, 5, 8, 90, [](int32_t, int32_t) { return 3u; }));
    View* view = open_view(doc);
    view_make_current(view);
    FrameState* before = doc->frames[0].state;
    ASSERT_EQ(scan_acquire(), nullptr);
    // Cancel ends the session without any transfer, so nothing reaches the document.
    ASSERT_TRUE(os_automation_click("qx-pattern.cancel"));
    ASSERT_TRUE(pump_until([] { return !twain_session_open(); }));
    EXPECT_FALSE(os_automation_visible("qx-pattern"));
    EXPECT_EQ(doc->frames[0].state, before);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PatternAcquire, ClosingTheIssuingViewEndsTheSession)
{
    Document* doc = document_with(picture(6, 5, 8, 90, [](int32_t, int32_t) { return 3u; }));
    View* view = open_view(doc);
    View* other = open_view(doc);
    view_make_current(view);
    ASSERT_EQ(scan_acquire(), nullptr);
    ASSERT_TRUE(twain_session_open());
    // Removing the view that started the session ends it at once, with no event pumping, and hides
    // the source's window.
    ASSERT_EQ(view_remove(view), nullptr);
    EXPECT_FALSE(twain_session_open());
    EXPECT_FALSE(os_automation_visible("qx-pattern"));
    view_make_current(other);
    // The session belongs to the view that started it, so another view can start a new one
    // afterwards.
    ASSERT_EQ(scan_acquire(), nullptr);
    EXPECT_TRUE(twain_session_open());
    twain_abort();
}

TEST_F(PatternAcquire, SelectSourceIsRememberedWhenTheManagerIsLoadedAgain)
{
    // Clears the remembered source, so that the choice made in the dialog is the only one there
    // is.
    choose_source("");
    View* view = empty_view();
    // The manager's dialog is modal: it is answered from the window system's loop.
    os_automation_later(50, [](void*) {
        EXPECT_TRUE(os_automation_set("qx-select-source.list", "Test Pattern"));
        EXPECT_TRUE(os_automation_click("qx-select-source.select"));
    }, nullptr);
    ASSERT_EQ(view_command(view, VIEW_CMD_SELECT_SOURCE), nullptr);
    // As in the next run of the program: everything unloaded and started again.
    scan_shutdown();
    ASSERT_EQ(scan_init(), nullptr);
    acquire_scripted("type=gray width=8 height=4");
    ASSERT_EQ(view->document->frame_count, 1);
    EXPECT_EQ(differences(view->document->frames[0].state->image, [](int32_t x, int32_t y) { return pattern_grey(x, y, 0); }), 0);
    os_hkey key = nullptr;
    // The choice is stored under the current user's part of the registry, as the value Default.
    ASSERT_EQ(os_reg_open_key(OS_HKEY_CURRENT_USER, "Software\\Tarnwick\\Quorix\\Source Manager", OS_KEY_READ, &key), 0);
    char name[64] = "";
    // size goes in as the buffer's capacity, and the read fills the buffer.
    size_t size = sizeof name;
    uint32_t type = 0;
    EXPECT_EQ(os_reg_query_value(key, "Default", &type, name, &size), 0);
    os_reg_close_key(key);
    EXPECT_STREQ(name, "Test Pattern");
}

TEST_F(PatternAcquire, WithoutTheSourceManagerBothCommandsSaySo)
{
    // Points the library folder at the empty temporary folder. The shutdown and init then make the
    // manager load again from there and fail.
    os_set_library_dir(temp_dir().c_str());
    scan_shutdown();
    ASSERT_EQ(scan_init(), nullptr);
    empty_view();
    // Both commands report the same text when the manager cannot be loaded.
    const char* expected = "Error in Open, LoadLibrary, or GetProcAddress.\nTwain DLL may not exist.";
    tk_err err = scan_acquire();
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->text, expected);
    err = scan_select_source();
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->text, expected);
}

}  // namespace
}  // namespace qx_test
