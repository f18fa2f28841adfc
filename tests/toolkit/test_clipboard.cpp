// The clipboard: formats made only when asked for, offers released when they leave the clipboard,
// and offers that fail leaving the clipboard as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "tests/support/qx_test.h"
#include "tests/toolkit/window_fixture.h"
#include "tests/toolkit/with_messages.h"
#include "toolkit/base/messages.h"
#include "toolkit/events/handlers.h"
#include "toolkit/exchange/clipboard.h"

namespace qx_test {
namespace {

int renders = 0;
std::vector<std::string> released;

// Makes the text REF as the format's bytes; a null REF fails as a writer that cannot write.
tk_err render_text(uint32_t, void* ref)
{
    ++renders;
    if (!ref) return tk_make_error(TK_ERR_WRITE);
    const char* text = static_cast<const char*>(ref);
    void* out = nullptr;
    TK_TRY(tk_clipboard_alloc(&out, std::strlen(text)));
    std::memcpy(out, text, std::strlen(text));
    return nullptr;
}

void release_text(void* ref) { released.push_back(ref ? static_cast<const char*>(ref) : "(failing)"); }

// The clipboard's bytes of FORMAT, or "<none>".
std::string read(uint32_t format)
{
    std::string out;
    bool found = false;
    tk_err err = tk_clipboard_read(
        format,
        [](const void* data, size_t length, void* context) -> tk_err {
            static_cast<std::string*>(context)->assign(static_cast<const char*>(data), length);
            return nullptr;
        },
        &out, &found);
    EXPECT_EQ(err, nullptr);
    return found ? out : "<none>";
}

tk_err idle(void*) { return nullptr; }

const uint32_t bitmap_only[] = {OS_CF_BMP, 0};
const uint32_t both[] = {OS_CF_PNG, OS_CF_BMP, 0};

class ClipboardTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(load_messages_and_errors());
        ASSERT_EQ(tk_clipboard_init(0), nullptr);
        renders = 0;
        released.clear();
    }
    void TearDown() override
    {
        tk_clipboard_final();
        tk_msg_clear();
        WindowTest::TearDown();
    }
    // Runs the loop for a while, so that the queue and the timers due are dealt with.
    static void settle()
    {
        tk_register_null(idle, nullptr);
        for (int i = 0; i < 100; ++i) {
            tk_poll();
            usleep(2000);
        }
        tk_deregister_null(idle, nullptr);
    }
};

TEST_F(ClipboardTest, FormatsAreMadeWhenFirstAskedForAndOnlyOnce)
{
    char bytes[] = "BM bitmap bytes";
    ASSERT_EQ(tk_clipboard_offer(both, render_text, release_text, 0, bytes), nullptr);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(tk_clipboard_holds(OS_CF_BMP));
    EXPECT_TRUE(tk_clipboard_holds(OS_CF_PNG));
    EXPECT_FALSE(tk_clipboard_holds(OS_CF_FILES));
    EXPECT_EQ(read(OS_CF_BMP), "BM bitmap bytes");
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(read(OS_CF_BMP), "BM bitmap bytes");
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(read(OS_CF_TEXT), "<none>");
}

TEST_F(ClipboardTest, AnOfferIsReleasedOnceItLeavesTheClipboard)
{
    char first[] = "first";
    char second[] = "second";
    ASSERT_EQ(tk_clipboard_offer(bitmap_only, render_text, release_text, 0, first), nullptr);
    ASSERT_EQ(tk_clipboard_offer(bitmap_only, render_text, release_text, 0, second), nullptr);
    EXPECT_EQ(released, std::vector<std::string>{"first"});
    settle();  // the notice that the first left arrives and changes nothing more
    EXPECT_EQ(released, std::vector<std::string>{"first"});
    EXPECT_EQ(read(OS_CF_BMP), "second");

    // Another program takes the clipboard: the offer is let go.
    os_hwnd other = make_window(0, 10, 10, 50, 50);
    ASSERT_NE(os_clipboard_offer(other, both), 0u);
    settle();
    EXPECT_EQ(released, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ClipboardTest, AFailedOfferKeepsWhatTheClipboardHeld)
{
    char kept[] = "kept";
    char refused[] = "refused";
    ASSERT_EQ(tk_clipboard_offer(bitmap_only, render_text, release_text, 0, kept), nullptr);
    // The window system refuses the clipboard.
    os_clipboard_refuse_next_offer();
    EXPECT_NE(tk_clipboard_offer(bitmap_only, render_text, release_text, 0, refused), nullptr);
    // A format made at once that cannot be made.
    EXPECT_NE(tk_clipboard_offer(bitmap_only, render_text, release_text, TK_CLIPBOARD_RENDER_NOW, nullptr), nullptr);
    EXPECT_TRUE(released.empty()) << "a refused offer stays its caller's";
    EXPECT_EQ(read(OS_CF_BMP), "kept");

    char now[] = "made at once";
    ASSERT_EQ(tk_clipboard_offer(bitmap_only, render_text, release_text, TK_CLIPBOARD_RENDER_NOW, now), nullptr);
    const int made = renders;
    EXPECT_EQ(read(OS_CF_BMP), "made at once");
    EXPECT_EQ(renders, made);
}

TEST_F(ClipboardTest, AFormatThatCannotBeMadeIsReportedAfterTheRequest)
{
    MessageBoxRecorder boxes;
    ASSERT_EQ(tk_clipboard_offer(bitmap_only, render_text, release_text, 0, nullptr), nullptr);
    EXPECT_EQ(read(OS_CF_BMP), "<none>");
    EXPECT_TRUE(boxes.boxes().empty()) << "no message box while the requester waits";
    settle();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Error writing data.");
}

}  // namespace
}  // namespace qx_test
