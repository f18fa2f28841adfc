// Documents, undo and edits under test: a fresh memory manager and handler table, an empty
// document list, the MAIN choices at their defaults, and stand-in views that record what the
// document code asks of them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "platform/os_app.h"
#include "tests/app/image/image_fixture.h"
#include "toolkit/base/report.h"
#include "toolkit/events/handlers.h"

namespace qx_test {

// A view as far as documents care: the document, the frame it shows, its title, and counts of
// display drops and rebuilds.
struct FakeView {
    Document* doc = nullptr;
    int32_t frame = 0;
    std::string title;
    int drops = 0;
    int rebuilds = 0;
};

inline std::vector<FakeView*>& fake_views()
{
    static std::vector<FakeView*> views;
    return views;
}

inline View* as_view(FakeView* fake) { return reinterpret_cast<View*>(fake); }
inline FakeView* as_fake(View* view) { return reinterpret_cast<FakeView*>(view); }

// Makes a fake view of DOC on FRAME (owned by the fixture list; freed in TearDown).
inline FakeView* add_fake_view(Document* doc, int32_t frame)
{
    FakeView* view = new FakeView{doc, frame, "", 0, 0};
    fake_views().push_back(view);
    doc->view_count++;
    return view;
}

inline const DocViewHooks* fake_view_hooks()
{
    static const DocViewHooks hooks = {
        [](View* view) { return as_fake(view)->doc; },
        [](View* view) { return as_fake(view)->frame; },
        [](Document* doc, int32_t index) {
            int32_t count = 0;
            for (FakeView* v : fake_views()) count += v->doc == doc && v->frame == index;
            return count;
        },
        [](Document* doc, const char* title) {
            for (FakeView* v : fake_views())
                if (v->doc == doc) v->title = title;
        },
        [](Document* doc, int32_t index) {
            for (FakeView* v : fake_views())
                if (v->doc == doc && v->frame == index) v->drops++;
        },
        [](Document* doc, int32_t index) -> tk_err {
            for (FakeView* v : fake_views())
                if (v->doc == doc && v->frame == index) v->rebuilds++;
            return nullptr;
        },
        [](Frame* frame) { frame->info_window = nullptr; },
        nullptr,
    };
    return &hooks;
}

class CoreTest : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        os_app_start(0, nullptr);
        tk_handlers_free();
        ASSERT_EQ(tk_handlers_init(), nullptr);
        tk_set_names("Quorix", "Quorix", "!quorix");
        choices_set_defaults();
        cfg_clear();
        doc_reset_naming();
        doc_set_view_hooks(fake_view_hooks());
        doc_set_frame_loader(nullptr);
        current_view = nullptr;
        current_document = nullptr;
    }

    void TearDown() override
    {
        while (Document* doc = doc_first()) {
            Document* gone = doc;
            doc_destroy(&gone);
        }
        for (FakeView* view : fake_views()) delete view;
        fake_views().clear();
        doc_set_view_hooks(nullptr);
        doc_set_frame_loader(nullptr);
        current_view = nullptr;
        current_document = nullptr;
        choices_set_defaults();
        cfg_clear();
        tk_handlers_free();
        tk_handlers_init();
        ImageTest::TearDown();
    }
};

}  // namespace qx_test
