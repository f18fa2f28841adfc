// File > From scanner or camera: the acquisition service's answers, the format of the file it
// wrote, the load that replaces the document only when it succeeds, and the temporary file that
// always goes; then the real dialog over SANE's test backend.
#include <sys/stat.h>

#include "app/acquire/wia.h"
#include "app/formats/format.h"
#include "app/formats/png_codec.h"
#include "app/views/view_menu.h"
#include "platform/os_wia.h"
#include "tests/app/acquire/sane_fixture.h"

namespace qx_test {
namespace {

// A 24-bit BMP of WIDTH x HEIGHT whose pixel (x, y) is (x * 40, y * 60, 200).
std::string small_bmp(int width, int height)
{
    // Each row of 3-byte pixels is padded up to a multiple of 4 bytes: width 5 gives 15, so 16;
    // width 40 gives 120 exactly. The 54 is the 14-byte file header plus the 40-byte info header
    // written at offset 14.
    int stride = (width * 3 + 3) & ~3;
    int size = 54 + stride * height;
    std::string bytes(static_cast<size_t>(size), '\0');
    auto put32 = [&](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(at + i)] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    // One plane and 24 bits per pixel; every other header field stays zero from the string's zero
    // fill.
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The height is stored as a positive value, so rows run bottom-up and picture row y
            // lands at stored row height - 1 - y; within a pixel the bytes go blue, green, red.
            size_t at = 54 + static_cast<size_t>((height - 1 - y) * stride + x * 3);
            bytes[at] = static_cast<char>(200);
            bytes[at + 1] = static_cast<char>(y * 60);
            bytes[at + 2] = static_cast<char>(x * 40);
        }
    return bytes;
}

// These three identifiers differ only in their first field; other_format matches none of them, so
// a file named with it has to be recognised from its bytes.
const os_guid bmp_format = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const os_guid png_format = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const os_guid tiff_format = {0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const os_guid other_format = {0x12345678, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// What the stand-in dialog does: its result, the bytes it writes and the format it names.
struct Answer {
    int32_t result = OS_WIA_OK;
    std::string bytes;
    os_guid format{};
};
// The hook and the tests share these two; SetUp resets both before each test.
Answer answer;
std::string written_path;

// Records the path it was given, writes the bytes only when some are set (so an empty answer
// leaves no file), and fills in the format only on success.
int32_t answer_dialog(os_hwnd, const char* path, os_guid* format)
{
    written_path = path;
    if (!answer.bytes.empty()) write_file(path, answer.bytes);
    if (answer.result == OS_WIA_OK) *format = answer.format;
    return answer.result;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

class WiaTest : public AcquireTest {
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        // The previous hook is kept so that TearDown can put it back.
        previous_ = os_set_wia_dialog_hook(answer_dialog);
        answer = Answer{};
        written_path.clear();
        doc_ = document_with(picture(6, 5, 8, 90, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }), "Old");
        tk_strncpy_quiet(doc_->name, "Old", sizeof doc_->name);
        view_ = open_view(doc_);
        // expect_unchanged compares this pointer, so any replacement of the frame's state counts
        // as a change, even one with equal pixels.
        before_ = doc_->frames[0].state;
    }
    void TearDown() override
    {
        os_set_wia_dialog_hook(previous_);
        AcquireTest::TearDown();
    }

    // The document as it was before the command.
    void expect_unchanged()
    {
        ASSERT_EQ(doc_->frame_count, 1);
        EXPECT_EQ(doc_->frames[0].state, before_);
        EXPECT_STREQ(doc_->name, "Old");
        EXPECT_EQ(doc_->modified, 0);
    }

    os_wia_dialog_hook previous_ = nullptr;
    Document* doc_ = nullptr;
    View* view_ = nullptr;
    FrameState* before_ = nullptr;
};

TEST_F(WiaTest, CancellingSaysNothingAndChangesNothing)
{
    answer.result = OS_WIA_CANCELLED;
    // A cancel gives no error and raises no message box.
    EXPECT_EQ(view_command(view_, VIEW_CMD_WIA), nullptr);
    expect_unchanged();
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WiaTest, TheServiceFailuresHaveTheirTexts)
{
    struct Case {
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {OS_WIA_NO_DEVICE, "No WIA devices available."},
        {OS_WIA_NOT_IMPLEMENTED, "No user interface available."},
        {OS_WIA_FAILED, "Error calling GetImageDialogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        answer.result = c.result;
        tk_err err = wia_acquire();
        ASSERT_NE(err, nullptr);
        // Each failure is a text-only error with number 0.
        EXPECT_EQ(err->number, 0);
        EXPECT_STREQ(err->text, c.text);
        expect_unchanged();
        // The hook wrote nothing, and nothing is left at the path it was handed.
        EXPECT_FALSE(exists(written_path));
    }
}

TEST_F(WiaTest, TheFileIsLoadedByItsFormatOrElseByItsBytes)
{
    // First the BMP format identifier, then one that names no known format, with the same BMP
    // bytes each time.
    for (const os_guid& format : {bmp_format, other_format}) {
        answer.format = format;
        answer.bytes = small_bmp(5, 3);
        ASSERT_EQ(wia_acquire(), nullptr);
        ASSERT_EQ(doc_->frame_count, 1);
        Image* image = doc_->frames[0].state->image;
        EXPECT_EQ(image->width, 5);
        EXPECT_EQ(image->height, 3);
        EXPECT_EQ(doc_->file_type, -1);  // no format to save back to
        // The temporary file is removed after a successful load as well.
        EXPECT_FALSE(exists(written_path));
        EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text);
        // Each successful round replaces the state, so the next round's baseline moves with it.
        before_ = doc_->frames[0].state;
    }
}

TEST_F(WiaTest, AnUnrecognisableFileIsAnUnknownTypeAndChangesNothing)
{
    answer.format = other_format;
    // These bytes begin like no image format, so the load is refused before the document is
    // touched.
    answer.bytes = "nothing an image begins with";
    tk_err err = wia_acquire();
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->text, "Unknown file type.");
    expect_unchanged();
    EXPECT_FALSE(exists(written_path));
}

TEST_F(WiaTest, AFileThatCannotBeReadInFullLeavesTheDocumentAsItWas)
{
    answer.format = bmp_format;
    // The header claims 54 + 120 × 30 = 3654 bytes, but only 300 arrive: two rows of 120 bytes
    // plus 6.
    answer.bytes = small_bmp(40, 30).substr(0, 300);
    EXPECT_EQ(wia_acquire(), nullptr);  // the load reports its own error
    ASSERT_EQ(boxes().size(), 1u);
    expect_unchanged();
    EXPECT_FALSE(exists(written_path));
}

// The real dialog over SANE's test backend, worked from the window system's loop while it runs.
class WiaDialog : public SaneTest {
protected:
    // ready is polled on each tick, and act runs once, on the first tick at which ready is true.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // A function-local static, so the static callback run_steps and the test body share one list.
    static std::vector<Step>& steps()
    {
        static std::vector<Step> list;
        return list;
    }
    // Runs every 50 ms from the window system's loop while the modal dialog is up; once the list
    // has drained, the next call resets the count and stops rescheduling. The limit of 600 ticks
    // is about 30 seconds, after which the test fails and Cancel is clicked so the dialog returns.
    static void run_steps(void*)
    {
        static int ticks;
        if (steps().empty()) {
            ticks = 0;
            return;
        }
        if (++ticks > 600) {
            ADD_FAILURE() << "the dialog did not get there: " << control_text("qx-acquire.status");
            steps().clear();
            os_automation_click("qx-acquire.cancel");
            return;
        }
        if (steps().front().ready()) {
            steps().front().act();
            steps().erase(steps().begin());
        }
        os_automation_later(50, run_steps, nullptr);
    }
    // The steps that scan with OPTIONS, saving as FORMAT.
    static void plan_scan(const std::vector<std::pair<std::string, std::string>>& options, const char* format)
    {
        // Each step waits for the Scan button to be enabled, so every option is set only while the
        // dialog is idle.
        auto ready = [] { return os_automation_enabled("qx-acquire.scan"); };
        for (const auto& option : options) {
            std::string name = "qx-acquire.opt." + option.first, value = option.second;
            steps().push_back({ready, [name, value] { EXPECT_TRUE(os_automation_set(name.c_str(), value.c_str())) << name; }});
        }
        std::string chosen = format;
        steps().push_back({ready, [chosen] { EXPECT_TRUE(os_automation_set("qx-acquire.format", chosen.c_str())); }});
        steps().push_back({ready, [] { EXPECT_TRUE(os_automation_click("qx-acquire.scan")); }});
        // The first tick is scheduled before the dialog is opened, so it fires from inside the
        // dialog's own loop.
        os_automation_later(50, run_steps, nullptr);
    }
    // The picture in PATH as ImageMagick reads it.
    Pnm read_with_imagemagick(const std::string& path)
    {
        // -depth 8 brings 1-bit and 16-bit files to 8 bits per sample so they can be compared
        // pixel by pixel.
        std::string out = temp_dir() + "/decoded.ppm";
        std::string command = "convert '" + path + "' -depth 8 ppm:'" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return parse_pnm(read_file(out));
    }
};

// A scan through the dialog: the options set in order, the same for scanimage, the file format
// chosen and the resolution the file must give.
struct DialogCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> options;
    std::string arguments;
    const char* format;
    double dpi;
};

// Lets gtest print the case's name in failure messages instead of its bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

std::vector<DialogCase> dialog_cases()
{
    const std::string area = " --test-picture 'Color pattern' -x 10 -y 8";
    // Appends resolution, picture and bottom-right corner after the case's own options, so mode
    // and depth are always set first.
    auto with = [](std::vector<std::pair<std::string, std::string>> first, const char* resolution) {
        for (const auto& option : std::vector<std::pair<std::string, std::string>>{
                 {"resolution", resolution}, {"test-picture", "Color pattern"}, {"br-x", "10"}, {"br-y", "8"}})
            first.push_back(option);
        return first;
    };
    std::vector<DialogCase> cases = {
        {"Colour100dpiPng", with({{"mode", "Color"}}, "100"), "--mode Color --resolution 100" + area, "PNG", 100},
        {"Colour100dpiTiff", with({{"mode", "Color"}}, "100"), "--mode Color --resolution 100" + area, "TIFF", 100},
        {"Lineart300dpiTiff", with({{"mode", "Gray"}, {"depth", "1"}}, "300"),
         "--mode Gray --depth 1 --resolution 300" + area, "TIFF", 300},
        {"Lineart50dpiPng", with({{"mode", "Gray"}, {"depth", "1"}}, "50"), "--mode Gray --depth 1 --resolution 50" + area,
         "PNG", 50},
        {"Gray16bit100dpiPng", with({{"mode", "Gray"}, {"depth", "16"}}, "100"),
         "--mode Gray --depth 16 --resolution 100" + area, "PNG", 100},
        {"Colour16bit300dpiTiff", with({{"mode", "Color"}, {"depth", "16"}}, "300"),
         "--mode Color --depth 16 --resolution 300" + area, "TIFF", 300},
        // The hand scanner has no area to set: it goes last.
        {"HandScannerPng", with({{"mode", "Gray"}}, "50"), "--mode Gray --hand-scanner=yes --resolution 50" + area, "PNG",
         50},
        {"ThreePassBGRTiff", with({{"mode", "Color"}, {"three-pass", "1"}, {"three-pass-order", "BGR"}}, "50"),
         "--mode Color --three-pass=yes --three-pass-order BGR --resolution 50" + area, "TIFF", 50},
        {"PaddedBitLinesPng", with({{"mode", "Gray"}, {"depth", "1"}, {"ppl-loss", "5"}}, "50"),
         "--mode Gray --depth 1 --ppl-loss 5 --resolution 50" + area, "PNG", 50},
    };
    // Index 6 is HandScannerPng; its hand-scanner option is added after the area options that
    // with() appended, and the index must follow that case if the list is reordered.
    cases[6].options.push_back({"hand-scanner", "1"});
    return cases;
}

class WiaDialogCases : public WiaDialog, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(WiaDialogCases, TheFileHoldsTheScannersPixelsAndResolution)
{
    if (!have_tool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const DialogCase& c = GetParam();
    // The expected picture comes from the same settings given as command-line arguments.
    Pnm expected = reference(c.arguments);
    ASSERT_TRUE(expected.ok());
    os_wia_manager* manager = os_wia_create();
    ASSERT_NE(manager, nullptr);
    plan_scan(c.options, c.format);
    std::string path = temp_dir() + "/F01";
    os_guid written{};
    // Opens the dialog modally; the planned steps set the options and press Scan from inside it.
    ASSERT_EQ(os_wia_get_image_dialog(manager, nullptr, 0, 3, 0, path.c_str(), &written), OS_WIA_OK);
    os_wia_release(manager);
    // The format identifier the dialog reports must map to the type number expected for PNG or
    // TIFF.
    EXPECT_EQ(wia_file_type(written), std::string(c.format) == "PNG" ? 0xB60 : 0xFF0);
    Pnm got = read_with_imagemagick(path);
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    int wrong = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) wrong += got.colour(x, y) != expected.colour(x, y);
    EXPECT_EQ(wrong, 0);
    // The file's horizontal resolution, in pixels per inch, goes to a side file; the 0.5 tolerance
    // allows for resolutions stored in other units.
    std::string units = "identify -units PixelsPerInch -format '%x' '" + path + "' > '" + path + ".res'";
    ASSERT_EQ(std::system(units.c_str()), 0);
    EXPECT_NEAR(std::atof(read_file(path + ".res").c_str()), c.dpi, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Scans, WiaDialogCases, ::testing::ValuesIn(dialog_cases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST_F(WiaDialog, FileAcquireWiaFillsTheDocumentThroughThePngReader)
{
    // Registers the PNG reader and rebuilds the format tables only when that format is not yet
    // known.
    if (!find_format(0xB60)) {
        ASSERT_EQ(png_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
    }
    Pnm expected = reference("--mode Gray --resolution 50 --test-picture 'Color pattern' -x 10 -y 8");
    View* view = empty_view();
    plan_scan({{"mode", "Gray"}, {"resolution", "50"}, {"test-picture", "Color pattern"}, {"br-x", "10"}, {"br-y", "8"}}, "PNG");
    // Runs the whole menu command: dialog, file, load into the empty view's document.
    ASSERT_EQ(view_command(view, VIEW_CMD_WIA), nullptr);
    ASSERT_EQ(view->document->frame_count, 1);
    Image* image = view->document->frames[0].state->image;
    EXPECT_EQ(image->width, expected.width);
    EXPECT_EQ(image->x_res, 50);
}

}  // namespace
}  // namespace qx_test
