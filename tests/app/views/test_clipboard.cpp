// Copy, paste, drops and drags of the views: what is copied is the frame as it was, pasted bytes go
// through the format readers, a paste or drop that cannot be read changes nothing, long paths are
// neither shortened nor lost, and a frame dragged out becomes a file.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/formats/bmp.h"
#include "app/views/view_clipboard.h"
#include "app/views/view_commands.h"
#include "app/views/view_menu.h"
#include "platform/os_drop.h"
#include "tests/app/views/view_fixture.h"
#include "toolkit/exchange/clipboard.h"
#include "toolkit/files/memfile.h"
#include "toolkit/windows/poll.h"

namespace qx_test {
namespace {

uint32_t colours(int32_t x, int32_t y) { return static_cast<uint32_t>((x * 40) | (y * 50) << 8 | (x + y) * 20 << 16); }

// What another program puts on the clipboard: BYTES under FORMAT.
struct Foreign {
    std::string bytes;
};
tk_err render_foreign(uint32_t, void* ref)
{
    const std::string& bytes = static_cast<Foreign*>(ref)->bytes;
    void* out = nullptr;
    TK_TRY(tk_clipboard_alloc(&out, bytes.size()));
    std::memcpy(out, bytes.data(), bytes.size());
    return nullptr;
}
void release_foreign(void*) {}

// The clipboard's bytes of FORMAT ("" when none).
std::string clipboard_bytes(uint32_t format)
{
    std::string out;
    tk_clipboard_read(
        format,
        [](const void* data, size_t length, void* context) -> tk_err {
            static_cast<std::string*>(context)->assign(static_cast<const char*>(data), length);
            return nullptr;
        },
        &out);
    return out;
}

// Decodes a BMP file held in BYTES.
Picture decode_bmp(const std::string& bytes)
{
    tk_memsrc_set("decode", bytes.data(), bytes.size());
    tk_stream stream;
    Picture picture;
    if (tk_stream_open("decode", "r", 4096, &stream) == nullptr) {
        StateOwner state;
        InfoText info;
        tk_err err = bmp_read(&stream, true, static_cast<int64_t>(bytes.size()), BMP_DEFAULTS, state.out(), &info);
        tk_stream_close(&stream, err);
        if (!err) picture = picture_of(state.state);
    }
    tk_memsrc_clear();
    return picture;
}

class ClipboardViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_EQ(view_clipboard_init(), nullptr);
    }
    void TearDown() override
    {
        tk_clipboard_final();
        os_set_drag_out_hook(nullptr);
        ViewTest::TearDown();
    }
    static void offer_foreign(uint32_t format, Foreign* foreign)
    {
        const uint32_t formats[] = {format, 0};
        ASSERT_EQ(tk_clipboard_offer(formats, render_foreign, release_foreign, 0, foreign), nullptr);
    }
    // A modified document of two frames, with a view on each.
    Document* modified_with_two_views(View** out_on_zero, View** out_on_one)
    {
        Document* doc = document_with(picture(4, 4, 8, 90, colours), "Kept");
        int32_t index = 0;
        EXPECT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        doc->frames[index].state = picture(6, 6, 8, 90, colours);
        *out_on_zero = open_view(doc);
        *out_on_one = open_view(doc, *out_on_zero);
        EXPECT_EQ(view_goto_frame(*out_on_one, 1), nullptr);
        doc->modified = 1;
        return doc;
    }
    // Files named by other programs load at once once the loop runs.
    static void start_loop()
    {
        os_exit_process(0);
        tk_poll_loop();
        os_exit_request_clear();
    }
};

TEST_F(ClipboardViewTest, CopyGivesTheFrameAsItWasAndPasteReadsItBack)
{
    Document* source = document_with(picture(7, 5, 24, 90, colours));
    View* view = open_view(source);
    const Picture original = picture_of(source->frames[0].state);
    ASSERT_EQ(view_command(view, VIEW_CMD_COPY), nullptr);
    // An edit after the copy does not reach what was copied.
    uint8_t* row = nullptr;
    ASSERT_EQ(image_row_write(source->frames[0].state->image, 0, &row), nullptr);
    row[0] = static_cast<uint8_t>(row[0] ^ 0xFF);

    EXPECT_FALSE(tk_clipboard_holds(OS_CF_FILES));
    const std::string bmp = clipboard_bytes(OS_CF_BMP);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    const Picture copied = decode_bmp(bmp);
    EXPECT_EQ(copied.width, 7);
    EXPECT_EQ(copied.pixels, original.pixels);
    // PNG is offered first in every build: made by the PNG writer where there is one, else
    // converted from the bitmap (the end-to-end check compares its pixels with an outside tool).
    const std::string png = clipboard_bytes(OS_CF_PNG);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\7\0\0\0\5", 8)) << "width and height";

    Document* target = document_with(picture(3, 3, 8, 90, colours), "Target");
    View* pasted_into = open_view(target);
    ASSERT_EQ(view_command(pasted_into, VIEW_CMD_PASTE), nullptr);
    ASSERT_EQ(target->frame_count, 1);
    EXPECT_EQ(picture_of(target->frames[0].state).pixels, original.pixels);
    EXPECT_STREQ(target->name, "Clipboard");
    EXPECT_EQ(target->file_type, -1);
    EXPECT_EQ(title_of(pasted_into), "Clipboard");
}

TEST_F(ClipboardViewTest, CopyNeedsFramesAndPasteIsAlwaysThere)
{
    Document* empty = nullptr;
    ASSERT_EQ(doc_new(&empty), nullptr);
    View* view = open_view(empty);
    EXPECT_FALSE(view_command_available(view, VIEW_CMD_COPY));
    EXPECT_TRUE(view_command_available(view, VIEW_CMD_PASTE));
    // Nothing on the clipboard that is a picture or a file: nothing happens.
    Foreign text{"just words"};
    offer_foreign(OS_CF_TEXT, &text);
    ASSERT_EQ(view_command(view, VIEW_CMD_PASTE), nullptr);
    EXPECT_EQ(empty->frame_count, 0);
    EXPECT_EQ(doc_count(), 1);
}

TEST_F(ClipboardViewTest, APictureThatCannotBeReadLeavesTheDocumentAsItWas)
{
    View* on_zero = nullptr;
    View* on_one = nullptr;
    Document* doc = modified_with_two_views(&on_zero, &on_one);
    FrameState* kept_state = doc->frames[1].state;

    // A bitmap cut short after its headers.
    Document* other = document_with(picture(40, 30, 24, 90, colours), "Other");
    ASSERT_EQ(view_command(open_view(other), VIEW_CMD_COPY), nullptr);
    Foreign broken{clipboard_bytes(OS_CF_BMP).substr(0, 80)};
    offer_foreign(OS_CF_BMP, &broken);

    MessageBoxRecorder boxes;
    EXPECT_NE(view_command(on_one, VIEW_CMD_PASTE), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(doc->frame_count, 2);
    EXPECT_EQ(doc->frames[1].state, kept_state);
    EXPECT_EQ(on_one->frame, 1);
    EXPECT_EQ(doc->view_count, 2);
    EXPECT_STREQ(doc->name, "Image0");
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(doc_count(), 2) << "the document read into is gone again";
}

TEST_F(ClipboardViewTest, PastingWithoutAViewMakesADocumentWithItsView)
{
    Document* source = document_with(picture(5, 4, 24, 90, colours));
    ASSERT_EQ(view_command(open_view(source), VIEW_CMD_COPY), nullptr);
    ASSERT_EQ(view_paste(nullptr), nullptr);
    Document* made = doc_first();
    ASSERT_NE(made, source);
    ASSERT_NE(made->views, nullptr);
    EXPECT_EQ(made->file_type, -1);
    EXPECT_EQ(picture_of(made->frames[0].state).pixels, picture_of(source->frames[0].state).pixels);
}

TEST_F(ClipboardViewTest, APastedListOfFilesOpensThePictures)
{
    const std::string sprite = riscos_fixture("paint-moddemo-mode13-mode4,ff9");
    QX_REQUIRE_FILE(sprite);
    start_loop();
    const std::string text_file = dir + "/notes.txt";
    ASSERT_TRUE(write_file(text_file, "words"));
    Foreign list{"file://" + sprite + "\r\nfile://" + text_file + "\n"};
    offer_foreign(OS_CF_TEXT, &list);
    Document* doc = document_with(picture(4, 4, 8, 90, colours));
    View* view = open_view(doc);
    ASSERT_EQ(view_command(view, VIEW_CMD_PASTE), nullptr);
    ASSERT_EQ(doc_count(), 2);
    EXPECT_EQ(doc_first()->file_type, 0xFF9);
    EXPECT_EQ(title_of(doc_first()->views), "paint-moddemo-mode13-mode4,ff9");
    EXPECT_EQ(doc->frame_count, 1) << "the view's own document is left alone";
}

TEST_F(ClipboardViewTest, AFileDroppedThatCannotBeReadChangesNothing)
{
    View* on_zero = nullptr;
    View* on_one = nullptr;
    Document* doc = modified_with_two_views(&on_zero, &on_one);
    const std::string broken = dir + "/broken,ff9";
    ASSERT_TRUE(write_file(broken, std::string("\x01\x00\x00\x00\x10\x00\x00\x00", 8)));

    MessageBoxRecorder boxes;
    const char* paths[] = {broken.c_str()};
    ASSERT_TRUE(os_drop_simulate(on_one->window, paths, 1, os_point{10, 10}));
    drain_queue();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(doc->view_count, 2) << "no view closed for a file that could not be read";
    EXPECT_EQ(doc->frame_count, 2);
    EXPECT_EQ(on_one->frame, 1);
    EXPECT_EQ(on_zero->frame, 0);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_STREQ(doc->name, "Image0");
}

TEST_F(ClipboardViewTest, LongPathsAreTakenWholeAndTooLongOnesRefused)
{
    const std::string sprite = riscos_fixture("paint-moddemo-mode13-mode4,ff9");
    QX_REQUIRE_FILE(sprite);
    // A path of more than 300 characters to a file of several frames, loaded on demand.
    std::string folder = dir;
    while (folder.size() < 300) {
        folder += "/a-rather-long-folder-name-" + std::to_string(folder.size());
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    const std::string path = folder + "/moddemo,ff9";
    ASSERT_TRUE(write_file(path, read_file(sprite)));
    Document* doc = document_with(picture(4, 4, 8, 90, colours));
    View* view = open_view(doc);
    const char* paths[] = {path.c_str()};
    ASSERT_TRUE(os_drop_simulate(view->window, paths, 1, os_point{10, 10}));
    drain_queue();
    EXPECT_EQ(std::string(doc->path), path);
    ASSERT_GT(doc->frame_count, 1);
    ASSERT_EQ(view_goto_frame(view, 1), nullptr);
    EXPECT_NE(doc->frames[1].state, nullptr) << "a later frame loads from the whole path";

    // A path longer than the system takes is reported, not shortened into another name.
    MessageBoxRecorder boxes;
    const std::string too_long = "/" + std::string(5000, 'x') + ",ff9";
    const char* long_paths[] = {too_long.c_str()};
    ASSERT_TRUE(os_drop_simulate(view->window, long_paths, 1, os_point{10, 10}));
    drain_queue();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("(DragQueryFile)"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(std::string(doc->path), path);
    tk_err err = load_new_document(too_long.c_str(), 0xFF9, nullptr, 1);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("(CreateFile)"), std::string::npos) << err->text;
}

std::string dragged_uri;
bool take_drag(os_hwnd, const char* uri_list)
{
    dragged_uri = uri_list;
    return true;
}

TEST_F(ClipboardViewTest, AFrameDraggedOutWithShiftBecomesAFile)
{
    os_set_drag_out_hook(take_drag);
    struct Case {
        int32_t file_type;
        const char* name;
        const char* leaf;
    } cases[] = {
        {0x69C, "/somewhere/holiday.bmp", "holiday.bmp"},
        {0xFF9, "/somewhere/pic,ff9", "pic.spr"},
        {-1, "Image4", "Image4.spr"},  // a new picture is a Sprite file
    };
    for (const Case& c : cases) {
        // 8 bits with a grey palette: what every format here holds as it is.
        Document* doc = document_with(picture(6, 3, 8, 90, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 30 + y); }));
        tk_strncpy_quiet(doc->name, c.name, sizeof doc->name);
        doc->file_type = c.file_type;
        View* view = open_view(doc);
        dragged_uri.clear();
        // A press and a move with Shift held, as the pointer gives them.
        for (uint32_t message : {WM_LBUTTONDOWN, WM_MOUSEMOVE}) {
            const int32_t at = message == WM_LBUTTONDOWN ? 10 : 30;
            os_msg input{view->window, message, MK_LBUTTON, os_make_lparam(at, at), 0, {at, at},
                         OS_INPUT_SHIFT | OS_INPUT_LBUTTON, 0};
            ASSERT_TRUE(os_post_input(&input));
        }
        drain_queue();
        ASSERT_EQ(dragged_uri.substr(0, 7), "file://") << c.name;
        const std::string path = dragged_uri.substr(7, dragged_uri.size() - 9);
        EXPECT_EQ(path.substr(path.rfind('/') + 1), c.leaf);
        // It reads back as the frame.
        Document* back = load(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(picture_of(back->frames[0].state).pixels, picture_of(doc->frames[0].state).pixels) << c.name;
    }
    // Without Shift a drag is the tool's, not a file's.
    Document* doc = document_with(picture(6, 3, 24, 90, colours));
    View* view = open_view(doc);
    dragged_uri.clear();
    for (uint32_t message : {WM_LBUTTONDOWN, WM_MOUSEMOVE}) {
        const int32_t at = message == WM_LBUTTONDOWN ? 10 : 30;
        os_msg input{view->window, message, MK_LBUTTON, os_make_lparam(at, at), 0, {at, at}, OS_INPUT_LBUTTON, 0};
        ASSERT_TRUE(os_post_input(&input));
    }
    drain_queue();
    EXPECT_TRUE(dragged_uri.empty());
}

}  // namespace
}  // namespace qx_test
