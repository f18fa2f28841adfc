// Documents and frames: naming, titles and the modified flag, frames with their extras, loading on
// demand and unloading, and destroying a document.
#include <gtest/gtest.h>

#include <string>

#include "app/core/appmsg.h"
#include "app/core/edit.h"
#include "app/core/undo.h"
#include "tests/app/core/core_fixture.h"
#include "toolkit/base/heap.h"
#include "toolkit/events/broadcast.h"

namespace {

using qx_test::add_fake_view;
using qx_test::as_view;
using qx_test::CoreTest;
using qx_test::FakeView;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions work only in functions returning
// void; on failure a null document comes back and the caller's checks fail.
Document* new_doc()
{
    Document* doc = nullptr;
    EXPECT_EQ(doc_new(&doc), nullptr);
    return doc;
}

TEST_F(CoreTest, NewDocumentsAreNamedImage0Onwards)
{
    Document* first = new_doc();
    Document* second = new_doc();
    EXPECT_STREQ(first->name, "Image0");
    EXPECT_STREQ(first->path, "Image0");
    EXPECT_STREQ(second->name, "Image1");
    EXPECT_EQ(first->file_type, -1);
    EXPECT_EQ(first->default_width, 595276);
    EXPECT_EQ(first->default_height, 841890);
    EXPECT_EQ(first->modified, 0);
    EXPECT_EQ(doc_first(), second) << "the newest document heads the list";
    EXPECT_EQ(doc_count(), 2);
}

TEST_F(CoreTest, NamingWrapsAfter99AndSkipsNamesInUse)
{
    Document* kept = new_doc();  // Image0 stays open
    // Image1 to Image99 are each made and destroyed at once, so only Image0 stays taken when the
    // counter passes 99.
    for (int i = 1; i <= 99; i++) {
        Document* doc = new_doc();
        ASSERT_EQ(doc->name, "Image" + std::to_string(i));
        doc_destroy(&doc);
    }
    Document* wrapped = new_doc();
    EXPECT_STREQ(wrapped->name, "Image1") << "Image0 is still open";
    // A loaded document counts by its leaf.
    std::strcpy(wrapped->name, "/pictures/Image2");
    EXPECT_STREQ(new_doc()->name, "Image3");
    EXPECT_NE(kept, nullptr);
}

TEST_F(CoreTest, NamingEndsWhenEveryNameIsTaken)
{
    // Image0 to Image99 are all taken, so the 101st document finds no free name; it is still made,
    // with a name starting Image.
    for (int i = 0; i < 100; i++) new_doc();
    Document* extra = new_doc();  // must not spin for ever
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(std::string(extra->name).rfind("Image", 0), 0u);
    EXPECT_EQ(doc_count(), 101);
}

TEST_F(CoreTest, TitlesShowLeafModifiedMarkAndViewCount)
{
    Document* doc = new_doc();
    std::strcpy(doc->name, "/home/user/scans/page.tif");
    FakeView* one = add_fake_view(doc, 0);
    doc_retitle(doc);
    EXPECT_EQ(one->title, "page.tif");
    FakeView* two = add_fake_view(doc, 0);
    doc_retitle(doc);
    // With two views each title gains the view count after the leaf; with one there is no count.
    EXPECT_EQ(one->title, "page.tif 2");
    EXPECT_EQ(two->title, "page.tif 2");

    ASSERT_EQ(doc_init(), nullptr);
    // doc_init comes first. A frame-changed broadcast for a view of this document then sets its
    // modified flag and retitles every view, putting the star between leaf and count.
    ASSERT_EQ(tk_broadcast(APPMSG_FRAME_CHANGED, as_view(two), 0), nullptr);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(doc_count_modified(), 1);
    EXPECT_EQ(one->title, "page.tif * 2");
    EXPECT_EQ(two->title, "page.tif * 2");

    // Saving clears the flag and retitles at once, so the star goes without another doc_retitle.
    doc_mark_saved(doc);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(one->title, "page.tif 2");
}

TEST_F(CoreTest, TitlesAreCutTo63Characters)
{
    Document* doc = new_doc();
    std::string leaf(100, 'n');
    std::strcpy(doc->name, ("/dir/" + leaf).c_str());
    // Marked modified, yet the title is just the first 63 characters of the leaf: the star, which
    // follows the leaf, falls beyond the cut.
    doc->modified = 1;
    char title[128];
    doc_title(doc, title, sizeof title);
    EXPECT_EQ(std::string(title), leaf.substr(0, 63));
}

TEST_F(CoreTest, FramesGrowInStepsOfEightWithClearedExtras)
{
    Document* doc = new_doc();
    for (int i = 0; i < 17; i++) {
        int32_t index = -1;
        ASSERT_EQ(doc_add_frame(doc, &index, 12), nullptr);
        ASSERT_EQ(index, i);
        auto* extra = static_cast<uint8_t*>(doc_frame_extra(doc, index));
        ASSERT_NE(extra, nullptr);
        for (int b = 0; b < 12; b++) ASSERT_EQ(extra[b], 0) << "frame " << i;
        // Distinct bytes and widths per frame let the checks after the loop show that growing the
        // arrays kept every frame's data.
        std::memset(extra, i + 1, 12);
        doc->frames[index].width = i;
    }
    EXPECT_EQ(doc->frame_count, 17);
    // Capacity grows by eight at a time, so 17 frames take 8+8+8 = 24 slots in both the frame
    // array and the extras (24*12 bytes).
    EXPECT_EQ(tk_heap_size(&doc->frames), 24 * static_cast<int64_t>(sizeof(Frame)));
    EXPECT_EQ(tk_heap_size(&doc->frame_extras), 24 * 12);
    for (int i = 0; i < 17; i++) {
        EXPECT_EQ(doc->frames[i].width, i);
        EXPECT_EQ(static_cast<uint8_t*>(doc_frame_extra(doc, i))[11], i + 1);
    }
    // Index 17 is one past the last frame and gives no extra.
    EXPECT_EQ(doc_frame_extra(doc, 17), nullptr);

    int32_t index = -1;
    // Asking for 8 bytes of extra after 12 fails with the memory-corrupt error and adds no frame.
    tk_err err = doc_add_frame(doc, &index, 8);
    ASSERT_NE(err, nullptr) << "frames of one document share one extra size";
    EXPECT_EQ(err->number, TK_ERR_MEMORY_CORRUPT);
    EXPECT_EQ(doc->frame_count, 17);

    doc_free_frames(doc);
    EXPECT_EQ(doc->frame_count, 0);
    EXPECT_EQ(doc->frames, nullptr);
    EXPECT_EQ(doc->frame_extras, nullptr);
}

TEST_F(CoreTest, FrameInfoLines)
{
    Document* doc = new_doc();
    int32_t index = -1;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    Frame* frame = &doc->frames[index];
    // The info text is split at newlines into info_line_count lines; asking for a line past the
    // last gives null.
    ASSERT_EQ(frame_set_info(frame, "GIF image\n64 x 40 pixels\n8 bits per pixel"), nullptr);
    EXPECT_EQ(frame->info_line_count, 3);
    EXPECT_STREQ(frame_info_line(frame, 0), "GIF image");
    EXPECT_STREQ(frame_info_line(frame, 2), "8 bits per pixel");
    EXPECT_EQ(frame_info_line(frame, 3), nullptr);
    // A trailing newline adds no empty line, and null clears the text.
    ASSERT_EQ(frame_set_info(frame, "one line\n"), nullptr);
    EXPECT_EQ(frame->info_line_count, 1);
    ASSERT_EQ(frame_set_info(frame, nullptr), nullptr);
    EXPECT_EQ(frame->info_text, nullptr);
}

// A frame loader that makes a small state and counts its calls, or fails after making it.
int loads = 0;
bool fail_load = false;
// Counts each call and makes an 8 by 4, 8-bit state before it can fail, so the failure case checks
// that frame_load drops a state the loader already set.
tk_err test_loader(Document* doc, int32_t index)
{
    loads++;
    TK_TRY(state_create(8, 4, 8, &doc->frames[index].state));
    if (fail_load) return tk_make_error(TK_ERR_READ);
    return frame_set_info(&doc->frames[index], "loaded");
}

TEST_F(CoreTest, FramesLoadOnDemandAndUnloadWhenNoOtherViewShowsThem)
{
    loads = 0;
    fail_load = false;
    Document* doc = new_doc();
    int32_t index = -1;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);

    ASSERT_EQ(frame_load(doc, nullptr, 1), nullptr) << "no loader: nothing happens";
    EXPECT_EQ(doc->frames[1].state, nullptr);

    doc_set_frame_loader(test_loader);
    FakeView* first = add_fake_view(doc, 1);
    FakeView* second = add_fake_view(doc, 1);
    // Both views show frame 1; the second load finds the state present and does not call the
    // loader.
    ASSERT_EQ(frame_load(doc, as_view(first), 1), nullptr);
    ASSERT_EQ(frame_load(doc, as_view(second), 1), nullptr);
    EXPECT_EQ(loads, 1) << "a loaded frame is not loaded again";
    ASSERT_NE(doc->frames[1].state, nullptr);
    EXPECT_EQ(frame_load(doc, nullptr, 7), nullptr) << "an index out of range is ignored";

    // Two views show frame 1: the first one leaving keeps it.
    frame_unload(doc, as_view(first), 1);
    EXPECT_NE(doc->frames[1].state, nullptr);
    // Moving the first view to frame 0 leaves the second as the only view of frame 1, so unloading
    // from it frees the state and the info text and brings memory in use back to zero.
    first->frame = 0;
    frame_unload(doc, as_view(second), 1);
    EXPECT_EQ(doc->frames[1].state, nullptr);
    EXPECT_EQ(doc->frames[1].info_text, nullptr);
    EXPECT_EQ(mem_in_use(), 0);

    fail_load = true;
    tk_err err = frame_load(doc, as_view(second), 1);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_READ);
    EXPECT_EQ(doc->frames[1].state, nullptr) << "a failed load leaves the frame unloaded";
}

// An edit callback that changes nothing and succeeds, enough to run edit_frame through its history
// handling.
tk_err leave_as_is(void*, FrameState*, FrameState*) { return nullptr; }

// Reading the file again would lose an edit: a frame with undo or redo steps, or edited without a
// history, stays in memory with its states; only a frame as the file has it goes.
TEST_F(CoreTest, EditedFramesStayLoadedWithTheirHistory)
{
    // Each case sets up the current state with an older state linked before it, a newer one after
    // it, or an edit made with no undo steps, and says whether unloading keeps it.
    struct Case {
        const char* what;
        bool older, newer, edit_without_history;
        bool kept;
    } cases[] = {
        {"an undo step", true, false, false, true},
        {"a redo step only (every edit undone)", false, true, false, true},
        {"an edit with UndoSteps 0", false, false, true, true},
        {"as loaded", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document* doc = new_doc();
        int32_t index = -1;
        ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        FrameState* current = nullptr;
        ASSERT_EQ(state_create(16, 16, 8, &current), nullptr);
        doc->frames[index].state = current;
        if (c.older || c.newer) {
            FrameState* other = nullptr;
            ASSERT_EQ(state_copy(current, &other), nullptr);
            // undo_link(a, b) puts a before b: the older case expects current->previous set, the
            // newer case current->next.
            if (c.older) undo_link(other, current);
            if (c.newer) undo_link(current, other);
        }
        if (c.edit_without_history) {
            // With no undo steps the edit leaves no previous state, and the frame's state after it
            // is the one to look for.
            choices.undo_steps = 0;
            ASSERT_EQ(edit_frame(doc, index, nullptr, nullptr, leave_as_is, nullptr), nullptr);
            ASSERT_EQ(doc->frames[index].state->previous, nullptr);
            current = doc->frames[index].state;
        }
        // Set so the check below can show that unloading leaves it alone.
        doc->modified = 1;
        frame_unload(doc, nullptr, index);
        if (c.kept) {
            EXPECT_EQ(doc->frames[index].state, current);
            EXPECT_EQ(current->previous != nullptr, c.older);
            EXPECT_EQ(current->next != nullptr, c.newer);
        } else {
            EXPECT_EQ(doc->frames[index].state, nullptr);
        }
        EXPECT_EQ(doc->modified, 1) << "unloading keeps the modified flag";
        // Destroying the document must also free any states unloading kept, or the tear-down finds
        // blocks left.
        ASSERT_EQ(doc_destroy(&doc), nullptr);
    }
    // The fixture's tear-down checks that no block is left.
}

// Checks, while APPMSG_DOCUMENT_GONE is broadcast, that the document is still whole.
struct GoneRecord {
    // How often the handler ran, whether the document was still listed, and whether its one frame
    // still had its state.
    int calls = 0;
    bool still_listed = false;
    bool frames_present = false;
};
GoneRecord gone;
tk_err gone_handler(int32_t, void*, void* argument, intptr_t)
{
    auto* doc = static_cast<Document*>(argument);
    gone.calls++;
    // Walks the whole list, so the flag records whether the document appears anywhere in it.
    for (Document* d = doc_first(); d; d = d->next) gone.still_listed |= d == doc;
    gone.frames_present = doc->frame_count == 1 && doc->frames[0].state != nullptr;
    return nullptr;
}

TEST_F(CoreTest, DestroyBroadcastsBeforeFreeing)
{
    gone = GoneRecord{};
    ASSERT_EQ(tk_register_tkmsg(APPMSG_DOCUMENT_GONE, nullptr, gone_handler), nullptr);
    Document* keep = new_doc();
    Document* doc = new_doc();
    int32_t index = -1;
    ASSERT_EQ(doc_add_frame(doc, &index, 4), nullptr);
    ASSERT_EQ(state_create(32, 32, 24, &doc->frames[index].state), nullptr);
    // Making it the current document checks that destroying it clears current_document.
    current_document = doc;
    ASSERT_EQ(doc_destroy(&doc), nullptr);
    // doc_destroy takes the pointer's address and sets the pointer to null.
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(gone.calls, 1);
    EXPECT_TRUE(gone.still_listed);
    EXPECT_TRUE(gone.frames_present);
    EXPECT_EQ(doc_count(), 1);
    EXPECT_EQ(doc_first(), keep);
    // The remaining document is relinked as the head of the list, with no previous link.
    EXPECT_EQ(keep->previous, nullptr);
    EXPECT_EQ(current_document, nullptr) << "the current document does not outlive it";
}

TEST_F(CoreTest, PageSettingsAreCopiedAtCreation)
{
    uint8_t page[DOC_PAGE_SETTINGS_SIZE];
    for (int i = 0; i < DOC_PAGE_SETTINGS_SIZE; i++) page[i] = static_cast<uint8_t>(i + 1);
    // Clearing the source right after doc_create keeps later documents from reading this local
    // array.
    doc_set_page_settings_source(page);
    Document* doc = nullptr;
    ASSERT_EQ(doc_create(&doc, 1000, 2000), nullptr);
    doc_set_page_settings_source(nullptr);
    EXPECT_EQ(std::memcmp(doc->page_settings, page, sizeof page), 0);
    EXPECT_EQ(doc->default_width, 1000);
    EXPECT_EQ(doc->frame_count, 0);
}

}  // namespace
