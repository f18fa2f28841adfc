// A fresh memory manager for each test: a private scrap base, messages and error texts loaded,
// and a check that every block and scrap piece was given back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/image/image.h"
#include "app/image/memory.h"
#include "app/image/mempool.h"
#include "app/image/scrap.h"
#include "app/image/tempfile.h"
#include "tests/support/qx_test.h"
#include "toolkit/base/error.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/messages.h"

namespace qx_test {

// Each test gets its own scrap directory, a 32768-byte band size and a 134217728-byte (128 MiB)
// memory limit, and TearDown fails the test if any block, pooled byte or scrap piece is still
// held.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table ends with a zero entry; it and the link are static so they outlive SetUp,
        // since registering hands over their addresses.
        static const tk_error_entry errors[] = {{MEM_ERR_NO_BLOCKS, "{EVM00}"}, {0, nullptr}};
        static tk_error_table_link link;
        // Messages and errors are cleared first, so each test registers the same tables from
        // scratch.
        tk_msg_clear();
        tk_clear_errors();
        tk_register_toolkit_errors();
        tk_register_errors(errors, &link);
        ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
        scrap_base = temp_dir();
        ASSERT_EQ(temp_set_scrap_path(scrap_base.c_str()), nullptr);
        ASSERT_EQ(temp_files_init(), nullptr);
        ASSERT_EQ(mem_init(), nullptr);
        image_set_chunk_size(32768);
        ASSERT_EQ(mem_set_limit(134217728), nullptr);
    }

    void TearDown() override
    {
        // These checks run before mem_quit and temp_files_shutdown, while the counters still
        // describe this test.
        EXPECT_EQ(mem_in_use(), 0) << "a block was not released";
        EXPECT_EQ(mem_pool_bytes(), 0) << "pooled memory outlived the last block";
        EXPECT_EQ(scrap_live_pieces(), 0) << "a scrap piece was not freed";
        mem_quit();
        temp_files_shutdown();
        // Settings a test may have changed are put back, so the next test starts from the same
        // defaults.
        tk_heap_set_oom_hook(nullptr);
        image_set_chunk_size(32768);
        temp_set_scrap_path("");
    }

    std::string scrap_base;
};

}  // namespace qx_test
