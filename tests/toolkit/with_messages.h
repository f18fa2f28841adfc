// A test fixture with the toolkit's error table and the shipped messages file loaded, so error
// texts read as the user sees them, and a fresh folder for the test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/qx_test.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"

class WithMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        tk_msg_clear();
        tk_clear_errors();
        tk_register_toolkit_errors();
        ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
        dir = qx_test::temp_dir();
    }
    void TearDown() override { tk_msg_clear(); }
    std::string dir;
};
