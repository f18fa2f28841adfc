// Placing a log's paths among the installation's folders: only inside them, never the root or the
// home folder, no ".." and no relative paths, whole components compared with case.
#include <gtest/gtest.h>

#include <string>

#include "uninstall/roots.h"

namespace {

// Fixture that builds one set of places for a user whose uninstaller runs from
// /home/ann/opt/quorix/bin. The cases below expect /home/ann/opt/quorix, the folder above bin, to
// be treated as the installation's prefix.
class RootsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The arguments are, in order, the home folder, the data folder, the config folder and the
        // running program's own path.
        un_places_make("/home/ann", "/home/ann/.local/share", "/home/ann/.config",
                       "/home/ann/opt/quorix/bin/quorix-uninstall", &places_);
    }
    // "" when PATH is placed, else the reason.
    std::string place(const std::string& path, un_entry_kind kind = UN_FILE)
    {
        un_placement placement;
        std::string reason = un_place(places_, path, kind, &placement);
        if (reason.empty()) {
            // A taken path must always report the root it was placed under, so each case also
            // checks that the root and the reason agree.
            EXPECT_NE(placement.root, nullptr);
            return "";
        }
        // A refused path must leave no root behind, even though the reason already says it was
        // refused.
        EXPECT_EQ(placement.root, nullptr);
        return reason;
    }
    un_places places_;
};

// The verdict depends on the entry kind as well as the path. For example, /home/ann/opt/quorix/lib
// is taken as UN_DIR but refused as UN_DIRW with "only this folder". Doubled slashes and "."
// components are accepted, while ".." anywhere is refused. "quorixx", "quorix-other" and "Quorix"
// all fall outside, which shows that names are compared by whole components and with case. A
// 5000-character name under a taken folder is still taken, while one directly under / is reported
// as outside.
TEST_F(RootsTest, PathsInsideTheFoldersOfTheInstallationAreTakenOthersRefused)
{
    struct Case {
        std::string path;
        un_entry_kind kind;
        const char* reason;  // part of the refusal, "" when the path is taken
    } cases[] = {
        {"/home/ann/.local/share/quorix/config.txt", UN_FILE, ""},
        {"/home/ann/.local/share/quorix", UN_DIRW, ""},
        {"/home/ann/.local/share/quorix/", UN_DIRW, ""},
        {"//home/ann/./.local/share/quorix//Palettes/", UN_DIR, ""},
        {"/home/ann/.config/quorix", UN_DIR, ""},
        {"/home/ann/.local/share/applications/quorix.desktop", UN_LINK, ""},
        {"/home/ann/.local/share/mime/image/x-riscos-sprite.xml", UN_FILE, ""},
        {"/home/ann/opt/quorix/bin/quorix", UN_FILE, ""},
        {"/home/ann/opt/quorix/bin/quorix-uninstall", UN_FILE, ""},
        {"/home/ann/opt/quorix/bin", UN_DIR, ""},
        {"/home/ann/opt/quorix/share/quorix/Palettes/grey", UN_FILE, ""},
        {"/home/ann/opt/quorix/share", UN_DIR, ""},
        {"/home/ann/opt/quorix/share/man/man1/qxconvert.1", UN_FILE, ""},
        {"/home/ann/opt/quorix/share/man/man1", UN_DIR, ""},
        {"/home/ann/opt/quorix/share/man", UN_DIR, ""},
        {"/home/ann/opt/quorix", UN_DIR, ""},
        {"/", UN_DIRW, "root folder"},
        {"/home/ann", UN_DIRW, "home folder"},
        {"/home/ann/", UN_DIR, "home folder"},
        {"/home", UN_DIRW, "home folder"},
        {"../../etc/passwd", UN_FILE, "not a full path"},
        {"etc/passwd", UN_FILE, "not a full path"},
        {"", UN_FILE, "not a full path"},
        {"/home/ann/.local/share/quorix/../../../../etc/passwd", UN_FILE, "\"..\""},
        {"/home/ann/.local/share/quorix/..", UN_DIRW, "\"..\""},
        {"/etc/passwd", UN_FILE, "outside"},
        {"/home/ann/.local/share", UN_DIRW, "outside"},
        {"/home/ann/.local/share/quorix-other/x", UN_FILE, "outside"},
        {"/home/ann/.local/share/Quorix/config.txt", UN_FILE, "outside"},
        {"/home/ann/.local/share/quorixx", UN_DIRW, "outside"},
        {"/home/ann/opt/quorix/bin/bash", UN_FILE, "not one of Quorix's programs"},
        {"/home/ann/opt/quorix/bin/quorix.1", UN_FILE, "not one of Quorix's programs"},
        {"/home/ann/opt/quorix/share/man/man1/ls.1", UN_FILE, "not one of Quorix's programs"},
        {"/home/ann/opt/quorix/share/man/man1/quorix", UN_FILE, "not one of Quorix's programs"},
        {"/home/ann/opt/quorix/share/man/man5/quorix.1", UN_FILE, "outside"},
        {"/home/ann/opt/quorix/share/man", UN_DIRW, "only this folder"},
        {"/home/ann/opt/quorix/bin/sub/quorix", UN_FILE, "not one of Quorix's programs"},
        {"/home/ann/opt/quorix/bin/quorix", UN_DIRW, "not one of Quorix's programs"},
        {"/home/ann/opt/quorix/bin", UN_DIRW, "only this folder"},
        {"/home/ann/opt/quorix", UN_DIRW, "only this folder"},
        {"/home/ann/opt/quorix/share", UN_FILE, "only this folder"},
        {"/home/ann/opt/quorix/lib/libx.so", UN_FILE, "outside"},
        {"/home/ann/opt/quorix/lib/quorix/twain/qxsource-sane.so", UN_FILE, ""},
        {"/home/ann/opt/quorix/lib", UN_DIR, ""},
        {"/home/ann/opt/quorix/lib", UN_DIRW, "only this folder"},
        {"/home/ann/opt/quorix/share/doc/x", UN_FILE, "outside"},
        {"/" + std::string(5000, 'a'), UN_FILE, "outside"},
        {"/home/ann/.local/share/quorix/" + std::string(5000, 'a'), UN_FILE, ""},
    };
    for (const Case& c : cases) {
        std::string reason = place(c.path, c.kind);
        // An empty expected fragment calls for an exact empty reason. Any other fragment only has
        // to appear somewhere in the refusal, so the full message may carry more words.
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "") << c.path;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
    }
}

TEST_F(RootsTest, WithoutAHomeOrFromAnotherFolderLessIsTaken)
{
    un_places bare;
    // With an empty home folder and no program path, even a file in the data folder is refused.
    un_places_make("", "/home/ann/.local/share", "/home/ann/.config", "", &bare);
    un_placement placement;
    EXPECT_NE(un_place(bare, "/home/ann/.local/share/quorix/config.txt", UN_FILE, &placement), "");

    // A program run from a build folder has no prefix: nothing beside it is the installation's.
    un_places built;
    un_places_make("/home/ann", "/home/ann/.local/share", "/home/ann/.config", "/home/ann/src/build/quorix-uninstall",
                   &built);
    EXPECT_NE(un_place(built, "/home/ann/src/build/quorix", UN_FILE, &placement), "");
    // The data folder still places its own paths, so only the paths beside the program are lost.
    EXPECT_EQ(un_place(built, "/home/ann/.local/share/quorix/config.txt", UN_FILE, &placement), "");

    // Installed straight into / or the home folder, the prefix itself is still never removed.
    un_places rooted;
    // The program sits in /bin, so the prefix is /.
    un_places_make("/home/ann", "/home/ann/.local/share", "/home/ann/.config", "/bin/quorix-uninstall", &rooted);
    // The prefix itself, /, is refused.
    EXPECT_NE(un_place(rooted, "/", UN_DIR, &placement), "");
    // A program beside the uninstaller in /bin is still taken.
    EXPECT_EQ(un_place(rooted, "/bin/quorix", UN_FILE, &placement), "");
    un_places at_home;
    un_places_make("/home/ann", "/home/ann/.local/share", "/home/ann/.config", "/home/ann/bin/quorix-uninstall", &at_home);
    // Here the prefix is the home folder, and it is refused even as UN_DIR.
    EXPECT_NE(un_place(at_home, "/home/ann", UN_DIR, &placement), "");
}

// un_on_own_path is true for the program itself and for each folder above it up to
// /home/ann/opt/quorix, with a trailing slash allowed. It is false for anything below the program,
// for a name that only shares a prefix string with it, for any case difference and for /.
TEST_F(RootsTest, TheOwnPathIsComparedByWholeComponentsWithCase)
{
    struct Case {
        const char* path;
        bool on_path;
    } cases[] = {
        {"/home/ann/opt/quorix/bin/quorix-uninstall", true},
        {"/home/ann/opt/quorix/bin", true},
        {"/home/ann/opt/quorix/bin/", true},
        {"/home/ann/opt/quorix", true},
        {"/home/ann/opt/quorix/bin/quorix-uninstall/x", false},
        {"/home/ann/opt/quorix/bin/quorix", false},
        {"/home/ann/opt/quorix/b", false},
        {"/home/ann/opt/quorix/BIN", false},
        {"/HOME/ann/opt/quorix/bin/quorix-uninstall", false},
        {"/home/ann/opt/quorix/bin/quorix-uninstall.old", false},
        {"/", false},
    };
    // The path is streamed with each failure so the failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(un_on_own_path(places_, c.path), c.on_path) << c.path;
}

}  // namespace
