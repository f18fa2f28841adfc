// Scanning under test: views as at start-up, the acquisition module initialised, the program's
// run-time libraries taken from the build tree, message boxes recorded, and helpers that run the
// poll loop until something has happened and that drive the sources' windows.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "app/acquire/scan.h"
#include "app/acquire/twain.h"
#include "platform/os_automation.h"
#include "platform/os_library.h"
#include "platform/os_registry.h"
#include "tests/app/views/view_fixture.h"
#include "toolkit/base/messages.h"
#include "toolkit/events/callafter.h"
#include "toolkit/windows/poll.h"

namespace qx_test {

// The colour (0xRRGGBB) of pixel (X, Y) of IMAGE (1, 8 or 24 bits per pixel).
inline uint32_t colour_at(Image* image, int32_t x, int32_t y)
{
    const uint8_t* row = nullptr;
    EXPECT_EQ(image_row_read(image, y, &row), nullptr);
    uint32_t word = 0;
    switch (image->bits_per_pixel) {
    case 1: word = image->palette[(row[x / 8] >> (x % 8)) & 1]; break;
    case 8: word = image->palette[row[x]]; break;
    case 24:
        return static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 | row[3 * x + 2];
    default: ADD_FAILURE() << "depth " << image->bits_per_pixel; return 0;
    }
    return (word >> 8 & 0xFF) << 16 | (word >> 16 & 0xFF) << 8 | (word >> 24 & 0xFF);
}

class AcquireTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        tk_msg_clear();
        ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
        os_set_library_dir(QX_BINARY_DIR "/lib/quorix");
        ASSERT_EQ(scan_init(), nullptr);
        boxes_ = std::make_unique<MessageBoxRecorder>();
    }

    void TearDown() override
    {
        scan_shutdown();
        boxes_.reset();
        os_set_library_dir(nullptr);
        ViewTest::TearDown();
    }

    // Runs the poll loop until DONE says so or TIMEOUT_MS passes; returns DONE's last answer.
    static bool pump_until(const std::function<bool()>& done, int timeout_ms = 10000)
    {
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms)) return done();
            static bool ticked;
            ticked = false;
            tk_call_after([](void*) -> tk_err { ticked = true; return nullptr; }, nullptr, 1);
            while (!ticked) tk_poll();
        }
    }

    // Keeps NAME as the manager's default source, as Select Source does.
    static void choose_source(const char* name)
    {
        os_hkey key = nullptr;
        ASSERT_EQ(os_reg_create_key(OS_HKEY_CURRENT_USER, "Software\\Tarnwick\\Quorix\\Source Manager", OS_KEY_WRITE, &key), 0);
        ASSERT_EQ(os_reg_set_value(key, "Default", OS_REG_SZ, name, std::strlen(name) + 1), 0);
        os_reg_close_key(key);
    }

    // A new document with no frames, shown in a view that is made current.
    View* empty_view()
    {
        Document* doc = nullptr;
        EXPECT_EQ(doc_new(&doc), nullptr);
        View* view = open_view(doc);
        view_make_current(view);
        return view;
    }

    // The text of the control NAME of a platform dialog.
    static std::string control_text(const char* name)
    {
        char text[512] = "";
        if (!os_automation_get(name, text, sizeof text)) return "<none>";
        return text;
    }

    std::vector<MessageBox> boxes() const { return boxes_->boxes(); }


    std::unique_ptr<MessageBoxRecorder> boxes_;
};

}  // namespace qx_test
