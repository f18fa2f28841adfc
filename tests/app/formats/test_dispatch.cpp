// The format dispatch: identification, the format table, loading into new and existing documents,
// frames on demand, saving through a temporary file, saving every frame, associations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/core/appmsg.h"
#include "app/formats/assoc.h"
#include "app/formats/codec.h"
#include "app/formats/identify.h"
#include "app/formats/save.h"
#include "tests/app/formats/dispatch_fixture.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/files/reg_paths.h"

using namespace qx_test;

namespace {

TEST_F(DispatchTest, IdentifiesFilesByTheirFirstBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        // An entry of 0 expects the unknown-file-type error, with its exact number and text.
        int32_t type;  // 0: error 31
    } cases[] = {
        {"TIFF, Intel order", std::string("II*\0\x08\0\0\0", 8), 0xFF0},
        {"TIFF, Motorola order", std::string("MM\0*", 4) + "xxxx", 0},
        {"TIFF, Motorola order as the test reads it", "MM*\0", 0xFF0},
        {"GIF", "GIF89a", 0x695},
        {"BMP", "BM\x36\0\0\0", 0x69C},
        {"PNG", "\x89PNG\r\n\x1a\n", 0xB60},
        {"PNG with any first byte", std::string("\0PNG", 4), 0xB60},
        {"JPEG, JFIF", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01", 12), 0xC85},
        {"JPEG, Exif", std::string("\xFF\xD8\xFF\xE1\x12\x34" "Exif\0\0", 12), 0xC85},
        {"JPEG, JFXX is not JFIF", std::string("\xFF\xD8\xFF\xE0\0\x10JFXX\0\x10", 12), 0},
        {"JPEG, Exif marker with JFIF", std::string("\xFF\xD8\xFF\xE1\0\x10JFIF\0\x01", 12), 0},
        {"JPEG, cut short", std::string("\xFF\xD8\xFF\xE0\0\x10JF", 8), 0},
        {"text", "hello world", 0},
        {"one byte", "B", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/contents";
        ASSERT_TRUE(write_file(path, c.bytes));
        int32_t type = -1;
        tk_err err = type_from_contents(path.c_str(), &type);
        if (c.type) {
            EXPECT_EQ(err, nullptr);
            EXPECT_EQ(type, c.type);
        } else {
            EXPECT_EQ(error_number(err), TK_ERR_UNKNOWN_FILE_TYPE);
            EXPECT_EQ(error_text(err), "Unknown file type.");
        }
    }
    int32_t type = 0;
    // A file that cannot be opened gives some error, and the test does not check which one.
    EXPECT_NE(type_from_contents((dir + "/missing").c_str(), &type), nullptr);
}

TEST_F(DispatchTest, TheTableIsSortedByTypeAndByName)
{
    // The fixture's table holds three formats. Records sort by file type from highest to lowest,
    // while `format_by_name` orders them alphabetically by name.
    ASSERT_EQ(formats_count(), 3);
    EXPECT_EQ(format_at(0)->file_type, 0xFF9);
    EXPECT_EQ(format_at(1)->file_type, 0x69C);
    EXPECT_EQ(format_at(2)->file_type, 0x100);
    EXPECT_STREQ(format_type_name(format_by_name(0)), "BMP");
    EXPECT_STREQ(format_type_name(format_by_name(1)), "DIB");
    EXPECT_STREQ(format_type_name(format_by_name(2)), "Sprite");
    EXPECT_STREQ(format_icon_name(find_format(0xFF9)), "siff9");
    EXPECT_EQ(format_index(find_format(0xFF9)), 0);
    EXPECT_EQ(find_format(0x123), nullptr);

    // A second record of a type goes after the first, and the search finds the first.
    formats_clear();
    FileFormat first{}, second{}, other{};
    first.file_type = second.file_type = 0x100;
    other.file_type = 0xFF9;
    first.short_name_token = second.short_name_token = "{DIB}";
    other.short_name_token = "{SPRITE}";
    // `other` is registered between the two 0x100 records. It still sorts first, and the two equal
    // types keep the order they were registered in.
    ASSERT_EQ(register_format(&first), nullptr);
    ASSERT_EQ(register_format(&other), nullptr);
    ASSERT_EQ(register_format(&second), nullptr);
    EXPECT_EQ(format_at(0), &other);
    EXPECT_EQ(format_at(1), &first);
    EXPECT_EQ(format_at(2), &second);
    EXPECT_EQ(format_index(&second), 2);
    // A lookup by type returns the earlier of two equal records.
    EXPECT_EQ(find_format(0x100), &first);
}

TEST_F(DispatchTest, NamesGiveTheFormatsTypes)
{
    struct Case {
        const char* path;
        int type;
    } cases[] = {
        {"picture,ff9", 0xFF9},    {"dir/picture.SPR", 0xFF9}, {"picture", 0xFFD},     {"picture.xyz", 0xFFD},
        {"a,ff9/picture", 0xFFD},  {"scan.dib", 0x100},        {"old.69c", 0x69C},     {"photo.Bmp", 0x69C},
    };
    // A ",ff9" suffix or a known extension in any case gives the type. A name with neither, or
    // with ",ff9" only on a folder, gets 0xFFD.
    for (const Case& c : cases) EXPECT_EQ(type_from_name(c.path), c.type) << c.path;
    EXPECT_STREQ(first_extension(0x69C), "bmp");
    EXPECT_STREQ(first_extension(0xFF9), "spr");
}

// Files that open nothing say why: what they are, and that Quorix does not read them.
TEST_F(DispatchTest, MissingFoldersAndUnreadableFilesSayWhy)
{
    tk_err err = open_document_file((dir + "/absent.bmp").c_str());
    EXPECT_EQ(error_number(err), FMT_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(error_text(err), "File not found (" + dir + "/absent.bmp).");
    // An existing folder is named by its last part only and refused as a folder.
    std::filesystem::create_directory(dir + "/pictures");
    EXPECT_EQ(error_text(open_document_file((dir + "/pictures").c_str())),
              "Quorix cannot open pictures: it is a folder, not an image file.");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"picture", "Quorix cannot open picture: Quorix does not read files of this type."},
        {"picture.xyz", "Quorix cannot open picture.xyz: Quorix does not read files of this type."},
        {"notes.txt", "Quorix cannot open notes.txt: it is a Text file, and Quorix does not read files of that type."},
        {"colours.pal", "colours.pal is a palette file: to apply it to a picture, drop it on the picture's window or open "
                        "it from there with File > Open."},
    };
    for (const auto& c : cases) {
        std::string path = dir + "/" + c.name;
        // Every file holds the same bytes starting "BM", so each message below comes from the name
        // alone. All of them carry error number 0.
        ASSERT_TRUE(write_file(path, "BM whatever"));
        err = open_document_file(path.c_str());
        EXPECT_EQ(error_text(err), c.text);
        EXPECT_EQ(error_number(err), 0);
    }
    EXPECT_EQ(doc_count(), 0);
}

TEST_F(DispatchTest, SpriteFilesGiveAFramePerSpriteDecodedWhenShown)
{
    QX_REQUIRE_FILE(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    Document* doc = load(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->file_type, 0xFF9);
    ASSERT_EQ(doc->frame_count, 3);
    // Only the first sprite is decoded at load. The others are listed with their size, depth and
    // resolution, and get a state only through `frame_load`.
    EXPECT_NE(doc->frames[0].state, nullptr);
    EXPECT_EQ(doc->frames[1].state, nullptr);
    EXPECT_EQ(doc->frames[2].state, nullptr);
    EXPECT_STREQ(doc->frames[1].name, "riscos");
    EXPECT_EQ(doc->frames[1].width, 256);
    EXPECT_EQ(doc->frames[1].height, 64);
    EXPECT_EQ(doc->frames[1].bits_per_pixel, 8);
    EXPECT_EQ(doc->frames[2].bits_per_pixel, 1);
    EXPECT_EQ(doc->frames[2].mask_bits_per_pixel, 1);
    EXPECT_EQ(doc->frames[2].x_res, 45);  // mode 4: 4 x 4 OS units a pixel
    ASSERT_EQ(frame_load(doc, nullptr, 2), nullptr);
    ASSERT_NE(doc->frames[2].state, nullptr);
    EXPECT_NE(doc->frames[2].state->mask, nullptr);
    // Frame 2's four info lines exist once it is decoded.
    EXPECT_EQ(doc->frames[2].info_line_count, 4);
    EXPECT_STREQ(frame_info_line(&doc->frames[2], 0), "Acorn sprite file - \"circle\"");
    EXPECT_STREQ(frame_info_line(&doc->frames[2], 1), "23 x 11 pixels, 1 bpp");
    EXPECT_STREQ(frame_info_line(&doc->frames[2], 2), "Mode 4. Palette entries 0");
    EXPECT_STREQ(frame_info_line(&doc->frames[2], 3), "Mask Yes. Palette No.");

    // Sprites in modes nobody knows are listed and refuse to decode.
    QX_REQUIRE_FILE(riscos_fixture("wimp-newtools-mode67,ff9"));
    Document* tools = load(riscos_fixture("wimp-newtools-mode67,ff9"));
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->frame_count, 17);
    // Sprite 3 decodes, while sprite 4's unknown mode fails with its index and name in the text.
    // It stays undecoded but keeps its info line.
    EXPECT_EQ(frame_load(tools, nullptr, 3), nullptr);
    tk_err err = frame_load(tools, nullptr, 4);
    EXPECT_EQ(error_text(err), "Image 4 (\"dlresize\") of this file cannot be shown: Unknown sprite mode.");
    EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE);
    EXPECT_EQ(tools->frames[4].state, nullptr);
    EXPECT_STREQ(frame_info_line(&tools->frames[4], 0), "Acorn sprite file - \"dlresize\"");
}

TEST_F(DispatchTest, MultitaskingPutsTheReadOffToTheFinishStep)
{
    QX_REQUIRE_FILE(riscos_fixture("pinboard-lcdtile-mode25-pal2,ff9"));
    std::string path = riscos_fixture("pinboard-lcdtile-mode25-pal2,ff9");
    // In multitasking style `load_new_document` returns at once with an empty, named document. Its
    // frames are read only when `load_new_finish` runs.
    lp_set_style(LP_MULTITASK);
    ASSERT_EQ(load_new_document(path.c_str(), 0xFF9, nullptr, 0), nullptr);
    Document* doc = load_new_result();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->frame_count, 0);
    EXPECT_STREQ(doc->name, path.c_str());
    ASSERT_EQ(load_new_finish(nullptr), nullptr);
    EXPECT_EQ(doc->frame_count, 1);
    // A forced load is read at once whatever the style.
    ASSERT_EQ(load_new_document(path.c_str(), 0xFF9, nullptr, 1), nullptr);
    EXPECT_EQ(load_new_result()->frame_count, 1);
}

TEST_F(DispatchTest, AFailedLoadLeavesNoDocument)
{
    QX_REQUIRE_FILE(riscos_fixture("paint-mode100-unknownmode,ff9"));
    tk_err err = nullptr;
    // The unknown sprite mode surfaces as the load's own error number. A BMP header cut after four
    // bytes also fails, and neither leaves a document behind.
    EXPECT_EQ(load(riscos_fixture("paint-mode100-unknownmode,ff9"), &err), nullptr);
    EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE);
    std::string broken = dir + "/broken.bmp";
    ASSERT_TRUE(write_file(broken, std::string("BM\0\0", 4)));
    EXPECT_EQ(load(broken, &err), nullptr);
    EXPECT_NE(err, nullptr);
    EXPECT_EQ(doc_count(), 0);
}

// A document with one loaded frame made here: a 5 x 3 BMP file.
std::string small_bmp(const std::string& dir)
{
    StateOwner owner;
    EXPECT_EQ(state_create(5, 3, 8, owner.out()), nullptr);
    // The palette is set to all 256 entries. Entry i is i shifted left 8 bits, so each index gives
    // a distinct colour.
    owner.state->image->palette_size = 256;
    owner.state->image->x_res = owner.state->image->y_res = 72;
    for (int i = 0; i < 256; ++i) owner.state->image->palette[i] = static_cast<uint32_t>(i) << 8;
    for (int y = 0; y < 3; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(owner.state->image, y, &row), nullptr);
        // Each pixel is x * 40 + y, so (4, 2) holds 162 and no two pixels share an index.
        for (int x = 0; x < 5; ++x) row[x] = static_cast<uint8_t>(x * 40 + y);
    }
    std::string path = dir + "/small.bmp";
    Stream out(path, "w");
    EXPECT_EQ(bmp_write(out.get(), owner.state->image, nullptr, true), nullptr);
    EXPECT_EQ(out.close(), nullptr);
    return path;
}

TEST_F(DispatchTest, LoadingIntoADocumentReplacesItsFrames)
{
    QX_REQUIRE_FILE(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    Document* doc = load(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    ASSERT_NE(doc, nullptr);
    current_document = doc;
    // Loading into the current document swaps its three sprite frames for the one BMP frame. No
    // second document is made.
    EXPECT_EQ(load_into_document(small_bmp(dir).c_str(), 0x69C, nullptr, 1), nullptr);
    EXPECT_EQ(doc_count(), 1);
    ASSERT_EQ(doc->frame_count, 1);
    EXPECT_STREQ(doc->frames[0].name, "BMP0");
    EXPECT_EQ(doc->frames[0].width, 5);
    EXPECT_EQ(doc->file_type, -1);  // forced: no format is proposed for saving it
    // A forced load of several images decodes them all, since the type is gone afterwards.
    EXPECT_EQ(load_into_document(riscos_fixture("paint-moddemo-mode13-mode4,ff9").c_str(), 0xFF9, nullptr, 1), nullptr);
    ASSERT_EQ(doc->frame_count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(doc->frames[i].state, nullptr);
}

// A writer that writes some bytes and then fails.
tk_err failing_save(const char* path, int32_t)
{
    tk_stream stream;
    TK_TRY(tk_stream_open(path, "w", 1024, &stream));
    // The 11 bytes are written before the writer fails.
    tk_err err = tk_stream_write_all(&stream, "half a file", 11);
    // When the write itself succeeded, `TK_ERR_WRITE` is handed to the close, so the writer still
    // reports failure after leaving bytes behind.
    return tk_stream_close(&stream, err ? err : tk_make_error(TK_ERR_WRITE));
}

std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // The names are sorted so the comparisons do not depend on the order the directory lists them
    // in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DispatchTest, SavingReplacesTheTargetOnlyWhenTheWriterSucceeds)
{
    Document* doc = load(small_bmp(dir));
    ASSERT_NE(doc, nullptr);
    doc->modified = 1;
    std::string target = dir + "/out.bmp";
    ASSERT_TRUE(write_file(target, "old contents"));
    FileFormat failing = *find_format(0x69C);
    failing.save = failing_save;
    // The failing writer's temporary file must not be left in the folder. The old target and the
    // modified flag must stay as they were.
    tk_err err = save_frame(doc, 0, &failing, target.c_str(), 0x69C, true);
    EXPECT_EQ(error_number(err), TK_ERR_WRITE);
    EXPECT_EQ(read_file(target), "old contents");
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"out.bmp", "small.bmp"}));
    EXPECT_EQ(doc->modified, 1);

    // On success the target holds the BMP writer's bytes, and the document takes the target's name
    // and type and is no longer modified.
    ASSERT_EQ(save_frame(doc, 0, find_format(0x69C), target.c_str(), 0x69C, true), nullptr);
    EXPECT_EQ(read_file(target), read_file(dir + "/small.bmp"));
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"out.bmp", "small.bmp"}));
    EXPECT_EQ(doc->modified, 0);
    EXPECT_STREQ(doc->name, target.c_str());
    EXPECT_EQ(doc->file_type, 0x69C);
}

// A save that fails reports its own failure, of the file the user named: not that of the clean-up
// after it, nor the temporary name it was written under (which is the process's own).
TEST_F(DispatchTest, AFailedSaveReportsItsFirstErrorOfTheNamedFile)
{
    Document* doc = load(small_bmp(dir));
    ASSERT_NE(doc, nullptr);
    const std::string target = dir + "/missing/out.bmp";
    // The folder does not exist, so creating the file fails with `ENOENT`, and the text names the
    // target path.
    tk_err err = save_frame(doc, 0, find_format(0x69C), target.c_str(), 0x69C, false);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, ENOENT);
    EXPECT_EQ(error_text(err), "No such file or directory (CreateFile) (2) (" + target + ")");

    // `written_to` is static because the lambda captures nothing, which lets it convert to the
    // plain function pointer that `save` holds.
    static std::string written_to;
    FileFormat recording = *find_format(0x69C);
    recording.save = [](const char* path, int32_t type) {
        written_to = path;
        return find_format(0x69C)->save(path, type);
    };
    ASSERT_EQ(save_frame(doc, 0, &recording, (dir + "/out.bmp").c_str(), 0x69C, false), nullptr);
    // The writer is given the target name plus the process id and ".qxtmp", not the target itself.
    EXPECT_EQ(written_to, dir + "/out.bmp." + std::to_string(getpid()) + ".qxtmp");
}

// Saving one frame over the file the document reads its other frames from: they are read first and
// stay in the document, which stays modified; the file then holds the one frame.
TEST_F(DispatchTest, SavingOneFrameOverItsOwnFileKeepsTheOthers)
{
    QX_REQUIRE_FILE(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    const std::string path = dir + "/three,ff9";
    ASSERT_TRUE(write_file(path, read_file(riscos_fixture("paint-moddemo-mode13-mode4,ff9"))));
    Document* doc = load(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 3);
    EXPECT_EQ(doc->frames[2].state, nullptr);
    // `save_replaces_source` is true only for the very file the document reads its frames from.
    EXPECT_TRUE(save_replaces_source(doc, path.c_str()));
    EXPECT_FALSE(save_replaces_source(doc, (dir + "/other,ff9").c_str()));
    // Saving frame 1 over the source first decodes frames 0 and 2. They are then kept, because the
    // file will hold only the one frame.
    ASSERT_EQ(save_frame(doc, 1, find_format(0xFF9), path.c_str(), 0xFF9, true), nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(doc->frames[i].state, nullptr) << i;
    EXPECT_EQ(doc->frames[2].state->image->width, 23);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(doc->file_type, -1);  // nothing is read from the file again
    Document* saved = load(path);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->frame_count, 1);
    EXPECT_STREQ(saved->frames[0].name, "riscos");
}

TEST_F(DispatchTest, EveryFrameIsSavedIntoADirectory)
{
    QX_REQUIRE_FILE(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    Document* doc = load(riscos_fixture("paint-moddemo-mode13-mode4,ff9"));
    ASSERT_NE(doc, nullptr);
    // The frame name tries to climb out of the output directory. The expected file name
    // "_.._circle.bmp" stays inside it.
    std::strcpy(doc->frames[2].name, "../circle");  // a name must not lead out of the directory
    std::string out = dir + "/frames/deeper";
    // The nested output folder does not exist yet, and `save_frames` creates it.
    ASSERT_EQ(save_frames(doc, find_format(0x69C), out.c_str(), 0x69C), nullptr);
    EXPECT_EQ(files_in(out), (std::vector<std::string>{"_.._circle.bmp", "archimedesa.bmp", "riscos.bmp"}));
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"frames"}));
    // Frames decoded only to be saved are let go again.
    EXPECT_NE(doc->frames[0].state, nullptr);
    EXPECT_EQ(doc->frames[1].state, nullptr);
    Document* back = load(out + "/riscos.bmp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frames[0].width, 256);
}

TEST_F(DispatchTest, AssociationsAreReadFromAndWrittenToTheRegistry)
{
    const FileFormat* sprite = find_format(0xFF9);
    // `assoc_read` returns a bit mask, and nothing is associated at first.
    EXPECT_EQ(assoc_read(sprite), 0);
    ASSERT_EQ(tk_reg_write_path("HKEY_CLASSES_ROOT\\.ff9\\", "Other.ff9"), nullptr);
    // After setting bit 0, the ".spr" key reads "Quorix.ff9".
    ASSERT_EQ(assoc_write(sprite, 1), nullptr);
    EXPECT_EQ(assoc_read(sprite), 1);
    char value[64];
    size_t size = sizeof value;
    ASSERT_TRUE(tk_reg_read_path("HKCR\\.spr\\", value, &size));
    EXPECT_STREQ(value, "Quorix.ff9");
    size = sizeof value;
    ASSERT_TRUE(tk_reg_read_path("HKCR\\.ff9\\", value, &size));
    EXPECT_STREQ(value, "Other.ff9");  // a clear bit writes nothing
    ASSERT_EQ(tk_reg_write_path("HKEY_CLASSES_ROOT\\.ff9\\", "QUORIX.FF9"), nullptr);
    // Once ".ff9" is set to the same value in capitals, the mask reads 3, so the value comparison
    // ignores case.
    EXPECT_EQ(assoc_read(sprite), 3);
    // The choices-loaded handler takes the masks in.
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
    EXPECT_EQ(sprite->associations(1), 3);
    EXPECT_EQ(sprite->associations(0), 0);
}

TEST_F(DispatchTest, TheFormatsSectionsAreInTheConfiguration)
{
    // The text holds lines of a section name, a key and a value, ending in CRLF. The length passed
    // leaves out the string's NUL.
    const char text[] = "Sprite NewFormat 1\r\nSprite Sq8bpp 21\r\nBMP OS/2 1\r\nBMP DefaultYRes 90\r\n";
    cfg_read_text(text, sizeof text - 1);
    EXPECT_EQ(sprite_settings.new_format, 1);
    // `Sq8bpp` sets entry 3 of `square_modes`.
    EXPECT_EQ(sprite_settings.square_modes[3], 21);
    EXPECT_EQ(bmp_settings.os2, 1);
    EXPECT_EQ(bmp_settings.default_y_res, 90);
}

// The configuration we ship chooses square pixels for files that state no resolution and deep
// sprites; the built-in defaults stay as they are.
TEST_F(DispatchTest, TheShippedConfigurationChoosesSquarePixelsAndDeepSprites)
{
    // The built-in defaults are checked before the shipped file is read. Reading the file changes
    // only the live settings, never the defaults.
    EXPECT_EQ(BMP_DEFAULTS.default_y_res, 45);
    EXPECT_EQ(SPRITE_DEFAULTS.deep_sprites, 0);
    const std::string text = read_file(std::string(QX_SOURCE_DIR) + "/resources/data/config.txt");
    ASSERT_FALSE(text.empty());
    cfg_read_text(text.data(), text.size());
    EXPECT_EQ(bmp_settings.default_x_res, 90);
    EXPECT_EQ(bmp_settings.default_y_res, 90);
    EXPECT_EQ(sprite_settings.deep_sprites, 1);
    // Each section's line is searched for literally, CRLF included, so a line with other spacing
    // or line ends would not count.
    for (const char* section : {"BMP", "GIF", "MTV", "PBM", "PCX"})
        EXPECT_NE(text.find(std::string(section) + " DefaultYRes 90\r\n"), std::string::npos) << section;
}

}  // namespace
