// The registry store: its text form, damaged files, and the file-backed registry calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/os_error.h"
#include "platform/os_registry.h"
#include "platform/os_registry_store.h"
#include "tests/support/qx_test.h"

namespace {

std::string string_value(os_reg_key_node* key, const char* name)
{
    os_reg_value* value = key ? os_reg_store_value(key, name) : nullptr;
    if (!value || value->data.empty()) return "<none>";
    return std::string(value->data.data(), value->data.size() - 1);
}

TEST(RegistryStore, RoundTripKeepsEveryKindOfValueAndRootsApart)
{
    os_reg_store store;
    // Creating a key also creates its parents. The same path under two roots gives two separate
    // nodes.
    os_reg_key_node* lm = os_reg_store_create(&store, OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix");
    os_reg_key_node* cu = os_reg_store_create(&store, OS_HKEY_CURRENT_USER, "Software\\Tarnwick\\Quorix");
    // Quotes, backslashes, control characters, DEL and non-ASCII bytes all have to survive the
    // text form. The terminator is appended separately.
    std::string tricky = "quote\" back\\ nl\n cr\r tab\t bell\x07 del\x7f utf8 \xc3\xa9";
    tricky.push_back('\0');
    // The value with an empty name is the key's default. The file test shows it written as @.
    lm->values.push_back({"", OS_REG_SZ, std::string("/data/quorix") + '\0'});
    lm->values.push_back({"Tricky", OS_REG_SZ, tricky});
    // Raw bytes, a zero among them, must come back byte for byte.
    lm->values.push_back({"Count", OS_REG_DWORD, std::string("\x0a\x00\x00\x80", 4)});
    lm->values.push_back({"Blob", OS_REG_BINARY, std::string("\x00\xff\x10", 3)});
    lm->values.push_back({"Empty", OS_REG_BINARY, ""});
    lm->values.push_back({"Expand", OS_REG_EXPAND_SZ, std::string("%HOME%") + '\0'});
    lm->values.push_back({"Multi", OS_REG_MULTI_SZ, std::string("a\0b\0\0", 5)});
    // Data of string type without a terminator must stay exactly as it is.
    lm->values.push_back({"Unterminated", OS_REG_SZ, "abc"});
    cu->values.push_back({"", OS_REG_SZ, std::string("user") + '\0'});
    // A key name with bracket, percent and control characters tests the escaping of section names.
    os_reg_store_create(&store, OS_HKEY_CLASSES_ROOT, "odd%key]with[brackets\x01");

    std::string text = os_reg_store_format(store);
    os_reg_store back;
    os_reg_store_parse(&back, text.data(), text.size());
    // Formatting, parsing and formatting again gives the same text.
    EXPECT_EQ(os_reg_store_format(back), text);

    // Key paths and value names are looked up ignoring case.
    os_reg_key_node* key = os_reg_store_find(&back, OS_HKEY_LOCAL_MACHINE, "software\\TARNWICK\\quorix");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(string_value(key, ""), "/data/quorix");
    EXPECT_EQ(os_reg_store_value(key, "tricky")->data, tricky);
    EXPECT_EQ(os_reg_store_value(key, "COUNT")->data, std::string("\x0a\x00\x00\x80", 4));
    EXPECT_EQ(os_reg_store_value(key, "Blob")->data, std::string("\x00\xff\x10", 3));
    EXPECT_EQ(os_reg_store_value(key, "Empty")->data, "");
    EXPECT_EQ(os_reg_store_value(key, "Expand")->type, OS_REG_EXPAND_SZ);
    EXPECT_EQ(os_reg_store_value(key, "Multi")->data, std::string("a\0b\0\0", 5));
    EXPECT_EQ(os_reg_store_value(key, "Unterminated")->data, "abc");
    EXPECT_EQ(string_value(os_reg_store_find(&back, OS_HKEY_CURRENT_USER, "Software\\Tarnwick\\Quorix"), ""), "user");
    EXPECT_EQ(os_reg_store_find(&back, OS_HKEY_USERS, "Software\\Tarnwick\\Quorix"), nullptr);
    EXPECT_NE(os_reg_store_find(&back, OS_HKEY_CLASSES_ROOT, "odd%key]with[brackets\x01"), nullptr);
    // Parents exist as keys of their own.
    EXPECT_NE(os_reg_store_find(&back, OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick"), nullptr);
    // Software has a subkey below it. The leaf key Quorix has none.
    EXPECT_TRUE(os_reg_store_has_subkeys(back, OS_HKEY_LOCAL_MACHINE, "Software"));
    EXPECT_FALSE(os_reg_store_has_subkeys(back, OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix"));
}

TEST(RegistryStore, RootNamesLongAndShortIgnoringCase)
{
    struct Case {
        const char* name;
        int root;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE", OS_HKEY_LOCAL_MACHINE}, {"hklm", OS_HKEY_LOCAL_MACHINE},
        {"HKCR", OS_HKEY_CLASSES_ROOT},                {"hkey_current_user", OS_HKEY_CURRENT_USER},
        {"HKU", OS_HKEY_USERS},                        {"HKCC", OS_HKEY_CURRENT_CONFIG},
        {"HKLMX", -1},                                 {"HKEY_LOCAL", -1},
        {"", -1},
    };
    // Long and short root names both work, in any case. Near misses and the empty name give -1.
    for (const Case& c : cases) EXPECT_EQ(os_reg_root_from_name(c.name), c.root) << c.name;
}

// A damaged file is read as far as it makes sense: good lines survive, bad ones are skipped.
TEST(RegistryStore, DamagedTextIsReadAsFarAsItMakesSense)
{
    struct Case {
        const char* what;
        std::string text;
        const char* expected_default;  // of HKLM\A, "<none>" when absent
        const char* expected_other;    // value "V" of HKLM\A
    } cases[] = {
        {"good", "[HKLM\\A]\n@=\"x\"\n\"V\"=\"y\"\n", "x", "y"},
        {"CR LF line ends", "[HKEY_LOCAL_MACHINE\\A]\r\n@=\"x\"\r\n\"V\"=\"y\"\r\n", "x", "y"},
        {"truncated last line", "[HKLM\\A]\n@=\"x\"\n\"V\"=\"y", "x", "<none>"},
        {"truncated escape", "[HKLM\\A]\n@=\"x\\", "<none>", "<none>"},
        {"garbage lines", "garbage\n[HKLM\\A]\nnot a value\n@=\"x\"\n=\"\"\n\"V\"=dword:\n", "x", "<none>"},
        {"binary bytes",
         std::string("[HKLM\\A]\n@=\"x\"\n\"V\"=\"a\x01") + '\0' + "b\"\n\xff\xfe" + std::string(2, '\0') + "\n", "x",
         "<none>"},
        {"trailing junk after value", "[HKLM\\A]\n@=\"x\" junk\n\"V\"=\"y\"\n", "<none>", "y"},
        {"unknown root drops its values", "[HKXX\\A]\n@=\"x\"\n[HKLM\\A]\n\"V\"=\"y\"\n", "<none>", "y"},
        {"value before any key", "@=\"x\"\n[HKLM\\A]\n\"V\"=\"y\"\n", "<none>", "y"},
        {"bad hex", "[HKLM\\A]\n@=\"x\"\n\"V\"=hex:0g\n", "x", "<none>"},
        {"later line wins", "[HKLM\\A]\n@=\"x\"\n@=\"z\"\n\"V\"=\"y\"\n", "z", "y"},
        {"unclosed section", "[HKLM\\A\n@=\"x\"\n", "<none>", "<none>"},
        {"empty", "", "<none>", "<none>"},
    };
    // Each case is parsed into a fresh store, and only HKLM\A is checked.
    for (const Case& c : cases) {
        os_reg_store store;
        os_reg_store_parse(&store, c.text.data(), c.text.size());
        os_reg_key_node* key = os_reg_store_find(&store, OS_HKEY_LOCAL_MACHINE, "A");
        EXPECT_EQ(string_value(key, ""), c.expected_default) << c.what;
        EXPECT_EQ(string_value(key, "V"), c.expected_other) << c.what;
    }
}

TEST(RegistryStore, RandomBytesNeverCrash)
{
    std::mt19937 random(99);
    // The seed uses escapes, a dword and hex of a typed kind, so the edits damage several kinds of
    // lines.
    const std::string seed = "[HKLM\\Software\\A]\n@=\"x\\x41\"\n\"N\"=dword:12\n\"B\"=hex(7):61,00\n";
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        // From 1 to 6 edits per round. Each inserts a random byte, deletes a byte or cuts the text
        // at a point. Seed 99 makes the 3000 rounds the same on every run.
        int edits = 1 + random() % 6;
        for (int i = 0; i < edits; ++i) {
            size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
            case 0: text.insert(at, 1, static_cast<char>(random())); break;
            // at can be equal to the size, so the erase is skipped there.
            case 1: if (at < text.size()) text.erase(at, 1); break;
            default: text.resize(at); break;
            }
        }
        os_reg_store store;
        os_reg_store_parse(&store, text.data(), text.size());
        std::string again = os_reg_store_format(store);
        os_reg_store back;
        os_reg_store_parse(&back, again.data(), again.size());
        // Whatever parsing keeps from damaged text must format into text that reads back
        // unchanged.
        ASSERT_EQ(os_reg_store_format(back), again) << "round " << round;
    }
}

// Each test gets a new temporary folder. QUORIX_REGISTRY points the registry calls at a file in a
// sub folder that does not yet exist.
class RegistryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qx_test::temp_dir();
        file = dir + "/sub/registry";
        setenv("QUORIX_REGISTRY", file.c_str(), 1);
    }
    std::string dir, file;
};

TEST_F(RegistryFile, ValuesPersistAndAreWrittenThroughATemporaryFile)
{
    os_hkey key = nullptr;
    // Nothing has been written yet, so opening fails with ENOENT. Creating the key succeeds.
    ASSERT_EQ(os_reg_open_key(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", OS_KEY_READ, &key), ENOENT);
    ASSERT_EQ(os_reg_create_key(OS_HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Quorix", OS_KEY_ALL_ACCESS, &key), 0);
    const char data[] = "/home/x/data";
    // sizeof includes the terminator, which the string value keeps.
    ASSERT_EQ(os_reg_set_value(key, "", OS_REG_SZ, data, sizeof data), 0);
    ASSERT_EQ(os_reg_close_key(key), 0);

    std::string text = qx_test::read_file(file);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix]\n@=\"/home/x/data\"\n"), std::string::npos)
        << text;
    EXPECT_FALSE(qx_test::file_exists(file + ".new-" + std::to_string(getpid())));

    // Another program changes the file: the next read sees it.
    qx_test::write_file(file, "[HKLM\\Software\\Tarnwick\\Quorix]\n@=\"/elsewhere\"\n");
    // A changed path case and a null value name still find the default value.
    ASSERT_EQ(os_reg_open_key(OS_HKEY_LOCAL_MACHINE, "software\\tarnwick\\QUORIX", OS_KEY_READ, &key), 0);
    char out[64];
    size_t size = sizeof out;
    uint32_t type = 0;
    ASSERT_EQ(os_reg_query_value(key, nullptr, &type, out, &size), 0);
    EXPECT_STREQ(out, "/elsewhere");
    // The size is 11: the 10 characters of "/elsewhere" plus the terminator.
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(type, OS_REG_SZ);
    // Too small a buffer reports the size needed.
    size = 4;
    // Fails with ERANGE and sets size to the 11 bytes needed.
    EXPECT_EQ(os_reg_query_value(key, "", &type, out, &size), ERANGE);
    EXPECT_EQ(size, 11u);
    // A key opened for reading cannot write.
    EXPECT_EQ(os_reg_set_value(key, "x", OS_REG_SZ, "a", 2), EACCES);
    os_reg_close_key(key);
}

TEST_F(RegistryFile, EnumerationAndDeletion)
{
    os_hkey key = nullptr;
    ASSERT_EQ(os_reg_create_key(OS_HKEY_CURRENT_USER, "A\\B", OS_KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(os_reg_set_value(key, "one", OS_REG_SZ, "1", 2), 0);
    ASSERT_EQ(os_reg_set_value(key, "two", OS_REG_DWORD, "\2\0\0\0", 4), 0);
    ASSERT_EQ(os_reg_set_value(key, "ONE", OS_REG_SZ, "uno", 4), 0);  // same value, new data, same place
    char name[16];
    char data[16];
    size_t size = sizeof data;
    uint32_t type;
    // Values are listed in the order they were added. "one" is at index 0 with its replaced data.
    ASSERT_EQ(os_reg_enum_value(key, 0, name, sizeof name, &type, data, &size), 0);
    EXPECT_STREQ(name, "one");
    EXPECT_STREQ(data, "uno");
    size = sizeof data;
    ASSERT_EQ(os_reg_enum_value(key, 1, name, sizeof name, &type, data, &size), 0);
    EXPECT_STREQ(name, "two");
    EXPECT_EQ(type, OS_REG_DWORD);
    // Index 2 is past the two values.
    EXPECT_EQ(os_reg_enum_value(key, 2, name, sizeof name, &type, data, &size), OS_ERROR_NO_MORE_ITEMS);
    // Deleting ignores case. A second deletion of the same value gives ENOENT.
    EXPECT_EQ(os_reg_delete_value(key, "One"), 0);
    EXPECT_EQ(os_reg_delete_value(key, "one"), ENOENT);
    os_reg_close_key(key);

    os_hkey parent = nullptr;
    ASSERT_EQ(os_reg_open_key(OS_HKEY_CURRENT_USER, "A", OS_KEY_READ, &parent), 0);
    ASSERT_EQ(os_reg_enum_key(parent, 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(os_reg_enum_key(parent, 1, name, sizeof name), OS_ERROR_NO_MORE_ITEMS);
    os_reg_close_key(parent);

    // A still has subkey B, so it cannot be deleted yet.
    EXPECT_EQ(os_reg_delete_key(OS_HKEY_CURRENT_USER, "A"), ENOTEMPTY);
    EXPECT_EQ(os_reg_delete_key(OS_HKEY_LOCAL_MACHINE, "A\\B"), ENOENT);  // roots are apart
    EXPECT_EQ(os_reg_delete_key(OS_HKEY_CURRENT_USER, "a\\b"), 0);
    EXPECT_EQ(os_reg_delete_key(OS_HKEY_CURRENT_USER, "A"), 0);
    EXPECT_EQ(os_reg_open_key(OS_HKEY_CURRENT_USER, "A", OS_KEY_READ, &parent), ENOENT);
    // 99 is not a root, so EINVAL.
    EXPECT_EQ(os_reg_open_key(99, "A", OS_KEY_READ, &parent), EINVAL);
}

TEST_F(RegistryFile, AFailedWriteLeavesTheStoreAsItWas)
{
    os_hkey key = nullptr;
    ASSERT_EQ(os_reg_create_key(OS_HKEY_LOCAL_MACHINE, "K", OS_KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(os_reg_set_value(key, "v", OS_REG_SZ, "old", 4), 0);
    std::string before = qx_test::read_file(file);
    // A folder where the temporary file would go makes the write fail, whoever runs the test.
    std::string blocker = file + ".new-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    // The write fails with EISDIR. The file stays as it was, and the query shows the value in the
    // store is still "old".
    EXPECT_EQ(os_reg_set_value(key, "v", OS_REG_SZ, "new", 4), EISDIR);
    rmdir(blocker.c_str());
    EXPECT_EQ(qx_test::read_file(file), before);
    char out[8];
    size_t size = sizeof out;
    // The type pointer may be null when only the data is wanted.
    ASSERT_EQ(os_reg_query_value(key, "v", nullptr, out, &size), 0);
    EXPECT_STREQ(out, "old");
    os_reg_close_key(key);
}

}  // namespace
