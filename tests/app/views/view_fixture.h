// Views under test: the format dispatch as at start-up, the toolkit's windows on the headless
// display, the views' hooks installed, message boxes recorded, and helpers that make documents
// with pictures of their own and read back what a view's window shows.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/core_tables.h"
#include "app/image/palette.h"
#include "app/views/view.h"
#include "app/views/view_internal.h"
#include "app/views/views_init.h"
#include "platform/os_file_dialog.h"
#include "platform/os_window.h"
#include "tests/app/formats/dispatch_fixture.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/menus/menus.h"
#include "toolkit/windows/wndproc.h"

namespace qx_test {

class ViewTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        ASSERT_EQ(tk_register_window_classes(nullptr), nullptr);
        ASSERT_EQ(tk_read_screen_info(), nullptr);
        os_queue_reset();
        os_exit_request_clear();
        previous_exit_ = os_set_exit_hook([](int) {});
        // The program's templates and menus, as at start-up.
        tk_templates_clear();
        tk_menu_clear();
        ASSERT_EQ(app_register_templates(), nullptr);
        ASSERT_EQ(app_register_menus(), nullptr);
        ASSERT_EQ(views_init(), nullptr);
        ASSERT_EQ(doc_init(), nullptr);
        previous_dialog_ = os_set_file_dialog_hook(answer_file_dialog);
        dialog_answers().clear();
        dialogs_seen().clear();
    }

    void TearDown() override
    {
        // Closing every view without questions destroys the documents with them.
        while (Document* doc = doc_first()) {
            if (doc->views) {
                view_remove(doc->views);
            } else {
                Document* gone = doc;
                doc_destroy(&gone);
            }
        }
        os_set_file_dialog_hook(previous_dialog_);
        os_set_exit_hook(previous_exit_);
        os_exit_request_clear();
        os_queue_reset();
        doc_set_view_hooks(nullptr);
        tk_menu_clear();
        tk_templates_clear();
        DispatchTest::TearDown();
    }

    // A new document with one frame holding STATE (which it takes over), named NAME.
    static Document* document_with(FrameState* state, const char* name = "Picture")
    {
        Document* doc = nullptr;
        EXPECT_EQ(doc_new(&doc), nullptr);
        int32_t index = 0;
        EXPECT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        doc->frames[index].state = state;
        tk_strncpy_quiet(doc->frames[index].name, name, sizeof doc->frames[index].name);
        return doc;
    }

    // A state of WIDTH x HEIGHT at BPP and RES dpi whose pixel (x, y) is FN(x, y): a palette index
    // for depths up to 8 (with a grey palette), a 0x00BBGGRR colour otherwise.
    static FrameState* picture(int32_t width, int32_t height, int32_t bpp, int32_t res,
                               const std::function<uint32_t(int32_t, int32_t)>& fn)
    {
        FrameState* state = nullptr;
        EXPECT_EQ(state_create(width, height, bpp, &state), nullptr);
        Image* image = state->image;
        image->x_res = image->y_res = res;
        if (bpp <= 8) palette_set_grey(image, bpp);
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = nullptr;
            EXPECT_EQ(image_row_write(image, y, &row), nullptr);
            for (int32_t x = 0; x < width; ++x) put_pixel(row, x, bpp, fn(x, y));
        }
        return state;
    }

    static void put_pixel(uint8_t* row, int32_t x, int32_t bpp, uint32_t value)
    {
        switch (bpp) {
        case 1: case 2: case 4: {
            const int per_byte = 8 / bpp;
            const int shift = (x % per_byte) * bpp;
            row[x / per_byte] = static_cast<uint8_t>((row[x / per_byte] & ~(((1 << bpp) - 1) << shift)) | (value << shift));
            break;
        }
        case 8: row[x] = static_cast<uint8_t>(value); break;
        case 16: {
            const uint32_t pixel = ((value & 0xFF) >> 3) | ((((value >> 8) & 0xFF) >> 3) << 5) | ((((value >> 16) & 0xFF) >> 3) << 10);
            row[2 * x] = static_cast<uint8_t>(pixel);
            row[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
            break;
        }
        case 24:
            row[3 * x] = static_cast<uint8_t>(value);
            row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
            break;
        default: reinterpret_cast<uint32_t*>(row)[x] = value; break;
        }
    }

    // Opens a view on DOC and delivers everything it queued (its first redraw included).
    static View* open_view(Document* doc, View* copy = nullptr)
    {
        View* view = nullptr;
        EXPECT_EQ(view_open(doc, copy, &view), nullptr);
        drain_queue();
        return view;
    }

    // What the view's window shows at client pixel (X, Y), as 0x00RRGGBB.
    static uint32_t shown(const View* view, int32_t x, int32_t y)
    {
        uint32_t rgb = 0xDEADBEEF;
        EXPECT_TRUE(os_window_pixel(view->window, x, y, &rgb));
        return rgb & 0xFFFFFF;
    }

    // The title of the view's window.
    static std::string title_of(const View* view)
    {
        char text[256] = "";
        os_get_window_text(view->window, text, sizeof text);
        return text;
    }

    // The file dialog of the tests: each answer is used once (path, filter, modifiers, result).
    struct DialogAnswer {
        std::string path;
        int filter_index = -1;  // -1: keep the dialog's choice
        uint32_t modifiers = 0;
        int result = OS_FILE_CHOSEN;
    };
    struct DialogSeen {
        bool save;
        std::string start;
        std::vector<std::string> filters;
        int filter_index;
    };
    static std::vector<DialogAnswer>& dialog_answers()
    {
        static std::vector<DialogAnswer> answers;
        return answers;
    }
    static std::vector<DialogSeen>& dialogs_seen()
    {
        static std::vector<DialogSeen> seen;
        return seen;
    }
    static int answer_file_dialog(os_file_dialog* dialog)
    {
        DialogSeen seen{dialog->save, dialog->start_path ? dialog->start_path : "", {}, dialog->filter_index};
        for (int i = 0; i < dialog->filter_count; ++i)
            seen.filters.push_back(std::string(dialog->filters[i].text) + "|" + dialog->filters[i].patterns);
        dialogs_seen().push_back(seen);
        if (dialog_answers().empty()) return OS_FILE_CANCELLED;
        DialogAnswer answer = dialog_answers().front();
        dialog_answers().erase(dialog_answers().begin());
        if (answer.result != OS_FILE_CHOSEN) return answer.result;
        if (answer.filter_index >= 0) dialog->filter_index = answer.filter_index;
        tk_strncpy_quiet(dialog->path, answer.path.c_str(), dialog->path_size);
        dialog->modifiers = answer.modifiers;
        return OS_FILE_CHOSEN;
    }

private:
    os_exit_hook previous_exit_ = nullptr;
    os_file_dialog_hook previous_dialog_ = nullptr;
};

}  // namespace qx_test
