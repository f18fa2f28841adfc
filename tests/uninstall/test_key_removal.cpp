// "key:" entries: a value alone, or a key with a trailing backslash; root keys and keys holding
// keys the log does not list are refused; empty keys above go, and the store once it is empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/os_registry.h"
#include "tests/support/qx_test.h"
#include "uninstall/removal.h"

namespace {

// Points the key store at a new folder through an environment variable, so each test starts with
// an empty store and its removal can be seen.
class KeyRemovalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* saved = std::getenv("QUORIX_REGISTRY");
        // Kept so TearDown can put the variable back; an unset variable comes back as empty.
        saved_ = saved ? saved : "";
        store_ = qx_test::temp_dir() + "/registry";
        setenv("QUORIX_REGISTRY", store_.c_str(), 1);
        // These tests list only keys, so a home that does not exist and empty folders are enough.
        un_places_make("/nowhere/home", "", "", "", &places_);
    }
    void TearDown() override { setenv("QUORIX_REGISTRY", saved_.c_str(), 1); }

    // Creates KEY as needed and sets a string value NAME; the size counts the terminating NUL, and
    // the name "" is the key's default value.
    static void set(int root, const char* key, const char* name, const char* value = "v")
    {
        os_hkey handle = nullptr;
        ASSERT_EQ(os_reg_create_key(root, key, OS_KEY_ALL_ACCESS, &handle), 0);
        ASSERT_EQ(os_reg_set_value(handle, name, OS_REG_SZ, value, std::char_traits<char>::length(value) + 1), 0);
        os_reg_close_key(handle);
    }
    static bool key_there(int root, const char* key)
    {
        os_hkey handle = nullptr;
        if (os_reg_open_key(root, key, OS_KEY_READ, &handle) != 0) return false;
        os_reg_close_key(handle);
        return true;
    }
    // Asks only for the value's size (null type and data), so success means the value exists.
    static bool value_there(int root, const char* key, const char* name)
    {
        os_hkey handle = nullptr;
        if (os_reg_open_key(root, key, OS_KEY_READ, &handle) != 0) return false;
        size_t size = 0;
        bool found = os_reg_query_value(handle, name, nullptr, nullptr, &size) == 0;
        os_reg_close_key(handle);
        return found;
    }
    // The store path vanishes once the last key has gone.
    bool store_there() const
    {
        struct stat st;
        return stat(store_.c_str(), &st) == 0;
    }
    un_report run(const std::string& text)
    {
        un_log log;
        un_log_parse(text.data(), text.size(), &log);
        un_report report;
        un_remove_all(log, places_, un_options{}, &report);
        return report;
    }
    // report.places maps a listed path to its index in report.outcomes; "none" means nothing was
    // recorded for that path.
    static std::string kind_of(const un_report& report, const std::string& what)
    {
        static const char* const names[] = {"removed", "kept", "not removed", "refused"};
        auto found = report.places.find(what);
        return found == report.places.end() ? "none" : names[report.outcomes[found->second].kind];
    }

    std::string saved_, store_;
    un_places places_;
};

TEST_F(KeyRemovalTest, AValueGoesAloneAndATrailingBackslashTakesTheKey)
{
    set(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", "Path");
    set(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", "");
    set(OS_HKEY_CURRENT_USER, "Software\\Other", "Keep");

    // No trailing backslash, so "Path" is a value: only it goes, and the default value keeps the
    // key.
    un_report report = run("key:HKLM\\Software\\Tarnwick\\Quorix\\Path\n");
    EXPECT_EQ(kind_of(report, "HKLM\\Software\\Tarnwick\\Quorix\\Path"), "removed");
    EXPECT_FALSE(value_there(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", "Path"));
    EXPECT_TRUE(value_there(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", ""));

    // The short root name in any case; the keys left empty above it go with it.
    report = run("key:hklm\\Software\\Tarnwick\\Quorix\\\n");
    EXPECT_FALSE(un_report_failed(report));
    EXPECT_FALSE(key_there(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix"));
    EXPECT_FALSE(key_there(OS_HKEY_LOCAL_MACHINE, "Software"));
    // The emptied Tarnwick key is reported under the long root name, ending in a backslash.
    EXPECT_EQ(kind_of(report, "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\"), "removed");
    EXPECT_TRUE(value_there(OS_HKEY_CURRENT_USER, "Software\\Other", "Keep"));
    // The current-user value still exists, so the store stays.
    EXPECT_TRUE(store_there());

    // Once nothing is left, neither is the store.
    report = run("key:HKEY_CURRENT_USER\\Software\\Other\\\n");
    EXPECT_FALSE(un_report_failed(report));
    EXPECT_FALSE(store_there());
}

TEST_F(KeyRemovalTest, RootKeysAndKeysHoldingUnlistedKeysAreRefused)
{
    set(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", "");
    set(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Other", "");
    struct Case {
        const char* entry;
        const char* reason;
    } cases[] = {
        {"HKLM\\", "root key"},
        {"HKEY_LOCAL_MACHINE\\\\", "root key"},
        {"HKLM\\Software", "root key"},
        {"HKLM", "root key"},
        {"HKXX\\Software\\", "root key is unknown"},
        {"", "not a registry path"},
        {"HKLM\\Software\\Tarnwick\\", "keys the log does not list"},
    };
    for (const Case& c : cases) {
        un_report report = run(std::string("key:") + c.entry + "\n");
        // Each refused entry records exactly one outcome and nothing for the keys above it.
        ASSERT_EQ(report.outcomes.size(), 1u) << c.entry;
        EXPECT_EQ(report.outcomes[0].kind, UN_REFUSED) << c.entry;
        EXPECT_NE(report.outcomes[0].why.find(c.reason), std::string::npos) << c.entry << ": " << report.outcomes[0].why;
    }
    EXPECT_TRUE(key_there(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix"));
    EXPECT_TRUE(key_there(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Other"));
}

TEST_F(KeyRemovalTest, AKeyWhoseKeysAreListedLaterWaitsForThem)
{
    set(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix\\Deep", "x");
    set(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick", "Vendor");
    // The parent is listed before its subkeys; it still goes, once they have gone, though it holds
    // a value and, below it, a key with a value.
    un_report report =
        run("key:HKLM\\Software\\Tarnwick\\\nkey:HKLM\\Software\\Tarnwick\\Quorix\\\nkey:HKLM\\Software\\Tarnwick\\Quorix\\Deep\\\n");
    EXPECT_FALSE(un_report_failed(report));
    EXPECT_FALSE(key_there(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick"));
    EXPECT_EQ(kind_of(report, "HKLM\\Software\\Tarnwick\\"), "removed");
    EXPECT_FALSE(store_there());
}

}  // namespace
