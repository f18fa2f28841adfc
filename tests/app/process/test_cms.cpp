// Colour management: the folder scan (damaged files left out), profile descriptions, embedded
// profiles checked and counted, row transforms in every pixel format, and Convert, Assign and
// Embed as undoable edits on real profiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/formats/frames.h"
#include "app/formats/info.h"
#include "app/image/profile_table.h"
#include "app/process/cms.h"
#include "app/process/cms_internal.h"
#include "app/process/command.h"
#include "platform/os_cms.h"
#include "tests/app/process/process_fixture.h"

namespace {

namespace fs = std::filesystem;
using qx_test::make_image;
using qx_test::photo_colour;
using qx_test::pixel_values;

const fs::path system_profiles = "/usr/share/color/icc/ghostscript";

std::vector<uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_word(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A small RGB display profile holding only the text tags given (signature, text): enough for the
// engine to open it and read its names.
std::vector<uint8_t> text_profile(const std::vector<std::pair<std::string, std::string>>& tags)
{
    std::vector<uint8_t> out(132 + 12 * tags.size(), 0);
    std::vector<std::vector<uint8_t>> bodies;
    for (const auto& [signature, text] : tags) {
        std::vector<uint8_t> body(12 + text.size() + 1 + 8 + 3 + 67, 0);
        std::memcpy(body.data(), "desc", 4);
        put_word(body, 8, static_cast<uint32_t>(text.size() + 1));
        std::memcpy(body.data() + 12, text.data(), text.size());
        bodies.push_back(body);
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        while (out.size() % 4) out.push_back(0);
        std::memcpy(out.data() + 132 + 12 * i, tags[i].first.data(), 4);
        put_word(out, 132 + 12 * i + 4, static_cast<uint32_t>(out.size()));
        put_word(out, 132 + 12 * i + 8, static_cast<uint32_t>(bodies[i].size()));
        out.insert(out.end(), bodies[i].begin(), bodies[i].end());
    }
    put_word(out, 0, static_cast<uint32_t>(out.size()));
    put_word(out, 8, 0x02100000);
    std::memcpy(out.data() + 12, "mntrRGB XYZ ", 12);
    std::memcpy(out.data() + 36, "acsp", 4);
    put_word(out, 68, 0x0000F6D6);
    put_word(out, 72, 0x00010000);
    put_word(out, 76, 0x0000D32D);
    put_word(out, 128, static_cast<uint32_t>(tags.size()));
    return out;
}

std::string described(const std::vector<uint8_t>& bytes)
{
    os_cms_profile profile = nullptr;
    EXPECT_TRUE(os_cms_open_memory(bytes.data(), bytes.size(), &profile)) << os_cms_last_error();
    char text[PROFILE_DESCRIPTION_SIZE] = "?";
    if (profile) cms_describe(profile, text, sizeof text);
    os_cms_close(profile);
    return text;
}

TEST(CmsDescription, FollowsTheTagsInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> tags;
        const char* expected;
    };
    const Case cases[] = {
        {"desc alone", {{"desc", "Studio monitor"}}, "Studio monitor"},
        {"copyright desc gives model and maker",
         {{"desc", "Copyright 2001"}, {"dmnd", "Acme"}, {"dmdd", "Panel 9"}},
         "Panel 9 - Acme"},
        {"model starting like the maker stands alone",
         {{"desc", "Copyright 2001"}, {"dmnd", "Acme Inc"}, {"dmdd", "Acme Inc Panel"}},
         "Acme Inc Panel"},
        {"long model stands alone",
         {{"desc", "Copyright"}, {"dmnd", "Acme"}, {"dmdd", "A model name far longer than thirty characters"}},
         "A model name far longer than thirty characters"},
        {"copyright desc without names", {{"desc", "Copyright only"}}, "Copyright only"},
        {"no tags at all", {}, "{no name}"},
    };
    for (const Case& c : cases) EXPECT_EQ(described(text_profile(c.tags)), c.expected) << c.name;
}

class CmsTest : public qx_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        if (!fs::exists(system_profiles / "default_cmyk.icc")) GTEST_SKIP() << "no CMYK profile in " << system_profiles;
        folder = fs::path(std::getenv("QUORIX_TEST_TMP") ? std::getenv("QUORIX_TEST_TMP") : "/tmp") / "cms-test";
        fs::remove_all(folder);
        fs::create_directories(folder / "printers");
        fs::copy_file(system_profiles / "srgb.icc", folder / "srgb.icc");
        fs::copy_file(system_profiles / "a98.icc", folder / "A98.ICM");
        fs::copy_file(system_profiles / "default_cmyk.icc", folder / "printers" / "default_cmyk.icc");
        std::ofstream(folder / "damaged.icc", std::ios::binary) << "not a colour profile at all";
        std::ofstream(folder / "notes.txt") << "not a profile name";
        cms_settings = {};
        ASSERT_EQ(cms_scan({folder.string()}, &skipped), nullptr);
        cms_resolve_choices();
        choices.undo_steps = 4;
        ASSERT_EQ(doc_init(), nullptr);
        ASSERT_EQ(cms_register_command(), nullptr);
    }
    void TearDown() override
    {
        while (Document* gone = doc_first()) doc_destroy(&gone);
        process_clear();
        cms_drop_transform();
        profile_set_files({});
        CoreTest::TearDown();
    }
    int32_t document_with(Image* image)
    {
        EXPECT_EQ(doc_new(&doc), nullptr);
        int32_t index = -1;
        EXPECT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        EXPECT_EQ(state_create_masked(1, 1, 8, 0, &doc->frames[index].state), nullptr);
        image_destroy(&doc->frames[index].state->image);
        doc->frames[index].state->image = image;
        current_document = doc;
        return index;
    }
    tk_err run(const char* step_text, int32_t index)
    {
        ProcessStep step{};
        TK_TRY(process_parse(step_text, &step));
        return process_run(&step, doc, index, nullptr);
    }
    Image* image(int32_t index) { return doc->frames[index].state->image; }

    fs::path folder;
    std::vector<std::string> skipped;
    Document* doc = nullptr;
};

// The damaged file is left out and named; the rest is listed, one subfolder deep, with either
// extension in any case, and found by description or leaf name.
TEST_F(CmsTest, ScanSkipsDamagedProfilesAndListsTheRest)
{
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(fs::path(skipped[0]).filename(), "damaged.icc");
    ASSERT_EQ(profile_file_count(), 3);
    for (int32_t i = 1; i < 3; ++i)
        EXPECT_LE(strcasecmp(profile_entry(i - 1)->description, profile_entry(i)->description), 0);
    const int32_t cmyk = cms_find_profile("default_cmyk.icc");
    ASSERT_GE(cmyk, 0);
    EXPECT_EQ(profile_entry(cmyk)->colour_space, OS_CMS_SPACE_CMYK);
    EXPECT_EQ(cms_find_profile(profile_entry(cmyk)->description), cmyk);
    EXPECT_GE(cms_find_profile("a98.icm"), 0);
    EXPECT_EQ(cms_find_profile("damaged.icc"), -1);
    EXPECT_EQ(cms_choices.cmyk, cmyk);
    EXPECT_EQ(profile_entry(cms_choices.rgb)->colour_space, OS_CMS_SPACE_RGB);
}

// A profile inside a file is checked before it is kept: damaged or oversized ones leave the
// reference alone; a good one is shared by copies until the last image goes.
TEST_F(CmsTest, EmbeddedProfilesAreCheckedAndCounted)
{
    const std::vector<uint8_t> good = file_bytes(system_profiles / "srgb.icc");
    std::vector<uint8_t> damaged = good;
    damaged.resize(200);
    Image* first = make_image(4, 4, 24, photo_colour);
    EXPECT_NE(add_embedded_profile(&first->profile, damaged.data(), damaged.size()), nullptr);
    EXPECT_NE(add_embedded_profile(&first->profile, good.data(), CMS_EMBEDDED_MAX + 1), nullptr);
    EXPECT_EQ(first->profile.index, -1);
    const int32_t before = profile_entries_in_use();
    ASSERT_EQ(add_embedded_profile(&first->profile, good.data(), good.size()), nullptr);
    EXPECT_GE(first->profile.index, profile_file_count());
    EXPECT_STRNE(profile_entry(first->profile.index)->description, "");
    Image* second = nullptr;
    ASSERT_EQ(image_copy(first, &second), nullptr);
    const int32_t index = first->profile.index;
    image_destroy(&first);
    ASSERT_NE(profile_entry(index), nullptr);
    const void* bytes = nullptr;
    size_t length = 0;
    ASSERT_TRUE(embedded_profile_data(second, &bytes, &length));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length), good);
    image_destroy(&second);
    EXPECT_EQ(profile_entry(index), nullptr);
    EXPECT_EQ(profile_entries_in_use(), before);
}

// One colour through each pixel format gives the same result (5-5-5 to its own precision), and
// nothing moves unless the destination is active.
TEST_F(CmsTest, TransformRowAgreesAcrossFormats)
{
    const ColourProfileRef source = {cms_find_profile("srgb.icc"), 0, 0, 0, -1};
    ColourProfileRef target = {cms_find_profile("a98.icm"), CMS_PERCEPTUAL, 1, 0, -1};
    const uint8_t rgb_in[3] = {200, 40, 90};
    uint8_t rgb[3];
    ASSERT_EQ(transform_row(rgb, rgb_in, 1, &source, CMS_PIXEL_RGB, &target, CMS_PIXEL_RGB), nullptr);
    EXPECT_NE(std::memcmp(rgb, rgb_in, 3), 0);
    uint32_t word = 200 | 40 << 8 | 90 << 16 | 0xAB000000u;
    ASSERT_EQ(transform_row(&word, &word, 1, &source, CMS_PIXEL_WORD, &target, CMS_PIXEL_WORD), nullptr);
    EXPECT_EQ(word & 0xFFFFFF, rgb[0] | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16);
    uint32_t entry = (200u | 40u << 8 | 90u << 16) << 8;
    ASSERT_EQ(transform_row(&entry, &entry, 1, &source, CMS_PIXEL_PALETTE, &target, CMS_PIXEL_PALETTE), nullptr);
    EXPECT_EQ(entry >> 8, word & 0xFFFFFF);
    uint16_t pixel = 25 | 5 << 5 | 11 << 10;
    ASSERT_EQ(transform_row(&pixel, &pixel, 1, &source, CMS_PIXEL_555, &target, CMS_PIXEL_555), nullptr);
    EXPECT_NEAR(pixel & 31, rgb[0] >> 3, 1);
    EXPECT_NEAR(pixel >> 10 & 31, rgb[2] >> 3, 1);
    // A whole row of colours: 24-bit rows fed to the engine as they are give the bytes a 32-bit
    // working row gives.
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> words;
    for (uint32_t colour = 0; colour < 1u << 24; colour += 4099) {
        bytes.insert(bytes.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
        words.push_back(colour);
    }
    const int32_t count = static_cast<int32_t>(words.size());
    ASSERT_EQ(transform_row(bytes.data(), bytes.data(), count, &source, CMS_PIXEL_RGB, &target, CMS_PIXEL_RGB), nullptr);
    ASSERT_EQ(transform_row(words.data(), words.data(), count, &source, CMS_PIXEL_WORD, &target, CMS_PIXEL_WORD), nullptr);
    for (int32_t x = 0; x < count; ++x)
        ASSERT_EQ(words[x] & 0xFFFFFF, bytes[3 * x] | uint32_t{bytes[3 * x + 1]} << 8 | uint32_t{bytes[3 * x + 2]} << 16) << x;
    target.active = 0;
    uint8_t untouched[3] = {1, 2, 3};
    ASSERT_EQ(transform_row(untouched, untouched, 1, &source, CMS_PIXEL_RGB, &target, CMS_PIXEL_RGB), nullptr);
    EXPECT_EQ(untouched[2], 3);
}

// sRGB to CMYK widens a 24-bit picture to a 32-bit CMYK one and back to RGB comes close to the
// original; Undo gives the exact pixels back; Assign moves no pixel.
TEST_F(CmsTest, ConvertToCmykAndBackThenUndo)
{
    // Colours well inside what inks can print, so that the round trip must come close.
    const auto muted = [](int32_t x, int32_t y) {
        const uint32_t colour = photo_colour(x, y);
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) out |= (64 + ((colour >> shift & 0xFF) >> 1)) << shift;
        return out;
    };
    const int32_t index = document_with(make_image(64, 48, 24, muted));
    const std::vector<uint32_t> original = pixel_values(image(index));
    ASSERT_EQ(run("profile:assign=srgb.icc", index), nullptr);
    EXPECT_EQ(pixel_values(image(index)), original);
    EXPECT_EQ(image(index)->profile.index, cms_find_profile("srgb.icc"));

    ASSERT_EQ(run("profile:convert=default_cmyk.icc,intent=relative", index), nullptr);
    EXPECT_EQ(image(index)->bits_per_pixel, 32);
    EXPECT_EQ(image(index)->colour_space, IMAGE_CMYK);
    EXPECT_EQ(image(index)->profile.intent, CMS_RELATIVE);
    ASSERT_EQ(run("profile:convert=srgb.icc", index), nullptr);
    EXPECT_EQ(image(index)->colour_space, IMAGE_RGB);
    EXPECT_EQ(image(index)->bits_per_pixel, 32);
    const std::vector<uint32_t> back = pixel_values(image(index));
    int worst = 0;
    int64_t total = 0;
    for (size_t i = 0; i < back.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int delta = std::abs(int(back[i] >> shift & 0xFF) - int(original[i] >> shift & 0xFF));
            worst = std::max(worst, delta);
            total += delta;
        }
    // Even muted blues lie outside the inks' gamut: the engine's own round trip (transicc) takes
    // 64, 64, 191 to 78, 82, 160. A swapped channel or a wrong layout is far worse on average.
    EXPECT_LE(worst, 36);
    EXPECT_LE(total / int64_t(back.size() * 3), 4);

    undo_undo();
    undo_undo();
    EXPECT_EQ(image(index)->bits_per_pixel, 24);
    EXPECT_EQ(pixel_values(image(index)), original);
    EXPECT_EQ(image(index)->profile.index, cms_find_profile("srgb.icc"));
}

// What the command refuses, each without touching the frame.
TEST_F(CmsTest, CommandErrors)
{
    const int32_t index = document_with(make_image(8, 8, 24, photo_colour));
    const std::vector<uint32_t> original = pixel_values(image(index));
    struct Case {
        const char* step;
    };
    const Case cases[] = {
        {"profile:assign=default_cmyk.icc"},   // a CMYK profile for RGB pixels
        {"profile:convert=no-such-profile"},   // unknown
        {"profile:convert=srgb.icc,assign=srgb.icc"},  // two at once
        {"profile"},                           // none at all
    };
    for (const Case& c : cases) EXPECT_NE(run(c.step, index), nullptr) << c.step;
    EXPECT_EQ(pixel_values(image(index)), original);
    EXPECT_EQ(doc->frames[index].state->previous, nullptr);
}

// Embed keeps the image's profile file inside the image, as one undoable step.
TEST_F(CmsTest, EmbedCopiesTheProfileFile)
{
    const int32_t index = document_with(make_image(8, 8, 24, photo_colour));
    ASSERT_EQ(run("profile:assign=a98.icm", index), nullptr);
    ASSERT_EQ(run("profile:embed=1", index), nullptr);
    const void* bytes = nullptr;
    size_t length = 0;
    ASSERT_TRUE(embedded_profile_data(image(index), &bytes, &length));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length),
              file_bytes(folder / "A98.ICM"));
    undo_undo();
    EXPECT_FALSE(embedded_profile_data(image(index), &bytes, &length));
}

// With no CMYK profile installed a CMYK picture still shows (by the plain ink sum), and its
// information says so; with one, nothing is added.
TEST_F(CmsTest, CmykWithoutProfileSaysSoInTheInformation)
{
    for (const bool profiles : {true, false}) {
        if (!profiles) {
            ASSERT_EQ(profile_set_files({}), nullptr);
        }
        cms_resolve_choices();
        Document* made = nullptr;
        ASSERT_EQ(doc_new(&made), nullptr);
        int32_t index = -1;
        ASSERT_EQ(doc_add_frame(made, &index, 0), nullptr);
        FrameState* state = nullptr;
        ASSERT_EQ(state_create(4, 4, 32, &state), nullptr);
        state->image->colour_space = IMAGE_CMYK;
        InfoText info{};
        info_add(&info, "JPEG file");
        ASSERT_EQ(fmt_frame_set_state(made, index, state, info), nullptr);
        std::string text;
        for (int32_t line = 0; const char* got = frame_info_line(&made->frames[index], line); ++line) text += got;
        EXPECT_EQ(text.find("plain conversion") != std::string::npos, !profiles) << text;
        doc_destroy(&made);
    }
}

}  // namespace
