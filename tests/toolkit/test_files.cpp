// The wrapped file calls, catalogue information, directory scans and listings, deletion and
// whole-file helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/qx_test.h"
#include "tests/toolkit/with_messages.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/sys_resource.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/dirlist.h"
#include "toolkit/files/dirscan.h"
#include "toolkit/files/files.h"
#include "toolkit/files/sys_file.h"

namespace {

// Returns 0xFF9 only when the path is longer than four characters and ends in ".spr", else 0xFFD;
// "pic.spr" (7 > 4) gives 0xFF9, while ".spr" alone (length 4) and "folder//" give 0xFFD.
int sprite_or_data(const char* path)
{
    size_t length = std::strlen(path);
    return length > 4 && std::strcmp(path + length - 4, ".spr") == 0 ? 0xFF9 : 0xFFD;
}

// Fixture that creates files and directories under the per-test directory dir taken from
// WithMessages.
class Files : public WithMessages {
protected:
    void TearDown() override
    {
        // Clears the name-to-type hook before the base teardown, so a hook set by one test does
        // not decide types in the next one.
        tk_set_type_from_name(nullptr);
        WithMessages::TearDown();
    }
    // Writes data (empty by default) to dir/leaf; a failed write is recorded as a failure, but the
    // path is still returned and the caller goes on with it.
    std::string make(const std::string& leaf, const std::string& data = "")
    {
        std::string path = dir + "/" + leaf;
        EXPECT_TRUE(qx_test::write_file(path, data)) << path;
        return path;
    }
    // Creates dir/leaf with mode 0755; an existing directory makes mkdir fail and so fails the
    // test, since each test expects a fresh one.
    std::string make_dir(const std::string& leaf)
    {
        std::string path = dir + "/" + leaf;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        return path;
    }
};

// Each wrapped call's error text is the system message, the call name in brackets, the number,
// then the path in brackets; the read call has no path part and the seek call shows an empty "()".
TEST_F(Files, WrappedCallsNameTheCallTheCodeAndThePath)
{
    std::string missing = dir + "/missing.png";
    // full gets a file below it, so removing it fails with 39 and creating it again fails with 17.
    std::string full = make_dir("full");
    make("full/x");
    os_file file = OS_NO_FILE;
    os_file_info info;
    os_find search = nullptr;
    os_find_data data;
    bool none = false;
    const void* resource = nullptr;
    size_t size = 0;
    // Each block is checked at once: the next failure reuses it.
    auto expect_text = [](tk_err err, const std::string& text) {
        // An ASSERT inside the lambda only returns from the lambda, so a missing error fails this
        // check and the test still goes on to the next call.
        ASSERT_NE(err, nullptr) << text;
        EXPECT_EQ(err->text, text);
    };
    expect_text(tk_file_open(missing.c_str(), "r", &file),
                "No such file or directory (CreateFile) (2) (" + missing + ")");
    expect_text(tk_sys_delete_file(missing.c_str()), "No such file or directory (DeleteFile) (2) (" + missing + ")");
    expect_text(tk_sys_remove_directory(full.c_str()), "Directory not empty (Remove Directory) (39) (" + full + ")");
    expect_text(tk_sys_create_directory(full.c_str()), "File exists (Create Directory) (17) (" + full + ")");
    expect_text(tk_sys_get_file_attributes(missing.c_str(), &info),
                "No such file or directory (GetFileAttributes) (2) (" + missing + ")");
    expect_text(tk_sys_find_first_file((missing + "/*").c_str(), &search, &data, &none),
                "No such file or directory (FindFirstFile) (2) (" + missing + "/*)");
    expect_text(tk_sys_set_file_pointer(-1, 0, 0, nullptr), "Bad file descriptor (SetFilePointer) (9) ()");
    expect_text(tk_sys_read_file(-1, &size, 1, &size), "Bad file descriptor (ReadFile) (9)");
    // A missing resource reports the number 10001 and its name wrapped in an extra pair of
    // brackets.
    expect_text(tk_sys_find_resource("Nothing", "MESSAGES", &resource, &size),
                "The specified resource could not be found. (FindResource) (10001) ((Nothing))");
    // The first error's code is its number.
    EXPECT_EQ(tk_file_open(missing.c_str(), "r", &file)->number, 2);
    // A failed open leaves the handle at OS_NO_FILE, so nothing needs closing.
    EXPECT_EQ(file, OS_NO_FILE);
}

TEST_F(Files, CatalogueInformation)
{
    // With the hook set, names ending in ".spr" get type 0xFF9 and everything else 0xFFD.
    tk_set_type_from_name(sprite_or_data);
    std::string sprite = make("pic.spr", std::string(1000, 'x'));
    // 15:07:00.57 on 5 March 2007, UTC.
    struct timespec times[2] = {{1173107220, 570000000}, {1173107220, 570000000}};
    // Gives the file a fixed whole second plus 570000000 ns, so the expected stamp can be computed
    // exactly.
    ASSERT_EQ(utimensat(AT_FDCWD, sprite.c_str(), times, 0), 0);
    // Centiseconds: the seconds plus a fixed offset, times 100, plus 57 for the 570000000 ns.
    int64_t stamp = (1173107220 + 11644473600LL) * 100 + 57;

    tk_catinfo info;
    ASSERT_EQ(tk_catinfo_read(sprite.c_str(), &info), nullptr);
    // Kind 1 is a file; the length is the byte count written by make.
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.length, 1000u);
    EXPECT_EQ(info.file_type, 0xFF9);
    // Only the low 40 bits of the stamp reach the record.
    EXPECT_EQ(info.load, 0xFFFFF900u | static_cast<uint32_t>((stamp >> 32) & 0xFF));
    // exec takes the stamp's low 32 bits and the low byte of load takes bits 32 to 39, so
    // tk_catinfo_stamp rebuilds the stamp masked to 40 bits; the rest of load, 0xFFFFF900, holds
    // the type 0xFF9 shifted left by eight.
    EXPECT_EQ(info.exec, static_cast<uint32_t>(stamp));
    EXPECT_EQ(tk_catinfo_stamp(info), stamp & 0xFFFFFFFFFFLL);
    // A plain file with default permissions has only OS_ATTR_NORMAL.
    EXPECT_EQ(info.attributes, unsigned(OS_ATTR_NORMAL));

    std::string folder = make_dir("folder");
    ASSERT_EQ(tk_catinfo_read(folder.c_str(), &info), nullptr);
    EXPECT_EQ(info.kind, 2u);
    // Trailing slashes still name the directory, and the hook gives 0xFFD because "folder//" does
    // not end in ".spr".
    ASSERT_EQ(tk_catinfo_read((folder + "//").c_str(), &info), nullptr);
    EXPECT_EQ(info.kind, 2u);
    EXPECT_EQ(info.file_type, 0xFFD);
    EXPECT_TRUE(info.attributes & OS_ATTR_DIRECTORY);

    // Missing objects are kind 0 without an error, also below a file.
    ASSERT_EQ(tk_catinfo_read((dir + "/none").c_str(), &info), nullptr);
    EXPECT_EQ(info.kind, 0u);
    // A path below a file also reads as missing, not as an error.
    ASSERT_EQ(tk_catinfo_read((sprite + "/below").c_str(), &info), nullptr);
    EXPECT_EQ(info.kind, 0u);

    uint32_t kind = 99;
    struct Kind {
        const char* path;
        uint32_t kind;
    } kinds[] = {{sprite.c_str(), 1}, {folder.c_str(), 2}, {"/no/such/thing", 0}, {nullptr, 0}};
    // The null path must read as kind 0 without an error; kind starts at 99, so the first case
    // must really write it.
    for (const Kind& k : kinds) {
        EXPECT_EQ(tk_object_kind(k.path, &kind), nullptr);
        EXPECT_EQ(kind, k.kind) << (k.path ? k.path : "null");
    }
    // Without the application's hook every name is data.
    tk_set_type_from_name(nullptr);
    // With the hook cleared even "x.spr" gets 0xFFD.
    EXPECT_EQ(tk_type_from_name("x.spr"), 0xFFD);
}

// Calls tk_dir_scan until it reports done and collects each name; tk_dir_scan keeps its
// enumeration between calls, so the loop runs to the end before another scan starts. The names are
// sorted because the system returns them in no fixed order.
std::vector<std::string> scan_all(const std::string& directory, const char* pattern)
{
    std::vector<std::string> names;
    for (;;) {
        tk_dir_entry entry;
        bool done = false;
        tk_err err = tk_dir_scan(directory.c_str(), pattern, &entry, &done);
        EXPECT_EQ(err, nullptr) << (err ? err->text : "");
        // Stops on an error as well as on done; without that, a failing scan would loop forever.
        if (err || done) break;
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Files, DirectoryScans)
{
    make("a.txt");
    make("B.PNG");
    make(".hidden");
    make_dir("sub");
    using Names = std::vector<std::string>;
    // "*" lists dot names and directories too, and "." and ".." are not among the results.
    EXPECT_EQ(scan_all(dir, "*"), (Names{".hidden", "B.PNG", "a.txt", "sub"}));
    // "*.*" also matches names without a dot, such as "sub".
    EXPECT_EQ(scan_all(dir, "*.*"), (Names{".hidden", "B.PNG", "a.txt", "sub"}));
    // Matching ignores case: "*.png" finds "B.PNG", and "?.TXT" finds "a.txt".
    EXPECT_EQ(scan_all(dir, "*.png"), (Names{"B.PNG"}));
    EXPECT_EQ(scan_all(dir, "?.TXT"), (Names{"a.txt"}));
    EXPECT_EQ(scan_all(dir, "*.gif"), Names{});
    // With a null pattern, a path naming a file yields that one file.
    EXPECT_EQ(scan_all(dir + "/a.txt", nullptr), (Names{"a.txt"}));

    tk_dir_entry entry;
    bool done = false;
    tk_err err = tk_dir_scan((dir + "/none").c_str(), "*", &entry, &done);
    ASSERT_NE(err, nullptr);
    // A missing directory fails in FindFirstFile with number 2.
    EXPECT_NE(std::string(err->text).find("(FindFirstFile) (2)"), std::string::npos);

    // A nested enumeration between save and restore leaves the outer one where it was.
    std::string other = make_dir("sub/inner");
    make("sub/inner/x");
    Names outer;
    for (;;) {
        // Each outer step runs a complete inner scan of another directory between tk_dir_scan_save
        // and tk_dir_scan_restore, and the outer list must still come out whole.
        ASSERT_EQ(tk_dir_scan(dir.c_str(), "*", &entry, &done), nullptr);
        if (done) break;
        outer.push_back(entry.name);
        os_find saved;
        tk_dir_scan_save(&saved);
        EXPECT_EQ(scan_all(other, "*"), Names{"x"});
        tk_dir_scan_restore(saved);
    }
    std::sort(outer.begin(), outer.end());
    EXPECT_EQ(outer, (Names{".hidden", "B.PNG", "a.txt", "sub"}));

    // An enumeration left early is ended, and the next call starts again.
    ASSERT_EQ(tk_dir_scan(dir.c_str(), "*", &entry, &done), nullptr);
    // Ends the outer enumeration after one entry; the following scan of other must start fresh and
    // list only "x".
    tk_dir_scan_end();
    EXPECT_EQ(scan_all(other, "*"), Names{"x"});
}

// Lists a and b merged with pattern "*" and reads the result entry by entry into "name " text,
// adding "(B)" where mark says the entry came from b. mark starts at -1, so a call that never sets
// it shows up as "(B)". Freeing must null items.
std::string listing(const char* a, const char* b, unsigned flags)
{
    tk_dir_listing list;
    tk_err err = tk_dir_list(a, b, "*", flags, &list);
    EXPECT_EQ(err, nullptr) << (err ? err->text : "");
    std::string text;
    for (;;) {
        tk_dir_entry entry;
        int mark = -1;
        bool done = false;
        tk_dir_list_next(&list, &entry, &mark, &done);
        if (done) break;
        text += std::string(entry.name) + (mark ? "(B)" : "") + " ";
    }
    tk_dir_list_free(&list);
    EXPECT_EQ(list.items, nullptr);
    return text;
}

TEST_F(Files, MergedListings)
{
    std::string a = make_dir("A");
    std::string b = make_dir("B");
    make("A/a.txt");
    make("A/c.txt", "from A");
    make("A/.hid");
    make_dir("A/Sub");
    make("B/b.txt");
    make("B/C.TXT", "from B, longer");
    make("B/d.txt");
    std::string readonly = make("A/ro.txt");
    chmod(readonly.c_str(), 0444);
    std::string none = dir + "/none";
    tk_dir_listing list;

    // A's c.txt and B's C.TXT match despite case, and only B's entry stays; names are ordered
    // ignoring case.
    EXPECT_EQ(listing(a.c_str(), b.c_str(), 0), ".hid a.txt b.txt(B) C.TXT(B) d.txt(B) ro.txt Sub ");
    // TK_LIST_NO_HIDDEN drops ".hid", and TK_LIST_NO_READONLY drops ro.txt, which was made 0444
    // above.
    EXPECT_EQ(listing(a.c_str(), b.c_str(), TK_LIST_NO_HIDDEN | TK_LIST_NO_READONLY), "a.txt b.txt(B) C.TXT(B) d.txt(B) Sub ");
    EXPECT_EQ(listing(a.c_str(), b.c_str(), TK_LIST_ONLY_DIRECTORIES), "Sub ");
    // With b null only A is listed, so A's own c.txt appears again.
    EXPECT_EQ(listing(a.c_str(), nullptr, TK_LIST_NO_HIDDEN), "a.txt c.txt ro.txt Sub ");
    // A missing directory adds nothing and raises no error; with both missing, the listing is
    // empty.
    EXPECT_EQ(listing(none.c_str(), b.c_str(), 0), "b.txt(B) C.TXT(B) d.txt(B) ");
    EXPECT_EQ(listing(none.c_str(), none.c_str(), 0), "");
    // A name without wildcards that one directory lacks is simply not listed from it.
    ASSERT_EQ(tk_dir_list(a.c_str(), b.c_str(), "a.txt", 0, &list), nullptr);
    // Only A has a.txt, so count is 1.
    EXPECT_EQ(list.count, 1);
    tk_dir_list_free(&list);

    // The replacing entry carries the other directory's information.
    ASSERT_EQ(tk_dir_list(a.c_str(), b.c_str(), "c.*", 0, &list), nullptr);
    ASSERT_EQ(list.count, 1);
    // 14 is the length of "from B, longer", while A's copy is 6 bytes, so the length and from_b
    // both come from B.
    EXPECT_EQ(list.items[0].info.length, 14u);
    EXPECT_EQ(list.items[0].from_b, 1);
    tk_dir_list_free(&list);
}

TEST_F(Files, DeletingTreesNeverFollowsLinksOutOfThem)
{
    std::string outside = make_dir("outside");
    std::string keep = make("outside/keep.txt", "keep me");
    std::string tree = make_dir("tree");
    make_dir("tree/a");
    make_dir("tree/a/b");
    make("tree/a/b/deep.txt", "x");
    // A name with angle brackets, a backslash and quotes must be deleted like any other.
    make("tree/a/odd <HKLM\\x> \"quoted\".txt", "x");
    make("tree/top.txt", "x");
    // Three links: to a directory outside the tree, to a file outside it, and to nothing. Deleting
    // the tree must remove each link itself and leave keep.txt untouched.
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/link-to-outside").c_str()), 0);
    ASSERT_EQ(symlink(keep.c_str(), (tree + "/a/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (tree + "/dangling").c_str()), 0);

    tk_err err = tk_delete_tree(tree.c_str());
    EXPECT_EQ(err, nullptr) << (err ? err->text : "");
    EXPECT_FALSE(qx_test::file_exists(tree));
    EXPECT_EQ(qx_test::read_file(keep), "keep me");

    // A link to a directory named directly is removed as a link.
    std::string link = dir + "/link";
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    // Given a link directly, tk_delete_tree removes only the link; keep.txt must survive.
    EXPECT_EQ(tk_delete_tree(link.c_str()), nullptr);
    EXPECT_FALSE(qx_test::file_exists(link));
    EXPECT_EQ(qx_test::read_file(keep), "keep me");

    // A missing path is no error, and a plain file is deleted on its own.
    EXPECT_EQ(tk_delete_tree((dir + "/none").c_str()), nullptr);
    std::string file = make("single.txt");
    EXPECT_EQ(tk_delete_tree(file.c_str()), nullptr);
    EXPECT_FALSE(qx_test::file_exists(file));
}

TEST_F(Files, DeleteAndEnsure)
{
    std::string file = make("f.txt");
    // tk_delete removes a single file or an empty directory; a missing object is no error.
    EXPECT_EQ(tk_delete(file.c_str()), nullptr);
    EXPECT_FALSE(qx_test::file_exists(file));
    EXPECT_EQ(tk_delete(file.c_str()), nullptr);  // already gone: nothing
    std::string folder = make_dir("d");
    make("d/x");
    tk_err err = tk_delete(folder.c_str());
    ASSERT_NE(err, nullptr);
    // A non-empty directory is not emptied: Remove Directory fails with 39, and the folder stays
    // until x is unlinked.
    EXPECT_NE(std::string(err->text).find("(Remove Directory) (39)"), std::string::npos);
    unlink((folder + "/x").c_str());
    EXPECT_EQ(tk_delete(folder.c_str()), nullptr);
    EXPECT_FALSE(qx_test::file_exists(folder));

    std::string nested = dir + "/n1/n2/n3/";
    // Creates every missing level, n1, n2 and n3; the trailing slash is accepted.
    EXPECT_EQ(tk_dir_ensure(nested.c_str()), nullptr);
    uint32_t kind = 0;
    ASSERT_EQ(tk_object_kind((dir + "/n1/n2/n3").c_str(), &kind), nullptr);
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(tk_dir_ensure(nested.c_str()), nullptr);  // exists: nothing
    std::string occupied = make("occupied");
    // An existing file of that name is neither replaced nor an error, but no directory can be made
    // below it, so the next call fails.
    EXPECT_EQ(tk_dir_ensure(occupied.c_str()), nullptr);  // a file of that name: left alone
    ASSERT_EQ(tk_object_kind(occupied.c_str(), &kind), nullptr);
    EXPECT_EQ(kind, 1u);
    EXPECT_NE(tk_dir_ensure((occupied + "/below").c_str()), nullptr);
}

TEST_F(Files, WholeFiles)
{
    // Seven bytes with a NUL inside, so the length must come from the file, not from strlen.
    std::string path = make("data.bin", std::string("abc\0def", 7));
    char* block = nullptr;
    int64_t length = 0;
    ASSERT_EQ(tk_file_load(path.c_str(), &block, &length), nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::string(block, 7), std::string("abc\0def", 7));
    // The block has one byte past the data, set to NUL, so the contents can be read as a C string.
    EXPECT_EQ(block[7], '\0');
    // Freed through tk_heap_free with the address of the pointer.
    tk_heap_free(&block);

    // Not a file: nothing, and no error.
    ASSERT_EQ(tk_file_load((dir + "/none").c_str(), &block, &length), nullptr);
    EXPECT_EQ(block, nullptr);
    // A directory, like a missing path, gives a null block and no error.
    ASSERT_EQ(tk_file_load(dir.c_str(), &block, &length), nullptr);
    EXPECT_EQ(block, nullptr);
    std::string empty = make("empty");
    // An empty file still gets a non-null block with length 0, which tells it apart from a missing
    // one.
    ASSERT_EQ(tk_file_load(empty.c_str(), &block, &length), nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 0);
    tk_heap_free(&block);

    char buffer[8];
    size_t read = 0;
    // The buffer must hold the whole file; exactly 7 bytes fits.
    EXPECT_EQ(tk_file_load_into(path.c_str(), buffer, 7, &read), nullptr);
    EXPECT_EQ(read, 7u);
    tk_err err = tk_file_load_into(path.c_str(), buffer, 6, &read);
    ASSERT_NE(err, nullptr);
    // One byte short fails with number 27 and the path, and read is set back to 0.
    EXPECT_EQ(err->text, "File too large (ReadFile) (27) (" + path + ")");
    EXPECT_EQ(read, 0u);
}

TEST_F(Files, OpenModesReadWriteAndLength)
{
    std::string path = dir + "/modes.bin";
    os_file file = OS_NO_FILE;
    EXPECT_NE(tk_file_open(path.c_str(), "r", &file), nullptr);
    // "u" creates the file when it is missing.
    ASSERT_EQ(tk_file_open(path.c_str(), "u", &file), nullptr);  // created
    ASSERT_EQ(tk_write_all(file, "0123456789", 10), nullptr);
    ASSERT_EQ(tk_file_close(file), nullptr);

    // Opening with "u" again keeps the ten bytes instead of emptying the file.
    ASSERT_EQ(tk_file_open(path.c_str(), "u", &file), nullptr);  // kept
    char data[16] = {};
    ASSERT_EQ(tk_read_all(file, data, 10), nullptr);
    EXPECT_STREQ(data, "0123456789");
    // A read past the end fails with number 3 and a bare text, without the call or path that the
    // wrapped calls add.
    tk_err err = tk_read_all(file, data, 1);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 3);
    EXPECT_STREQ(err->text, "Error reading data.");
    // Cuts the file to 4 bytes through the open handle.
    ASSERT_EQ(tk_set_length(file, 4), nullptr);
    ASSERT_EQ(tk_file_close(file), nullptr);
    EXPECT_EQ(qx_test::read_file(path), "0123");

    ASSERT_EQ(tk_file_open(path.c_str(), "r", &file), nullptr);
    // Writing through a read-only handle fails in WriteFile with 9.
    err = tk_write_all(file, "x", 1);  // opened for reading only
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("(WriteFile) (9)"), std::string::npos);
    ASSERT_EQ(tk_file_close(file), nullptr);

    // "w" empties an existing file.
    ASSERT_EQ(tk_file_open(path.c_str(), "w", &file), nullptr);  // emptied
    ASSERT_EQ(tk_file_close(file), nullptr);
    EXPECT_EQ(qx_test::read_file(path), "");
    // Opening a directory as a file fails.
    EXPECT_NE(tk_file_open(dir.c_str(), "r", &file), nullptr);  // a directory is not a file
}

}  // namespace
