// The format dispatch under test: documents, choices and the handler table as at start-up, the
// base file types, and the Sprite, BMP and DIB formats registered with their tables built.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/core/choices.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/core/longproc.h"
#include "app/formats/bmp.h"
#include "app/formats/filetypes.h"
#include "app/formats/format.h"
#include "app/formats/load.h"
#include "app/formats/sprite_format.h"
#include "platform/os_app.h"
#include "tests/app/formats/format_fixture.h"
#include "toolkit/base/report.h"
#include "toolkit/events/handlers.h"

namespace qx_test {

class DispatchTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        os_app_start(0, nullptr);
        tk_handlers_free();
        ASSERT_EQ(tk_handlers_init(), nullptr);
        tk_set_names("Quorix", "Quorix", "!quorix");
        choices_set_defaults();
        lp_set_style(LP_HOURGLASS);
        cfg_clear();
        doc_reset_naming();
        current_view = nullptr;
        current_document = nullptr;
        filetypes_clear();
        filetypes_register_base();
        sprite_settings_reset();
        bmp_settings = BMP_DEFAULTS;
        ASSERT_EQ(sprite_init(), nullptr);
        ASSERT_EQ(bmp_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
        dir = temp_dir();
    }

    void TearDown() override
    {
        while (Document* doc = doc_first()) {
            Document* gone = doc;
            doc_destroy(&gone);
        }
        current_view = nullptr;
        current_document = nullptr;
        load_set_hooks(nullptr);
        formats_clear();
        filetypes_clear();
        cfg_clear();
        choices_set_defaults();
        lp_set_style(LP_HOURGLASS);
        sprite_settings_reset();
        bmp_settings = BMP_DEFAULTS;
        tk_handlers_free();
        tk_handlers_init();
        FormatTest::TearDown();
    }

    // Loads PATH as a new document (forced, so it is read at once) and gives it.
    Document* load(const std::string& path, tk_err* out_err = nullptr)
    {
        tk_err err = load_new_document(path.c_str(), type_from_name(path.c_str()), nullptr, 1);
        if (!err) err = load_new_finish(nullptr);
        if (out_err) *out_err = err;
        else EXPECT_EQ(err, nullptr) << error_text(err);
        return err ? nullptr : load_new_result();
    }

    std::string dir;
};

inline std::string riscos_fixture(const char* name) { return shared_fixtures() + "/riscos/" + name; }

}  // namespace qx_test
