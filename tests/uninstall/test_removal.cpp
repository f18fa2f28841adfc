// Carrying out install logs on real folders: what is listed goes, what the user added is kept or
// removed as asked, read-only files and links are left alone and reported, paths of any length
// are reached, and what lies on the program's own path goes last.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/qx_test.h"
#include "uninstall/removal.h"

namespace fs = std::filesystem;

namespace {

class RemovalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A home with data under .local/share, a config folder and a bin folder, all in a fresh
        // temporary folder, so nothing real is touched.
        base_ = qx_test::temp_dir();
        home_ = base_ + "/home";
        data_ = home_ + "/.local/share/quorix";
        bin_ = base_ + "/prefix/bin";
        fs::create_directories(data_);
        fs::create_directories(home_ + "/.config");
        fs::create_directories(bin_);
        own_ = bin_ + "/quorix-uninstall";
        // The program's own file exists, so entries on its path have something to remove.
        put(own_);
        un_places_make(home_, home_ + "/.local/share", home_ + "/.config", own_, &places_);
    }
    void TearDown() override
    {
        // Read-only files and folders made by a test must not stop the next run's clean-up.
        std::error_code ec;
        // Links are skipped because permissions follows them and would change their targets; the
        // error code keeps a missing tree from throwing.
        for (auto it = fs::recursive_directory_iterator(base_, ec); it != fs::recursive_directory_iterator(); ++it)
            if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    static void put(const std::string& path, const std::string& text = "x")
    {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(qx_test::write_file(path, text)) << path;
    }
    static bool there(const std::string& path)
    {
        struct stat st;
        // lstat, so a link counts as there by itself, whatever its target.
        return lstat(path.c_str(), &st) == 0;
    }
    un_report run(const std::string& text, bool remove_added = false)
    {
        un_log log;
        un_log_parse(text.data(), text.size(), &log);
        un_options options;
        options.remove_added = remove_added;
        un_report report;
        un_remove_all(log, places_, options, &report);
        return report;
    }
    // The outcome recorded for WHAT, as "kind: reason".
    static std::string outcome(const un_report& report, const std::string& what)
    {
        static const char* const names[] = {"removed", "kept", "not removed", "refused"};
        auto found = report.places.find(what);
        if (found == report.places.end()) return "none";
        const un_outcome& each = report.outcomes[found->second];
        // For example "kept: it is not empty", or just "removed" when no reason is given.
        return std::string(names[each.kind]) + (each.why.empty() ? "" : ": " + each.why);
    }

    std::string base_, home_, data_, bin_, own_;
    un_places places_;
};

// The log an install of two data files in a subfolder writes.
std::string data_log(const std::string& data)
{
    // Three files, the Palettes folder, and a "dirw:" entry for the data folder itself.
    return "file:" + data + "/config.txt\nfile:" + data + "/Palettes/grey\nfile:" + data + "/install.log\n" +
           "dir:" + data + "/Palettes\ndirw:" + data + "\n";
}

TEST_F(RemovalTest, FilesTheUserAddedAreKeptUnlessTheyAskAndEverythingListedGoes)
{
    // The keeping branch removes the data folder at its end, so the second pass starts fresh.
    for (bool remove_added : {false, true}) {
        SCOPED_TRACE(remove_added ? "removing added files" : "keeping added files");
        put(data_ + "/config.txt");
        put(data_ + "/Palettes/grey");
        put(data_ + "/install.log");
        // These two files and the empty folder below are not in the log, so they count as added by
        // the user.
        put(data_ + "/Palettes/mine.pal");
        put(data_ + "/notes/today.txt");
        fs::create_directories(data_ + "/empty");
        un_report report = run(data_log(data_), remove_added);
        // Keeping added files is not a failure.
        EXPECT_FALSE(un_report_failed(report));
        EXPECT_FALSE(there(data_ + "/config.txt"));
        EXPECT_FALSE(there(data_ + "/Palettes/grey"));
        EXPECT_EQ(outcome(report, data_ + "/config.txt"), "removed");
        if (remove_added) {
            // With removal of added files asked for, the whole data folder goes, added files
            // included.
            EXPECT_FALSE(there(data_));
            EXPECT_EQ(outcome(report, data_ + "/Palettes/mine.pal"), "removed: you added it");
            EXPECT_EQ(outcome(report, data_ + "/notes/today.txt"), "removed: you added it");
            EXPECT_EQ(outcome(report, data_ + "/Palettes"), "removed");
            EXPECT_EQ(outcome(report, data_), "removed");
        } else {
            EXPECT_TRUE(there(data_ + "/Palettes/mine.pal"));
            EXPECT_TRUE(there(data_ + "/notes/today.txt"));
            // Even an empty folder the log does not list is kept.
            EXPECT_TRUE(there(data_ + "/empty"));
            EXPECT_EQ(outcome(report, data_ + "/Palettes/mine.pal"), "kept: you added it");
            EXPECT_EQ(outcome(report, data_ + "/notes/today.txt"), "kept: you added it");
            EXPECT_EQ(outcome(report, data_ + "/empty"), "kept: you added it");
            // Palettes is kept only because mine.pal still lies in it.
            EXPECT_EQ(outcome(report, data_ + "/Palettes"), "kept: it is not empty");
            EXPECT_EQ(outcome(report, data_), "kept: it is not empty");
            fs::remove_all(data_);
        }
    }
}

TEST_F(RemovalTest, ReadOnlyFilesAreNotRemovedAndTheRunFails)
{
    put(data_ + "/config.txt");
    put(data_ + "/Palettes/grey");
    put(data_ + "/install.log");
    put(data_ + "/Palettes/mine.pal");
    // Read-only by mode bits; the files stay although their folder is writable.
    chmod((data_ + "/config.txt").c_str(), 0444);
    chmod((data_ + "/Palettes/mine.pal").c_str(), 0444);
    un_report report = run(data_log(data_), true);
    // Two read-only files, listed or added, each count as not removed and make the run fail.
    EXPECT_TRUE(un_report_failed(report));
    EXPECT_TRUE(there(data_ + "/config.txt"));
    EXPECT_TRUE(there(data_ + "/Palettes/mine.pal"));
    // The writable listed file still goes; one failure does not stop the rest.
    EXPECT_FALSE(there(data_ + "/Palettes/grey"));
    EXPECT_EQ(outcome(report, data_ + "/config.txt"), "not removed: it is read-only");
    EXPECT_EQ(outcome(report, data_ + "/Palettes/mine.pal"), "not removed: it is read-only");
    EXPECT_EQ(outcome(report, data_), "kept: it is not empty");
    EXPECT_EQ(un_report_count(report, UN_NOT_REMOVED), 2u);
}

TEST_F(RemovalTest, SymbolicLinksAreNeverFollowed)
{
    const std::string outside = base_ + "/outside";
    put(outside + "/secret");
    put(outside + "/mime/packages/other.xml");
    // A link inside the data folder leading to a folder outside it.
    fs::create_directory_symlink(outside, data_ + "/escape");
    put(data_ + "/config.txt");
    // Entries on the link itself, through it as a file, through it as a tree, and one ordinary
    // file.
    const std::string text = "dirw:" + data_ + "/escape\n" + "dir:" + data_ + "/escape\n" + "file:" + data_ +
                             "/escape/secret\n" + "dirw:" + data_ + "/escape/mime\n" + "file:" + data_ + "/config.txt\n";
    un_report report = run(text);
    EXPECT_EQ(outcome(report, data_ + "/escape"), "refused: it is a symbolic link");
    EXPECT_EQ(outcome(report, data_ + "/escape/secret"), "refused: it is reached through a symbolic link");
    EXPECT_EQ(outcome(report, data_ + "/escape/mime"), "refused: it is reached through a symbolic link");
    EXPECT_EQ(outcome(report, data_ + "/config.txt"), "removed");
    // Refusals make the run fail even though config.txt went.
    EXPECT_TRUE(un_report_failed(report));
    EXPECT_TRUE(there(outside + "/secret"));
    EXPECT_TRUE(there(outside + "/mime/packages/other.xml"));

    // Met inside a tree, a link the user added is kept, or removed itself when they ask.
    report = run("dirw:" + data_ + "\n");
    EXPECT_EQ(outcome(report, data_ + "/escape"), "kept: you added it");
    report = run("dirw:" + data_ + "\n", true);
    EXPECT_EQ(outcome(report, data_ + "/escape"), "removed: you added it");
    // The link is removed and not followed: the data folder goes and the files outside stay.
    EXPECT_FALSE(there(data_));
    EXPECT_TRUE(there(outside + "/secret"));

    // A folder of the installation that is itself a link leads nowhere either.
    fs::create_directory_symlink(outside, home_ + "/.local/share/mime");
    // Both entries go through, or are, the link at share/mime.
    report = run("file:" + home_ + "/.local/share/mime/packages/other.xml\ndirw:" + home_ + "/.local/share/mime\n");
    EXPECT_EQ(outcome(report, home_ + "/.local/share/mime/packages/other.xml"),
              "refused: it is reached through a symbolic link");
    EXPECT_EQ(outcome(report, home_ + "/.local/share/mime"), "refused: it is a symbolic link");
    EXPECT_TRUE(there(outside + "/mime/packages/other.xml"));
}

TEST_F(RemovalTest, PathsOfAnyLengthAreReached)
{
    // Thirty folders of 200 characters: far beyond what one path may hold in a system call.
    std::string path = data_;
    // Each folder is made and opened relative to the one before, so no single call is given the
    // full path.
    int dir = open(data_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    std::vector<std::string> folders;
    for (int i = 0; i < 30; ++i) {
        // Each name is 201 or 202 characters long, so thirty of them pass 6000 with the data path
        // in front.
        std::string name = std::to_string(i) + std::string(200, 'd');
        ASSERT_EQ(mkdirat(dir, name.c_str(), 0755), 0);
        int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
        // The previous folder is closed only after the next is open, keeping one descriptor at a
        // time.
        close(dir);
        dir = next;
        path += "/" + name;
        folders.push_back(path);
    }
    int file = openat(dir, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    close(dir);
    ASSERT_GT(path.size(), 6000u);

    std::string text = "file:" + path + "/deep.txt\n";
    // The folders are listed innermost first, after the file.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) text += "dir:" + *it + "\n";
    un_report report = run(text);
    EXPECT_FALSE(un_report_failed(report));
    EXPECT_EQ(outcome(report, path + "/deep.txt"), "removed");
    // The outermost folder's removal proves every folder inside went too.
    EXPECT_EQ(outcome(report, folders.front()), "removed");
    EXPECT_FALSE(there(folders.front()));

    // A tree as deep is emptied by a "dirw:" entry too.
    put(data_ + "/a");
    std::string deep = data_;
    for (int i = 0; i < 30; ++i) deep += "/" + std::string(200, 'e');
    std::error_code ec;
    // Only the first 3000 characters are made in one call, so the last name may be cut short; the
    // error code keeps a failure from throwing.
    fs::create_directories(deep.substr(0, 3000), ec);
    // With added files removed, a.txt and the deep tree go with the data folder.
    report = run("dirw:" + data_ + "\n", true);
    EXPECT_FALSE(un_report_failed(report));
    EXPECT_FALSE(there(data_));
}

TEST_F(RemovalTest, WhatLiesOnTheOwnPathGoesLast)
{
    put(bin_ + "/quorix");
    put(data_ + "/config.txt");
    // The own file and its folder are listed first, yet both go after the other entries, keeping
    // their listed order between themselves.
    un_report report = run("file:" + own_ + "\ndir:" + bin_ + "\nfile:" + bin_ + "/quorix\nfile:" + data_ + "/config.txt\n");
    EXPECT_FALSE(un_report_failed(report));
    std::vector<std::string> order;
    for (const un_outcome& each : report.outcomes) order.push_back(each.what);
    EXPECT_EQ(order, (std::vector<std::string>{bin_ + "/quorix", data_ + "/config.txt", own_, bin_}));
    EXPECT_FALSE(there(bin_));
}

TEST_F(RemovalTest, EntriesOutsideTheInstallationAreRefusedAndTouchNothing)
{
    put(home_ + "/precious.txt");
    put(base_ + "/etc/passwd");
    fs::create_directory_symlink(base_ + "/etc", data_ + "/etc");
    // Ten entries: home twice, a relative path, a path climbing out with "..", a tree and a file
    // through a link, a file outside, a 5000-character path, an empty path and the share folder
    // itself.
    const std::string text = "dirw:" + home_ + "\n" + "dir:" + home_ + "\n" + "file:../../etc/passwd\n" + "file:" +
                             data_ + "/../../../../etc/passwd\n" + "dirw:" + data_ + "/etc\n" + "file:" + base_ +
                             "/etc/passwd\n" + "file:" + data_ + "/etc/passwd\n" + "dirw:/" + std::string(5000, 'x') +
                             "\n" + "file:\n" + "dirw:" + home_ + "/.local/share\n";
    un_report report = run(text);
    EXPECT_TRUE(un_report_failed(report));
    EXPECT_EQ(un_report_count(report, UN_REMOVED), 0u);
    // Every outcome is a refusal; nothing is removed or kept.
    EXPECT_EQ(un_report_count(report, UN_REFUSED), report.outcomes.size());
    EXPECT_EQ(report.outcomes.size(), 9u);  // the home folder is refused once for both entries
    EXPECT_TRUE(there(home_ + "/precious.txt"));
    EXPECT_TRUE(there(base_ + "/etc/passwd"));
    // The link itself stays, although a "dirw:" entry names it.
    EXPECT_TRUE(there(data_ + "/etc"));
}

TEST_F(RemovalTest, EntriesThatAskForTheWrongKindAreNotCarriedOut)
{
    put(data_ + "/file");
    fs::create_directories(data_ + "/folder/inside");
    // A file given as "dir:", a folder given as "file:" and as "dir:", and a file that does not
    // exist.
    un_report report = run("dir:" + data_ + "/file\nfile:" + data_ + "/folder\ndir:" + data_ + "/folder\nfile:" + data_ +
                           "/missing\n");
    EXPECT_EQ(outcome(report, data_ + "/file"), "not removed: it is not a folder");
    // One outcome is kept per path; here it is the "file:" entry's, and the folder stays with its
    // contents.
    EXPECT_EQ(outcome(report, data_ + "/folder"), "not removed: it is a folder");
    // A listed file that is already gone records no outcome at all.
    EXPECT_EQ(outcome(report, data_ + "/missing"), "none");
    EXPECT_TRUE(there(data_ + "/file"));
    EXPECT_TRUE(there(data_ + "/folder/inside"));
}

}  // namespace
