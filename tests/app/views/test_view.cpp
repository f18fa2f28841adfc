// Views and their documents: opening with the choices, titles, New View, moving between frames,
// the keys, closing with the question, and files dropped on a view.
#include "app/core/choices.h"
#include "app/core/edit.h"
#include "app/core/undo.h"
#include "app/formats/load.h"
#include "app/views/view_commands.h"
#include "app/views/view_menu.h"
#include "platform/os_drop.h"
#include "platform/os_msgbox.h"
#include "platform/os_print.h"
#include "tests/app/views/view_fixture.h"
#include "tests/toolkit/sprite_builder.h"
#include "toolkit/dialogs/confirm.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/scroll.h"

namespace qx_test {
namespace {

using ViewsTest = ViewTest;

uint32_t grey_level(int32_t x, int32_t) { return static_cast<uint32_t>(x & 255); }

// Offers KEY to the view's window as a key press would.
bool press(View* view, int32_t key)
{
    int32_t code = key;
    return tk_raise_key(view->window, &code);
}

// The key code of virtual key VK with MODIFIERS (TK_KEY_SHIFT, TK_KEY_CTRL).
constexpr int32_t vkey(int32_t vk, int32_t modifiers = 0) { return TK_KEY_VIRTUAL + modifiers + vk; }
constexpr int32_t shift_page_up = vkey(VK_PRIOR, TK_KEY_SHIFT);
constexpr int32_t shift_page_down = vkey(VK_NEXT, TK_KEY_SHIFT);

TEST_F(ViewsTest, ANewViewTakesTheChoicesAndOpensAtTheTopLeft)
{
    choices.default_print = 1;
    choices.default_dither = 1;
    choices.tools_x = -99;
    Document* doc = document_with(picture(10, 10, 8, 90, grey_level));
    View* view = open_view(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->print_margins_shown, 1);
    EXPECT_EQ(view->dither, 1);
    EXPECT_EQ(view->toolbox_offset[0], -99);
    EXPECT_EQ(view->zoom_multiplier, 1);
    EXPECT_EQ(current_view, view);
    EXPECT_EQ(current_document, doc);
    EXPECT_TRUE(os_is_window_visible(view->window));
    tk_scroll_axis x_axis, y_axis;
    ASSERT_EQ(tk_scroll_axis_read(view->window, TK_AXIS_X, &x_axis), nullptr);
    ASSERT_EQ(tk_scroll_axis_read(view->window, TK_AXIS_Y, &y_axis), nullptr);
    EXPECT_EQ(x_axis.pos, x_axis.min);
    EXPECT_EQ(y_axis.pos, y_axis.min);
}

TEST_F(ViewsTest, WindowSizeComesFromTheChoicesWhenTheyDescribeABox)
{
    choices.window_x0 = 100;
    choices.window_x1 = 700;
    choices.window_y0 = 50;
    choices.window_y1 = 450;
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    View* sized = open_view(doc);
    ASSERT_NE(sized, nullptr);
    EXPECT_NEAR(sized->state.visible.xmax - sized->state.visible.xmin, 600, 4);
    EXPECT_NEAR(sized->state.visible.ymax - sized->state.visible.ymin, 400, 4);

    // X0 >= X1: the window's own size.
    choices.window_x0 = 700;
    View* plain = open_view(doc);
    ASSERT_NE(plain, nullptr);
    EXPECT_GT(std::abs(plain->state.visible.xmax - plain->state.visible.xmin - 600), 4);
    // Each new view is placed one cascade step further on.
    EXPECT_NE(plain->state.visible.xmin + (plain->state.visible.xmax - plain->state.visible.xmin) / 2,
              sized->state.visible.xmin + (sized->state.visible.xmax - sized->state.visible.xmin) / 2);
}

TEST_F(ViewsTest, TitlesCountTheViewsAndShowTheModifiedMark)
{
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    View* first = open_view(doc);
    EXPECT_EQ(title_of(first), "Image0");
    ASSERT_EQ(view_command(first, VIEW_CMD_NEW_VIEW), nullptr);
    View* second = doc->views;
    ASSERT_NE(second, first);
    EXPECT_EQ(doc->view_count, 2);
    EXPECT_EQ(second->frame, first->frame);
    EXPECT_EQ(title_of(first), "Image0 2");
    EXPECT_EQ(title_of(second), "Image0 2");
    doc_frame_changed(doc, 0);
    EXPECT_EQ(title_of(first), "Image0 * 2");

    // Closing the second-last view of a modified document asks nothing.
    qx_test::ConfirmRecorder confirmations;
    bool closed = false;
    ASSERT_EQ(view_close(second, &closed), nullptr);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(confirmations.questions().empty());
    EXPECT_EQ(title_of(first), "Image0 *");
}

TEST_F(ViewsTest, ClosingTheLastViewOfAModifiedDocumentAsks)
{
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    View* view = open_view(doc);
    doc->modified = 1;
    {
        // Cancel keeps the view.
        qx_test::ConfirmRecorder confirmations({-1});
        bool closed = true;
        ASSERT_EQ(view_close(view, &closed), nullptr);
        EXPECT_FALSE(closed);
        ASSERT_EQ(confirmations.questions().size(), 1u);
        EXPECT_EQ(confirmations.questions()[0].question, "This frame has been modified?");
        EXPECT_EQ(confirmations.questions()[0].kind, CONFIRM_DISCARD_CANCEL_SAVE);
        EXPECT_EQ(doc_count(), 1);
    }
    {
        // Save opens the save dialog and keeps the view (cancelled here).
        qx_test::ConfirmRecorder confirmations({1});
        bool closed = true;
        ASSERT_EQ(view_close(view, &closed), nullptr);
        EXPECT_FALSE(closed);
        ASSERT_EQ(dialogs_seen().size(), 1u);
        EXPECT_TRUE(dialogs_seen()[0].save);
    }
    {
        // Discard closes it and the document goes with it.
        qx_test::ConfirmRecorder confirmations({0});
        bool closed = false;
        ASSERT_EQ(view_close(view, &closed), nullptr);
        EXPECT_TRUE(closed);
        EXPECT_EQ(doc_count(), 0);
        EXPECT_EQ(current_view, nullptr);
    }
}

TEST_F(ViewsTest, TheCloseBoxOfTheLastViewEndsTheProgram)
{
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    View* view = open_view(doc);
    os_hwnd window = view->window;
    os_send_message(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(doc_count(), 0);
    EXPECT_FALSE(os_is_window(window));
    os_msg message;
    bool quit = false;
    while (os_peek_message(&message, true)) quit |= message.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(ViewsTest, FramesAreSteppedThroughAndLoadedOnDemand)
{
    const std::string path = riscos_fixture("paint-spritefile-mode15-8-12-mask-pal,ff9");
    QX_REQUIRE_FILE(path);
    Document* doc = load(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 3);
    View* view = doc->views;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(title_of(view), "paint-spritefile-mode15-8-12-mask-pal,ff9");
    EXPECT_FALSE(view_command_available(view, VIEW_CMD_PREVIOUS_FRAME));
    EXPECT_TRUE(view_command_available(view, VIEW_CMD_NEXT_FRAME));
    EXPECT_EQ(doc->frames[1].state, nullptr);

    EXPECT_TRUE(press(view, shift_page_up));
    EXPECT_EQ(view->frame, 1);
    EXPECT_NE(doc->frames[1].state, nullptr);
    EXPECT_EQ(doc->frames[0].state, nullptr) << "the frame left behind stays in memory";
    ASSERT_NE(view->display, nullptr);
    EXPECT_EQ(press(view, shift_page_up), true);
    EXPECT_EQ(view->frame, 2);
    // On the last frame Next is greyed and the key does nothing.
    EXPECT_FALSE(view_command_available(view, VIEW_CMD_NEXT_FRAME));
    EXPECT_FALSE(press(view, shift_page_up));
    EXPECT_EQ(view->frame, 2);
    EXPECT_TRUE(press(view, shift_page_down));
    EXPECT_EQ(view->frame, 1);

    // With two views on a frame, moving one keeps the frame (and its edits) for the other.
    View* other = open_view(doc, view);
    ASSERT_EQ(other->frame, 1);
    FrameState* kept = doc->frames[1].state;
    EXPECT_TRUE(press(other, shift_page_down));
    EXPECT_EQ(other->frame, 0);
    EXPECT_EQ(doc->frames[1].state, kept);
}

TEST_F(ViewsTest, FramesThatCannotBeReadAgainStayInMemory)
{
    // A document without a file (pasted, scanned) keeps every frame when its view moves on.
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    int32_t index = 0;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    doc->frames[index].state = picture(6, 6, 8, 90, grey_level);
    View* view = open_view(doc);
    EXPECT_TRUE(press(view, shift_page_up));
    EXPECT_EQ(view->frame, 1);
    EXPECT_NE(doc->frames[0].state, nullptr);
    EXPECT_TRUE(press(view, shift_page_down));
    EXPECT_EQ(view_frame_state(view)->image->width, 4);
}

TEST_F(ViewsTest, KeysRunTheirCommandsAndScrollOtherwise)
{
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    View* view = open_view(doc);
    // Ctrl+N: a new document with its view.
    EXPECT_TRUE(press(view, vkey('N', TK_KEY_CTRL)));
    EXPECT_EQ(doc_count(), 2);
    EXPECT_EQ(title_of(current_view), "Image1");
    // F3 opens the save dialog of the current frame (a document without frames opens nothing).
    EXPECT_FALSE(press(current_view, vkey(VK_F1 + 2)));
    EXPECT_TRUE(dialogs_seen().empty());
    EXPECT_TRUE(press(view, vkey(VK_F1 + 2)));
    ASSERT_EQ(dialogs_seen().size(), 1u);
    // Ctrl+O: the open dialog with every file shown, starting at the document's name.
    EXPECT_TRUE(press(view, vkey('O', TK_KEY_CTRL)));
    ASSERT_EQ(dialogs_seen().size(), 2u);
    EXPECT_FALSE(dialogs_seen()[1].save);
    EXPECT_EQ(dialogs_seen()[1].start, "Image0");
    EXPECT_EQ(dialogs_seen()[1].filters, std::vector<std::string>{"All files|*"});
    // Page Down scrolls the page.
    tk_scroll_axis before, after;
    ASSERT_EQ(tk_scroll_axis_read(view->window, TK_AXIS_Y, &before), nullptr);
    EXPECT_TRUE(press(view, vkey(VK_NEXT)));
    ASSERT_EQ(tk_scroll_axis_read(view->window, TK_AXIS_Y, &after), nullptr);
    EXPECT_GT(after.pos, before.pos);
    // Ctrl+P: the print dialog (cancelled here).
    static int print_dialogs;
    print_dialogs = 0;
    os_print_dialog_hook previous = os_set_print_dialog_hook([](int, os_hwnd, os_printer) {
        ++print_dialogs;
        return static_cast<int>(OS_PRINT_CANCELLED);
    });
    EXPECT_TRUE(press(view, vkey('P', TK_KEY_CTRL)));
    os_set_print_dialog_hook(previous);
    EXPECT_EQ(print_dialogs, 1);
    // Ctrl+F4 closes the view; with the other document left, the program goes on.
    EXPECT_TRUE(press(view, vkey(VK_F1 + 3, TK_KEY_CTRL)));
    EXPECT_EQ(doc_count(), 1);
}

// An edit of a frame for the undo test: every pixel becomes 7.
tk_err paint_seven(void*, FrameState*, FrameState* work)
{
    for (int32_t y = 0; y < work->image->height; ++y) {
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(work->image, y, &row));
        for (int32_t x = 0; x < work->image->width; ++x) row[x] = 7;
    }
    return nullptr;
}

TEST_F(ViewsTest, UndoInAViewUndoesThatViewsFrame)
{
    choices.undo_steps = 4;
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    View* view = open_view(doc);
    Document* other_doc = document_with(picture(4, 4, 8, 90, grey_level));
    View* other = open_view(other_doc);
    ASSERT_EQ(edit_frame(doc, 0, view, nullptr, paint_seven, nullptr), nullptr);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(title_of(view), "Image0 *");
    EXPECT_FALSE(view_command_available(other, VIEW_CMD_UNDO));
    ASSERT_TRUE(view_command_available(view, VIEW_CMD_UNDO));
    // The other view is current; Ctrl+Z in the edited view still undoes its own frame.
    view_make_current(other);
    EXPECT_TRUE(press(view, vkey('Z', TK_KEY_CTRL)));
    const uint8_t* row = nullptr;
    ASSERT_EQ(image_row_read(view_frame_state(view)->image, 0, &row), nullptr);
    EXPECT_EQ(row[1], 1);
    EXPECT_TRUE(view_command_available(view, VIEW_CMD_REDO));
    EXPECT_TRUE(press(view, vkey('Y', TK_KEY_CTRL)));
    ASSERT_EQ(image_row_read(view_frame_state(view)->image, 0, &row), nullptr);
    EXPECT_EQ(row[1], 7);
}

// Every pixel index of frame INDEX of DOC, row by row (8-bit frames).
std::vector<int> indexes_of_frame(Document* doc, int32_t index)
{
    std::vector<int> all;
    Image* image = doc->frames[index].state->image;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(image_row_read(image, y, &row), nullptr);
        all.insert(all.end(), row, row + image->width);
    }
    return all;
}

TEST_F(ViewsTest, AnEditedFrameKeepsItsEditAndUndoWhenTheViewMovesOn)
{
    choices.undo_steps = 4;
    // A sprite file of two 4 x 2 pictures of 8 bits, read frame by frame as the view needs them.
    const SpriteShape first = {"first", 28, 4, 2, 8, {}, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {}};
    const SpriteShape second = {"second", 28, 4, 2, 8, {}, {{9, 9, 9, 9}, {9, 9, 9, 9}}, {}};
    const std::vector<uint32_t> area = sprite_area({first, second});
    const std::string path = dir + "/two,ff9";
    ASSERT_TRUE(write_file(path, std::string(reinterpret_cast<const char*>(area.data() + 1), (area.size() - 1) * 4)));
    ASSERT_EQ(open_document_file(path.c_str()), nullptr);
    Document* doc = doc_first();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 2);
    View* view = doc->views;
    ASSERT_NE(view, nullptr);
    const std::vector<int> original = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(indexes_of_frame(doc, 0), original);

    ASSERT_EQ(edit_frame(doc, 0, view, nullptr, paint_seven, nullptr), nullptr);
    const std::vector<int> sevens(8, 7);
    ASSERT_EQ(view_goto_frame(view, 1), nullptr);
    ASSERT_NE(doc->frames[0].state, nullptr) << "the edited frame stays in memory";
    EXPECT_EQ(indexes_of_frame(doc, 1), std::vector<int>(8, 9));
    ASSERT_EQ(view_goto_frame(view, 0), nullptr);
    EXPECT_EQ(doc->frames[1].state, nullptr) << "a frame as the file has it is let go";
    EXPECT_EQ(indexes_of_frame(doc, 0), sevens);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(title_of(view), "two,ff9 *");

    // The undo step came back with the frame, and so did the redo step.
    ASSERT_TRUE(view_command_available(view, VIEW_CMD_UNDO));
    EXPECT_TRUE(press(view, vkey('Z', TK_KEY_CTRL)));
    EXPECT_EQ(indexes_of_frame(doc, 0), original);
    ASSERT_EQ(view_goto_frame(view, 1), nullptr);
    ASSERT_EQ(view_goto_frame(view, 0), nullptr);
    ASSERT_TRUE(view_command_available(view, VIEW_CMD_REDO));
    EXPECT_TRUE(press(view, vkey('Y', TK_KEY_CTRL)));
    EXPECT_EQ(indexes_of_frame(doc, 0), sevens);

    // Saving writes the edit.
    const std::string saved = dir + "/saved,ff9";
    dialog_answers().push_back({saved, 0, 0, OS_FILE_CHOSEN});
    ASSERT_EQ(view_save_dialog(view), nullptr);
    EXPECT_EQ(doc->modified, 0);
    ASSERT_EQ(open_document_file(saved.c_str()), nullptr);
    Document* reread = doc_first();
    ASSERT_NE(reread, doc);
    ASSERT_EQ(reread->frame_count, 1);
    EXPECT_EQ(indexes_of_frame(reread, 0), sevens);
}

TEST_F(ViewsTest, ADroppedFileReplacesTheDocument)
{
    const std::string path = riscos_fixture("paint-spritefile-mode15-8-12-mask-pal,ff9");
    QX_REQUIRE_FILE(path);
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    int32_t index = 0;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    doc->frames[index].state = picture(6, 6, 8, 90, grey_level);
    // Three views on frames 0, 1 and 1; the drop lands on one of those on frame 1.
    View* on_zero = open_view(doc);
    View* on_one = open_view(doc, on_zero);
    ASSERT_EQ(view_goto_frame(on_one, 1), nullptr);
    View* target = open_view(doc, on_one);
    doc->modified = 1;

    tk_pointer pointer{0, 0, 0, reinterpret_cast<intptr_t>(target->window), -1};
    bool accept = false;
    ASSERT_EQ(view_drop_query(path.c_str(), 0xFF9, &pointer, target, &accept), nullptr);
    EXPECT_TRUE(accept);
    // A type without a format, or a drop that lands on another window, is refused.
    ASSERT_EQ(view_drop_query("notes.txt", 0xFFF, &pointer, target, &accept), nullptr);
    EXPECT_FALSE(accept);
    pointer.window = reinterpret_cast<intptr_t>(on_zero->window);
    ASSERT_EQ(view_drop_query(path.c_str(), 0xFF9, &pointer, target, &accept), nullptr);
    EXPECT_FALSE(accept);

    ASSERT_EQ(view_drop_load(path.c_str(), 0xFF9, target, 0), nullptr);
    EXPECT_EQ(doc->view_count, 2);
    for (View* view = doc->views; view; view = view->next) {
        EXPECT_NE(view, on_zero);
        EXPECT_EQ(view->frame, 0);
        ASSERT_NE(view->display, nullptr);
        EXPECT_EQ(title_of(view), "paint-spritefile-mode15-8-12-mask-pal,ff9 2");
    }
    EXPECT_EQ(doc->frame_count, 3);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(doc->file_type, 0xFF9);
    EXPECT_STREQ(doc->path, path.c_str());
}

TEST_F(ViewsTest, FilesDroppedFromTheDesktopReachTheView)
{
    const std::string path = riscos_fixture("paint-moddemo-mode13-mode4,ff9");
    QX_REQUIRE_FILE(path);
    Document* doc = document_with(picture(4, 4, 8, 90, grey_level));
    View* view = open_view(doc);
    // A text file is refused, the sprite file taken; both come in one drop.
    const std::string text = dir + "/notes.txt";
    ASSERT_TRUE(write_file(text, "hello"));
    const char* paths[] = {text.c_str(), path.c_str()};
    ASSERT_TRUE(os_drop_simulate(view->window, paths, 2, os_point{20, 20}));
    drain_queue();
    EXPECT_EQ(doc->frame_count, 3);
    EXPECT_EQ(doc->file_type, 0xFF9);
    EXPECT_EQ(title_of(view), "paint-moddemo-mode13-mode4,ff9");
    ASSERT_NE(view->display, nullptr);
    EXPECT_EQ(view->display->width, 66 * tk_screen_info()->dpi_x / 45);  // mode 13: 45 dpi across
}

TEST_F(ViewsTest, TheFirstDocumentsAreNumbered)
{
    ASSERT_EQ(doc_new_with_view(), nullptr);
    ASSERT_EQ(doc_new_with_view(), nullptr);
    EXPECT_EQ(title_of(doc_first()->views), "Image1");
    EXPECT_EQ(title_of(doc_first()->next->views), "Image0");
    EXPECT_EQ(view_count_all(), 2);
}

}  // namespace
}  // namespace qx_test
