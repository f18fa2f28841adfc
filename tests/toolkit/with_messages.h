// A test fixture with the toolkit's error table and the shipped messages file loaded, so error
// texts read as the user sees them, and a fresh folder for the test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/qx_test.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"

// Loads the toolkit's error table and the shipped messages afresh; false when the messages could not
// be read.
inline bool load_messages_and_errors()
{
    tk_msg_clear();
    tk_clear_errors();
    tk_register_toolkit_errors();
    return tk_msg_load(nullptr, "Messages.txt", nullptr) == nullptr;
}

class WithMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(load_messages_and_errors());
        dir = qx_test::temp_dir();
    }
    void TearDown() override { tk_msg_clear(); }
    std::string dir;
};
