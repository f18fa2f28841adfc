// Heap blocks: sizes, moves, the ensure rule and the out-of-memory hook.
#include <gtest/gtest.h>

#include <cstring>

#include "toolkit/base/heap.h"
#include "toolkit/base/messages.h"

namespace {

TEST(Heap, AllocResizeFree)
{
    char* block = nullptr;
    // A zero-size request still succeeds and sets the anchor to a real block of size 0, so an
    // empty block is told apart from no block by the anchor, not by the size.
    ASSERT_EQ(tk_heap_alloc(&block, 0), nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tk_heap_size(&block), 0);
    tk_heap_free(&block);
    EXPECT_EQ(block, nullptr);
    tk_heap_free(&block);  // an empty anchor is fine

    ASSERT_EQ(tk_heap_alloc(&block, 100), nullptr);
    // Fresh blocks start zero-filled, which is why every one of the 100 bytes is checked before
    // anything is written.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0);
    std::memset(block, 7, 100);
    // Growing from 100 to 1000 keeps the old bytes, shown by byte 99 still holding the 7 written
    // above.
    ASSERT_EQ(tk_heap_resize(&block, 1000), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 1000);
    EXPECT_EQ(block[99], 7);
    ASSERT_EQ(tk_heap_resize(&block, 10), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 10);

    char* before = block;
    // A negative size is refused with error number 5, and the anchor and its size of 10 are left
    // exactly as they were.
    tk_err err = tk_heap_resize(&block, -1);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 5);
    EXPECT_EQ(block, before);
    EXPECT_EQ(tk_heap_size(&block), 10);
    tk_heap_free(&block);

    // The error is used without a null check, so this line relies on a negative allocation always
    // failing; the anchor stays null.
    EXPECT_EQ(tk_heap_alloc(&block, -5)->number, 5);
    EXPECT_EQ(block, nullptr);
}

TEST(Heap, MidExtend)
{
    // The change is applied at the position: a negative change removes bytes just before it,
    // clamped to what is there (4, -6 removes only 4), and a positive one inserts bytes whose
    // contents are unchecked and shown as '?'.
    struct Case {
        int64_t position, change;
        const char* expected;  // null: error 5
    } cases[] = {
        {4, -6, "456789"},          // only the 4 bytes in front of position 4 go
        {4, -2, "01456789"},
        {10, -3, "0123456"},
        {0, 3, "???0123456789"},
        {5, 2, "01234??56789"},
        {10, 1, "0123456789?"},
        {11, 1, nullptr},
        {-1, 1, nullptr},
        {3, 0, "0123456789"},
    };
    for (const Case& c : cases) {
        char* block = nullptr;
        ASSERT_EQ(tk_heap_alloc(&block, 10), nullptr);
        std::memcpy(block, "0123456789", 10);
        tk_err err = tk_heap_mid_extend(&block, c.position, c.change);
        if (!c.expected) {
            ASSERT_NE(err, nullptr);
            EXPECT_EQ(err->number, 5);
            // A refused position leaves the original ten bytes untouched.
            EXPECT_EQ(std::string(block, 10), "0123456789");
        } else {
            ASSERT_EQ(err, nullptr);
            std::string got(block, static_cast<size_t>(tk_heap_size(&block)));
            std::string want = c.expected;
            // Lengths are compared first so the byte loop below cannot read past the end of got.
            ASSERT_EQ(got.size(), want.size()) << c.position << " " << c.change;
            for (size_t i = 0; i < want.size(); ++i) {
                if (want[i] == '?') continue;
                EXPECT_EQ(got[i], want[i]) << c.position << " " << c.change << " at " << i;
            }
        }
        tk_heap_free(&block);
    }
}

TEST(Heap, EnsureKeepsUpToOneGranuleSpare)
{
    char* block = nullptr;
    ASSERT_EQ(tk_heap_ensure(&block, 0, 1280), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 1280);
    // Needing 1280 in a block of exactly 1280 still grows it by one granule, to 2560.
    ASSERT_EQ(tk_heap_ensure(&block, 1280, 1280), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 2560);
    ASSERT_EQ(tk_heap_ensure(&block, 1300, 1280), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 2560);  // within the block: unchanged
    // Needing only 100 leaves 2460 spare, more than a granule, so the block shrinks to 1280.
    ASSERT_EQ(tk_heap_ensure(&block, 100, 1280), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 1280);
    tk_heap_free(&block);
    ASSERT_EQ(tk_heap_ensure(&block, 5000, 2048), nullptr);
    EXPECT_EQ(tk_heap_size(&block), 5000);  // first allocation: exactly max(needed, granule)
    tk_heap_free(&block);
}

// Counts hook calls so the test can check the hook ran once for one failed allocation.
int hook_calls = 0;
// Always gives up, and its own error number 768 is what the failed allocation returns.
tk_err hook_gives_up(int)
{
    ++hook_calls;
    return tk_make_error_text(768, "nothing to swap");
}

TEST(Heap, HookErrorIsReturnedWhenMemoryRunsOut)
{
    tk_heap_set_oom_hook(hook_gives_up);
    char* block = nullptr;
    // An allocation no machine can grant.
    tk_err err = tk_heap_alloc(&block, int64_t(1) << 60);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 768);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(block, nullptr);
    tk_heap_set_oom_hook(nullptr);
    // Without a hook, the same impossible request fails with error number 2.
    EXPECT_EQ(tk_heap_alloc(&block, int64_t(1) << 60)->number, 2);
    EXPECT_EQ(tk_heap_free_space(), 2147483647);
}

}  // namespace
