// Windows made from the program's dialog templates: every template of the resources registered by
// its name under a number of its own, and the messages file loaded for their texts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_resource.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/report.h"
#include "toolkit/dialogs/confirm.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {

class DialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        tk_templates_clear();
        tk_clear_errors();
        tk_register_toolkit_errors();
        tk_msg_clear();
        ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
        ASSERT_EQ(tk_ui_sprites_create(), nullptr);
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
        names().clear();
        os_enum_resources(
            "DIALOG",
            [](const char* name, void*) {
                names().push_back(name);
                return true;
            },
            nullptr);
        table_.clear();
        for (size_t i = 0; i < names().size(); ++i)
            table_.push_back(tk_template_entry{static_cast<int32_t>(1000 + i), 0, nullptr, names()[i].c_str()});
        table_.push_back(tk_template_entry{0, 0, nullptr, nullptr});
        ASSERT_EQ(tk_register_templates(table_.data(), &link_), nullptr);
    }
    void TearDown() override
    {
        for (os_hwnd window : made_)
            if (os_is_window(window)) tk_delete_window(window);
        tk_templates_clear();
        WindowTest::TearDown();
    }
    static std::vector<std::string>& names()
    {
        static std::vector<std::string> list;
        return list;
    }
    // The number the template NAME is registered under here.
    int32_t key_of(const std::string& name) const
    {
        for (const tk_template_entry& entry : table_)
            if (entry.name && name == entry.name) return entry.key;
        ADD_FAILURE() << "no template " << name;
        return -1;
    }
    os_hwnd create(const std::string& name, const char* title = nullptr, os_hwnd owner = nullptr)
    {
        os_hwnd window = nullptr;
        EXPECT_EQ(tk_create_window(key_of(name), title, &window, owner), nullptr) << name;
        if (window) made_.push_back(window);
        return window;
    }

    std::vector<tk_template_entry> table_;
    tk_template_link link_{};
    std::vector<os_hwnd> made_;
};

// Dialog tests that put up the real confirmation dialog: the Confirm template under its own number,
// the program's names for its title, and no answering hook.
class ConfirmDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        static tk_template_entry confirm_table[] = {{TK_CONFIRM_TEMPLATE, 0, nullptr, "Confirm"},
                                                    {0, 0, nullptr, nullptr}};
        static tk_template_link link;
        ASSERT_EQ(tk_register_templates(confirm_table, &link), nullptr);
        tk_set_names("Quorix", "Quorix", "!quorix");
        saved_hook_ = tk_set_confirm_hook(nullptr);
    }
    void TearDown() override
    {
        tk_set_confirm_hook(saved_hook_);
        DialogTest::TearDown();
    }
    tk_confirm_hook saved_hook_ = nullptr;
};

}  // namespace qx_test
