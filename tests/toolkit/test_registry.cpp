// The handler table: duplicates, removal, growth and the scan cursors during a dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"

namespace {

using qx_test::ToolkitTest;
using RegistryTest = ToolkitTest;

// Never called; its address only gives a handler value to store and compare.
void dummy() {}
tk_handler_fn fn_a = tk_handler_of(&dummy);

// The arguments after the event are the key, handle and reference fields matched further down;
// added and removed report whether the table changed.
TEST_F(RegistryTest, DuplicateRegistrationLeavesOneEntry)
{
    bool added = false;
    ASSERT_EQ(tk_register(EV_CLOSE, 0, 10, 20, fn_a, &added), nullptr);
    EXPECT_TRUE(added);
    ASSERT_EQ(tk_register(EV_CLOSE, 0, 10, 20, fn_a, &added), nullptr);
    EXPECT_FALSE(added);
    EXPECT_EQ(tk_handler_count(), 1);
    // Entries differing in any one field are distinct.
    ASSERT_EQ(tk_register(EV_CLOSE, 0, 10, 21, fn_a, &added), nullptr);
    // A reference of 21 instead of 20 makes a new entry.
    EXPECT_TRUE(added);
    bool removed = false;
    ASSERT_EQ(tk_deregister(EV_CLOSE, 0, 10, 20, fn_a, &removed), nullptr);
    EXPECT_TRUE(removed);
    // Removing an entry already gone returns no error but reports removed as false; the entry with
    // reference 21 remains, so the count stays 1.
    ASSERT_EQ(tk_deregister(EV_CLOSE, 0, 10, 20, fn_a, &removed), nullptr);
    EXPECT_FALSE(removed);
    EXPECT_EQ(tk_handler_count(), 1);
}

TEST_F(RegistryTest, NoTableGivesError20)
{
    // With the handler table freed, the next registration fails with TK_ERR_NO_EVENT instead of
    // creating an entry.
    tk_handlers_free();
    tk_err err = tk_register(EV_CLOSE, 0, 1, 2, fn_a);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_NO_EVENT);
}

TEST_F(RegistryTest, TableGrowsAndShrinksInGranules)
{
    const int64_t entry = sizeof(tk_handler_entry);
    EXPECT_EQ(tk_handler_table_bytes(), TK_HANDLER_GRANULE);
    // How many entries fill one granule; adding three granules' worth makes the table grow through
    // several sizes.
    int fit = static_cast<int>(TK_HANDLER_GRANULE / entry);
    for (int i = 0; i < fit * 3; ++i) {
        ASSERT_EQ(tk_register(EV_NULL, 0, i, 0, fn_a), nullptr);
        // With granule G, entries needing exactly G bytes give a 2G table, and none give G, the
        // size of the empty table checked before and after the loop.
        int64_t needed = (i + 1) * entry;
        // Always the next multiple of the granule strictly above what the entries need.
        EXPECT_EQ(tk_handler_table_bytes(), (needed / TK_HANDLER_GRANULE + 1) * TK_HANDLER_GRANULE) << i;
    }
    // Removing every entry, last first, shrinks the table back to one granule.
    for (int i = fit * 3 - 1; i >= 0; --i) ASSERT_EQ(tk_deregister(EV_NULL, 0, i, 0, fn_a), nullptr);
    EXPECT_EQ(tk_handler_count(), 0);
    EXPECT_EQ(tk_handler_table_bytes(), TK_HANDLER_GRANULE);
}

// Trace of {TK_ANY, 100, 8}: of (5,100,7), (6,100,8) and (6,200,8) only the second matches both
// fixed fields, so one entry is found.
TEST_F(RegistryTest, WildcardsMatchAnyField)
{
    tk_register(EV_HOTKEY, 5, 100, 7, fn_a);
    tk_register(EV_HOTKEY, 6, 100, 8, fn_a);
    tk_register(EV_HOTKEY, 6, 200, 8, fn_a);
    struct Case {
        tk_word key, handle, ref;
        int expected;
    } cases[] = {
        {TK_ANY, TK_ANY, TK_ANY, 3}, {6, TK_ANY, TK_ANY, 2}, {TK_ANY, 100, TK_ANY, 2},
        {TK_ANY, 100, 8, 1},         {5, 200, TK_ANY, 0},
    };
    for (const Case& c : cases) {
        // A fresh cursor for each case, so every count starts from the first entry; next fills
        // entry and returns false once no further entry matches.
        tk_scan scan;
        tk_handler_entry entry;
        int found = 0;
        while (scan.next(EV_HOTKEY, c.key, c.handle, c.ref, &entry)) ++found;
        EXPECT_EQ(found, c.expected) << c.key << " " << c.handle << " " << c.ref;
    }
}

// Dispatch with handlers that change the table under the scan.
std::vector<std::string> calls;
// Declared ahead because handler_a registers and deregisters handlers defined after it.
tk_err handler_b(int32_t, void*, void*, intptr_t);
tk_err handler_c(int32_t, void*, void*, intptr_t);
tk_err handler_d(int32_t, void*, void*, intptr_t);

// Each message number makes handler_a change the table in a different way while a broadcast is
// scanning it.
tk_err handler_a(int32_t number, void*, void*, intptr_t)
{
    calls.push_back("a");
    if (number == 1) tk_deregister_tkmsg(number, nullptr, handler_a);  // itself
    if (number == 2) tk_deregister_tkmsg(number, nullptr, handler_b);  // a later one
    if (number == 3) tk_register_tkmsg(number, nullptr, handler_d);    // a new one
    if (number == 4) {
        tk_deregister_tkmsg(number, nullptr, handler_a);  // itself and a later one
        tk_deregister_tkmsg(number, nullptr, handler_b);
    }
    return nullptr;
}
tk_err handler_b(int32_t, void*, void*, intptr_t)
{
    calls.push_back("b");
    return nullptr;
}
tk_err handler_c(int32_t number, void*, void*, intptr_t)
{
    calls.push_back("c");
    if (number == 5) tk_deregister_tkmsg(number, nullptr, handler_a);  // an earlier one
    return nullptr;
}
tk_err handler_d(int32_t, void*, void*, intptr_t)
{
    calls.push_back("d");
    return nullptr;
}

TEST_F(RegistryTest, HandlersChangingTheTableMidDispatch)
{
    // Each case broadcasts twice, the second run showing the table the first left; for message 3
    // both give "abcd" because handler_a's second registration of handler_d is a duplicate and
    // adds no entry.
    struct Case {
        int32_t number;
        const char* first_run;
        const char* second_run;
    } cases[] = {
        {1, "abc", "bc"},   // a handler removing itself: b is not skipped
        {2, "ac", "ac"},    // removing a later handler: it is not called
        {3, "abcd", "abcd"},  // a handler added during the dispatch is called in it
        {4, "ac", "c"},     // removing itself and the next one
        {5, "abc", "bc"},   // removing an earlier one: nothing runs twice
    };
    for (const Case& c : cases) {
        // Each case starts from a new table so that changes such as the added handler_d do not
        // carry into later cases.
        tk_handlers_free();
        ASSERT_EQ(tk_handlers_init(), nullptr);
        tk_register_tkmsg(c.number, nullptr, handler_a);
        tk_register_tkmsg(c.number, nullptr, handler_b);
        tk_register_tkmsg(c.number, nullptr, handler_c);
        for (const char* expected : {c.first_run, c.second_run}) {
            calls.clear();
            ASSERT_EQ(tk_broadcast(c.number, nullptr, 0), nullptr);
            std::string joined;
            for (const std::string& call : calls) joined += call;
            EXPECT_EQ(joined, expected) << "message " << c.number;
        }
    }
}

// Returns an error, which must end the broadcast.
tk_err failing(int32_t, void*, void*, intptr_t)
{
    calls.push_back("fail");
    return tk_make_error(TK_ERR_BAD_INTEGER);
}

TEST_F(RegistryTest, BroadcastStopsAtTheFirstErrorAndPassesArguments)
{
    static void* seen_argument = nullptr;
    static intptr_t seen_extra = 0;
    static void* seen_handle = nullptr;
    // Captureless so it converts to the handler pointer type, hence the static variables it
    // writes.
    auto recorder = [](int32_t, void* handle, void* argument, intptr_t extra) -> tk_err {
        seen_handle = handle;
        seen_argument = argument;
        seen_extra = extra;
        calls.push_back("r");
        return nullptr;
    };
    int object = 0;
    // The recorder's handle is &object from its registration, while the argument and extra come
    // from the broadcast: &calls and 42.
    tk_register_tkmsg(256, &object, recorder);
    tk_register_tkmsg(256, nullptr, failing);
    tk_register_tkmsg(256, nullptr, handler_b);
    tk_register_tkmsg(257, nullptr, handler_d);
    calls.clear();
    tk_err err = tk_broadcast(256, &calls, 42);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_BAD_INTEGER);
    // handler_b, after the failing handler, never runs, and handler_d, registered on 257, is not
    // called by a broadcast of 256.
    EXPECT_EQ(calls, (std::vector<std::string>{"r", "fail"}));
    EXPECT_EQ(seen_handle, &object);
    EXPECT_EQ(seen_argument, &calls);
    EXPECT_EQ(seen_extra, 42);
}

}  // namespace
