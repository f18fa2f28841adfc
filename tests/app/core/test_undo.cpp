// Recording edits, undo and redo: history length, failed edits that change nothing, and steps that
// cost only the bands an edit wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/edit.h"
#include "app/core/undo.h"
#include "tests/app/core/core_fixture.h"

namespace {

using qx_test::add_fake_view;
using qx_test::as_view;
using qx_test::CoreTest;
using qx_test::FakeView;

// 64 pixels of 8 bits: a 64-byte stride, 4 rows a band with 256-byte chunks; 40 rows, 10 bands.
constexpr int32_t width = 64;
constexpr int32_t height = 40;
constexpr int32_t rows_per_band = 4;

class UndoTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // A chunk of 64 × 4 = 256 bytes makes each band 4 rows, so row r lies in band r / 4.
        image_set_chunk_size(width * rows_per_band);
        ASSERT_EQ(doc_new(&doc), nullptr);
        int32_t index = -1;
        ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        FrameState* state = nullptr;
        // An 8-bit image with a 1-bit mask, so that edits and undo have a mask to carry along as
        // well.
        ASSERT_EQ(state_create_masked(width, height, 8, 1, &state), nullptr);
        // The resolution and palette are set to values that are not defaults. This lets the
        // reshape test see that the header is carried over.
        state->image->x_res = 72;
        state->image->y_res = 96;
        state->image->palette_size = 2;
        state->image->palette[1] = 0xFFFFFF00;
        for (int32_t row = 0; row < height; row++) {
            uint8_t* bytes = nullptr;
            ASSERT_EQ(image_row_write(state->image, row, &bytes), nullptr);
            // Each pixel is (row × 3 + x) mod 256, so rows differ from one another. For example,
            // row 1, x 1 holds 4.
            for (int32_t x = 0; x < width; x++) bytes[x] = static_cast<uint8_t>(row * 3 + x);
        }
        doc->frames[0].state = state;
        view = add_fake_view(doc, 0);
        ASSERT_EQ(doc_init(), nullptr);
        // edit_current and the undo_* calls without a document argument work on current_document
        // and current_view, so both must be set.
        current_document = doc;
        current_view = as_view(view);
    }

    Frame* frame() { return &doc->frames[0]; }

    // Every pixel of the current image, row by row.
    std::vector<uint8_t> pixels()
    {
        Image* image = frame()->state->image;
        std::vector<uint8_t> all;
        for (int32_t row = 0; row < image->height; row++) {
            const uint8_t* bytes = nullptr;
            EXPECT_EQ(image_row_read(image, row, &bytes), nullptr);
            // Only width × bits / 8 bytes of each row are taken, so any padding in the stride is
            // left out of comparisons.
            if (bytes) all.insert(all.end(), bytes, bytes + image->width * image->bits_per_pixel / 8);
        }
        return all;
    }

    static int older_count(const FrameState* state)
    {
        int count = 0;
        // Counts the states reachable through previous, not counting state itself; newer_count
        // does the same through next.
        for (state = state->previous; state; state = state->previous) count++;
        return count;
    }
    static int newer_count(const FrameState* state)
    {
        int count = 0;
        for (state = state->next; state; state = state->next) count++;
        return count;
    }

    Document* doc = nullptr;
    FakeView* view = nullptr;
};

// Adds 1 to every pixel of rows [first, end); fails just before row FAIL_AT when it lies inside.
struct RowEdit {
    int32_t first = 0;
    int32_t end = height;
    // -1 never equals a row number, so by default an edit never fails.
    int32_t fail_at = -1;
};

tk_err add_one(void* context, FrameState* source, FrameState* work)
{
    (void)source;
    auto* edit = static_cast<RowEdit*>(context);
    for (int32_t row = edit->first; row < edit->end; row++) {
        // The edit fails before touching row fail_at, so the rows above it are already written in
        // the working copy. The test checks that this partial work is thrown away.
        if (row == edit->fail_at) return tk_make_error(TK_ERR_NO_MEMORY);
        uint8_t* bytes = nullptr;
        // Writing through image_row_write on the working state is what gives that state its own
        // copy of the band. Bands that are never written stay shared with the source.
        TK_TRY(image_row_write(work->image, row, &bytes));
        for (int32_t x = 0; x < work->image->width; x++) bytes[x]++;
    }
    return nullptr;
}

// Crops to the top-left quarter, row by row from the source; fails at FAIL_AT like add_one.
tk_err crop_quarter(void* context, FrameState* source, FrameState* work)
{
    auto* edit = static_cast<RowEdit*>(context);
    // Loops over the working image's 20 rows and copies the first 32 bytes of the same source row,
    // which keeps the top-left quarter.
    for (int32_t row = 0; row < work->image->height; row++) {
        if (row == edit->fail_at) return tk_make_error(TK_ERR_NO_MEMORY);
        const uint8_t* from = nullptr;
        uint8_t* to = nullptr;
        TK_TRY(image_rows_read_write(source->image, row, &from, work->image, row, &to));
        std::memcpy(to, from, static_cast<size_t>(work->image->width));
    }
    return nullptr;
}

// Half the width and half the height (32 by 20) at 8 bits; the reshape checks compare against
// these sizes.
const EditGeometry quarter = {width / 2, height / 2, 8, 1};

struct FailCase {
    const char* name;
    int32_t undo_steps;
    bool reshape;
};

TEST_F(UndoTest, FailedEditLeavesFrameExactlyAsBefore)
{
    const FailCase cases[] = {
        {"in place, no history", 0, false},
        {"in place, three steps", 3, false},
        {"reshaped, no history", 0, true},
        {"reshaped, three steps", 3, true},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same failures are tried with no history and with some history, for both in-place and
        // reshaped edits.
        choices.undo_steps = c.undo_steps;
        // Some history on both sides: two edits, one undone.
        RowEdit whole;
        ASSERT_EQ(edit_frame(doc, 0, as_view(view), nullptr, add_one, &whole), nullptr);
        ASSERT_EQ(edit_frame(doc, 0, as_view(view), nullptr, add_one, &whole), nullptr);
        // After this undo there is history on both sides whenever steps are allowed, so the test
        // can check that a failure keeps redo states as well.
        undo_step(doc, 0, as_view(view), false);

        FrameState* before = frame()->state;
        std::vector<uint8_t> pixels_before = pixels();
        int older = older_count(before);
        int newer = newer_count(before);
        int64_t in_use = mem_in_use();
        int modified_before = doc->modified;
        // modified is cleared first, so that setting it would show up; the saved value is restored
        // after the case.
        doc->modified = 0;

        RowEdit failing;
        // The edit fails halfway: at row 10 of the 20-row quarter when reshaping, and at row 20 of
        // 40 otherwise.
        failing.fail_at = (c.reshape ? quarter.height : height) / 2;
        tk_err err = edit_frame(doc, 0, as_view(view), c.reshape ? &quarter : nullptr,
                                c.reshape ? crop_quarter : add_one, &failing);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->number, TK_ERR_NO_MEMORY);
        // Besides the state pointer, the test checks the size, pixels, links in both directions
        // and memory in use against their values from before the edit.
        EXPECT_EQ(frame()->state, before);
        EXPECT_EQ(frame()->state->image->width, width);
        EXPECT_EQ(frame()->state->image->height, height);
        EXPECT_EQ(pixels(), pixels_before);
        EXPECT_EQ(older_count(before), older);
        EXPECT_EQ(newer_count(before), newer) << "even the redo states stay";
        EXPECT_EQ(mem_in_use(), in_use) << "the working copy's bands are all given back";
        EXPECT_EQ(doc->modified, 0) << "a failed edit changes nothing";
        doc->modified = modified_before;
    }
}

TEST_F(UndoTest, ThreeStepsAllowExactlyThreeUndos)
{
    choices.undo_steps = 3;
    // versions[i] is the picture after i edits, and versions[0] is the original.
    std::vector<std::vector<uint8_t>> versions = {pixels()};
    RowEdit whole;
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
        versions.push_back(pixels());
    }
    // Four edits are made but only three older states are kept, because the oldest is trimmed
    // away.
    EXPECT_EQ(older_count(frame()->state), 3);
    EXPECT_TRUE(undo_can_undo());
    EXPECT_FALSE(undo_can_redo());
    // Three undos step back to versions[1]. The original is gone, so a fourth undo has nowhere to
    // go.
    for (int i = 3; i >= 1; i--) {
        undo_undo();
        EXPECT_EQ(pixels(), versions[i]);
    }
    EXPECT_FALSE(undo_can_undo());
    FrameState* oldest = frame()->state;
    undo_undo();
    EXPECT_EQ(frame()->state, oldest) << "a fourth undo does nothing";
    for (int i = 2; i <= 4; i++) {
        undo_redo();
        EXPECT_EQ(pixels(), versions[i]);
    }
    EXPECT_FALSE(undo_can_redo());
    // Each of the 4 edits, 3 undos and 3 redos drops and rebuilds the view once, which makes 10.
    // The fourth undo did nothing and so adds none.
    EXPECT_EQ(view->drops, 4 + 6);
    EXPECT_EQ(view->rebuilds, 4 + 6);
}

TEST_F(UndoTest, NewEditAfterUndoLeavesNothingToRedo)
{
    choices.undo_steps = 5;
    RowEdit whole;
    ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    undo_undo();
    EXPECT_TRUE(undo_can_redo());
    // A new edit made from an undone state cuts off the redo chain.
    ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    EXPECT_FALSE(undo_can_redo());
    FrameState* current = frame()->state;
    undo_redo();
    EXPECT_EQ(frame()->state, current);
    // After the two edits and the undo, the new state has two older states: the one undone back
    // to, and the original.
    EXPECT_EQ(older_count(current), 2);
}

TEST_F(UndoTest, LoweringUndoStepsTrimsAtTheNextEdit)
{
    choices.undo_steps = 5;
    RowEdit whole;
    for (int i = 0; i < 6; i++) ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    EXPECT_EQ(older_count(frame()->state), 5);
    choices.undo_steps = 1;
    // undo_steps is read only when an edit is made, so the chain is not trimmed until the next
    // edit.
    EXPECT_EQ(older_count(frame()->state), 5) << "nothing changes until the next edit";
    ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    EXPECT_EQ(older_count(frame()->state), 1);
}

TEST_F(UndoTest, NoStepsEditsWithoutHistory)
{
    choices.undo_steps = 0;
    int64_t in_use = mem_in_use();
    RowEdit whole;
    ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    EXPECT_EQ(frame()->state->previous, nullptr);
    EXPECT_FALSE(undo_can_undo());
    // Index width + 1 is row 1, x 1. It started at 3 + 1 = 4 and the edit added 1.
    EXPECT_EQ(pixels()[width + 1], static_cast<uint8_t>(3 + 1 + 1));
    // With no history the replaced bands are freed, so memory in use is unchanged.
    EXPECT_EQ(mem_in_use(), in_use) << "the old bands are released once the edit is in place";
}

TEST_F(UndoTest, StepDuplicatesOnlyTheBandsTheEditWrote)
{
    choices.undo_steps = 2;
    FrameState* old_state = frame()->state;
    int64_t in_use = mem_in_use();
    // The size of one band (256 bytes here), which the edit should add exactly once.
    int64_t band_bytes = old_state->image->bands[0].size;
    // Rows 9 and 10 lie in band 2.
    RowEdit two_rows;
    // Rows 9 and 10 both give 9 / 4 = 10 / 4 = 2, so only band 2 is written.
    two_rows.first = 9;
    two_rows.end = 11;
    ASSERT_EQ(edit_current(nullptr, add_one, &two_rows), nullptr);
    FrameState* new_state = frame()->state;
    ASSERT_EQ(new_state->previous, old_state);
    for (int32_t band = 0; band < new_state->image->band_count; band++) {
        if (band == 2)
            EXPECT_NE(new_state->image->bands[band].block, old_state->image->bands[band].block);
        else
            EXPECT_EQ(new_state->image->bands[band].block, old_state->image->bands[band].block) << band;
    }
    // The mask is never written, so all of its bands stay shared.
    for (int32_t band = 0; band < new_state->mask->band_count; band++)
        EXPECT_EQ(new_state->mask->bands[band].block, old_state->mask->bands[band].block);
    EXPECT_EQ(mem_in_use(), in_use + band_bytes) << "exactly one new block";
}

TEST_F(UndoTest, ReshapedEditKeepsHeaderAndBecomesUndoable)
{
    choices.undo_steps = 1;
    std::vector<uint8_t> original = pixels();
    RowEdit crop;
    // A reshape builds a new image of the new size rather than copying bands, yet it still goes
    // into history.
    ASSERT_EQ(edit_current(&quarter, crop_quarter, &crop), nullptr);
    Image* image = frame()->state->image;
    EXPECT_EQ(image->width, width / 2);
    EXPECT_EQ(image->height, height / 2);
    EXPECT_EQ(image->x_res, 72);
    EXPECT_EQ(image->y_res, 96);
    EXPECT_EQ(image->palette_size, 2);
    EXPECT_EQ(image->palette[1], 0xFFFFFF00u);
    ASSERT_NE(frame()->state->mask, nullptr);
    EXPECT_EQ(frame()->state->mask->width, width / 2);
    EXPECT_EQ(doc->modified, 1);
    undo_undo();
    EXPECT_EQ(frame()->state->image->width, width);
    EXPECT_EQ(pixels(), original);
}

TEST_F(UndoTest, EditsAndUndoMarkTheDocumentModified)
{
    choices.undo_steps = 2;
    RowEdit whole;
    ASSERT_EQ(edit_current(nullptr, add_one, &whole), nullptr);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(view->title, "Image0 *");
    // Marking the document saved and then undoing should set modified again.
    doc_mark_saved(doc);
    undo_undo();
    EXPECT_EQ(doc->modified, 1) << "undoing changes the frame too";
}

TEST_F(UndoTest, NothingHappensWithoutFramesOrState)
{
    Document* empty = nullptr;
    ASSERT_EQ(doc_new(&empty), nullptr);
    RowEdit whole;
    // A document with no frames has nothing to edit. The call returns no error and leaves modified
    // alone.
    EXPECT_EQ(edit_frame(empty, 0, nullptr, nullptr, add_one, &whole), nullptr);
    EXPECT_EQ(empty->modified, 0);
    current_document = empty;
    EXPECT_FALSE(undo_can_undo());
    // Undo with no frame to act on does nothing.
    undo_undo();
    current_document = nullptr;
    EXPECT_FALSE(undo_can_redo());
}

TEST_F(UndoTest, PrepareTrimsOldestFirstAndDropsRedo)
{
    // A chain of six states with the current one fourth: three older, two newer.
    FrameState* chain[6] = {};
    ASSERT_EQ(state_create(4, 4, 8, &chain[0]), nullptr);
    for (int i = 1; i < 6; i++) {
        ASSERT_EQ(state_copy(chain[i - 1], &chain[i]), nullptr);
        // Each copy is linked after the one before it, so chain[0] is the oldest.
        undo_link(chain[i - 1], chain[i]);
    }
    choices.undo_steps = 2;
    // With 2 steps, preparing to edit from chain[3] drops both newer states and keeps only one
    // older state, chain[2], since the new edit will add another.
    undo_prepare(chain[3]);
    EXPECT_EQ(chain[3]->next, nullptr);
    EXPECT_EQ(chain[3]->previous, chain[2]);
    EXPECT_EQ(chain[2]->previous, nullptr) << "UndoSteps - 1 older states remain";
    // Frees the remaining chain and nulls the caller's pointer.
    undo_free_history(&chain[3]);
    EXPECT_EQ(chain[3], nullptr);
}

}  // namespace
