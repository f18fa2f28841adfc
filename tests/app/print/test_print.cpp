// Printing: the page-size menu, the print image's size and mode, pages printed to PDF files and
// read back through Ghostscript (placement, size and pixels), Print Setup's paper reaching Print,
// cancelling, and the print margins drawn over a view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>

#include "app/core/choices.h"
#include "app/core/config.h"
#include "toolkit/events/broadcast.h"
#include "app/print/page_menu.h"
#include "app/print/page_size.h"
#include "app/print/print.h"
#include "app/views/view_menu.h"
#include "app/views/view_page.h"
#include "platform/os_print.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "tests/support/x_shots.h"
#include "toolkit/dialogs/printing.h"

namespace qx_test {
namespace {

// A page rendered from a PDF file by Ghostscript, 0x00RRGGBB per pixel.
struct Render {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool have_ghostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

// Renders PATH's page at DPI through Ghostscript's ppm device.
Render render(const std::string& path, int32_t dpi)
{
    Render out;
    const std::string ppm = path + ".ppm";
    const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                                " -sOutputFile='" + ppm + "' '" + path + "'";
    if (std::system(command.c_str()) != 0) return out;
    std::ifstream in(ppm, std::ios::binary);
    // P6, then width, height and the largest value, with comment lines anywhere between.
    std::string word;
    int32_t numbers[4] = {};
    for (int32_t got = 0; got < 4 && in >> word;) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        numbers[got] = std::atoi(word.c_str());
        ++got;
    }
    in.get();
    out.width = numbers[1];
    out.height = numbers[2];
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (uint32_t& pixel : out.pixels) {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        pixel = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }
    std::remove(ppm.c_str());
    return out;
}

// The page size a PDF file declares, in points.
bool media_box(const std::string& path, double* out_width, double* out_height)
{
    const std::string text = read_file(path);
    std::smatch match;
    static const std::regex box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    if (!std::regex_search(text, match, box)) return false;
    *out_width = std::stod(match[1]);
    *out_height = std::stod(match[2]);
    return true;
}

// The bounding box of the pixels that are not white.
os_rect inked(const Render& page)
{
    os_rect box{page.width, page.height, 0, 0};
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (page.at(x, y) != 0xFFFFFF) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// A colour no neighbour shares, never white.
uint32_t pattern(int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7) & 0xFF) | ((y * 5) & 0xFF) << 8 | 0x400000; }

class PrintTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_EQ(print_init(), nullptr);
        // A PDF file printer of our own, whatever the machine has installed.
        os_printer printer = os_printer_create();
        ASSERT_NE(printer, nullptr);
        tk_print_set_printer(printer);
        os_printer_set_file(printer, (temp_dir() + "/unused.pdf").c_str());
        previous_hook_ = os_set_print_dialog_hook(answer);
        answers().clear();
        kinds_seen().clear();
    }

    void TearDown() override
    {
        os_set_print_dialog_hook(previous_hook_);
        tk_print_quit();
        ViewTest::TearDown();
    }

    // The print dialogs answer in turn: each entry is run on the printer, then the result given.
    struct Answer {
        std::string file;           // the PDF file chosen in the print dialog
        int32_t width = 0, height = 0;  // the paper chosen in the page set-up dialog, when not 0
        int result = OS_PRINT_CHOSEN;
    };
    static std::vector<Answer>& answers()
    {
        static std::vector<Answer> list;
        return list;
    }
    static std::vector<int>& kinds_seen()
    {
        static std::vector<int> kinds;
        return kinds;
    }
    static int answer(int kind, os_hwnd, os_printer printer)
    {
        kinds_seen().push_back(kind);
        if (answers().empty()) return OS_PRINT_CANCELLED;
        const Answer given = answers().front();
        answers().erase(answers().begin());
        // A cancelled dialog leaves the printer as it was.
        if (given.result == OS_PRINT_CHOSEN && !given.file.empty()) os_printer_set_file(printer, given.file.c_str());
        if (given.result == OS_PRINT_CHOSEN && given.width) os_printer_set_paper(printer, given.width, given.height);
        return given.result;
    }

    static std::string pdf(const char* name) { return temp_dir() + "/" + name + ".pdf"; }

private:
    os_print_dialog_hook previous_hook_ = nullptr;
};

TEST(PageMenu, ChoicesTurnAndResizeThePageAsTheMenuSays)
{
    struct Case {
        const char* what;
        int32_t width, height, command, want_width, want_height;
    } cases[] = {
        {"A4 on landscape Letter stays landscape", 792000, 612000, PAGE_MENU_FIRST_SIZE + 4, 841889, 595275},
        {"Portrait turns landscape A4", 841889, 595275, PAGE_MENU_PORTRAIT, 595275, 841889},
        {"Portrait leaves a portrait page", 595275, 841889, PAGE_MENU_PORTRAIT, 595275, 841889},
        {"Landscape turns portrait A5", 419527, 595275, PAGE_MENU_LANDSCAPE, 595275, 419527},
        {"Tabloid on portrait A4", 595275, 841889, PAGE_MENU_LAST_SIZE, 792000, 1224000},
        {"A7 keeps its 75 mm width", 100000, 200000, PAGE_MENU_FIRST_SIZE + 7, 212598, 297637},
    };
    for (const Case& c : cases) {
        int32_t width = c.width, height = c.height;
        page_menu_choose(c.command, &width, &height);
        EXPECT_EQ(width, c.want_width) << c.what;
        EXPECT_EQ(height, c.want_height) << c.what;
    }
}

TEST(PageMenu, TicksFollowTheTableAndNothingIsTickedOffIt)
{
    // Landscape A4: Landscape and A4 ticked.
    EXPECT_TRUE(page_menu_ticked(PAGE_MENU_LANDSCAPE, 841889, 595275));
    EXPECT_FALSE(page_menu_ticked(PAGE_MENU_PORTRAIT, 841889, 595275));
    EXPECT_TRUE(page_menu_ticked(PAGE_MENU_FIRST_SIZE + 4, 841889, 595275));
    EXPECT_FALSE(page_menu_ticked(PAGE_MENU_FIRST_SIZE + 5, 841889, 595275));
    // A4 as a printer's paper list gives it back (whole points) still counts as A4.
    EXPECT_TRUE(page_menu_ticked(PAGE_MENU_FIRST_SIZE + 4, 595000, 842000));
    // 600000 x 800000 is no size of the table: nothing at all is ticked.
    for (int32_t command = PAGE_MENU_FIRST_SIZE; command <= PAGE_MENU_LAST_SIZE; ++command)
        EXPECT_FALSE(page_menu_ticked(command, 600000, 800000));
    EXPECT_FALSE(page_menu_ticked(PAGE_MENU_PORTRAIT, 600000, 800000));
    EXPECT_FALSE(page_menu_ticked(PAGE_MENU_LANDSCAPE, 600000, 800000));

    char name[40];
    page_size_name(-5, 0, 0, name, sizeof name);
    EXPECT_STREQ(name, "A4 Landscape");
    page_size_name(11, 0, 0, name, sizeof name);
    EXPECT_STREQ(name, "Legal Port");
}

TEST(PrintImage, ModeWordsFollowDepthAndResolution)
{
    struct Case {
        int32_t bpp, dpi_x, dpi_y;
        bool cmyk;
        uint32_t mode;
    } cases[] = {
        {1, 300, 300, false, 25}, {2, 300, 300, false, 26}, {4, 600, 600, false, 27}, {8, 600, 600, false, 28},
        {1, 300, 600, false, 0},  {2, 300, 600, false, 4},  {4, 300, 600, false, 12}, {8, 300, 600, false, 15},
        {16, 300, 300, false, 0x28000000u + (300u << 14) + (300u << 1) + 1},
        {32, 600, 300, false, 0x30000000u + (300u << 14) + (600u << 1) + 1},
        {32, 300, 300, true, 0x38000000u + (300u << 14) + (300u << 1) + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print_mode_word(c.bpp, c.dpi_x, c.dpi_y, c.cmyk), c.mode) << c.bpp << " bpp " << c.dpi_x << "x" << c.dpi_y;
}

TEST_F(PrintTest, ThePrintSectionIsReadWrittenAndCopiedIntoNewDocuments)
{
    // The defaults go out as they are.
    std::string text;
    ASSERT_EQ(cfg_write_text("config.txt", "now", &text), nullptr);
    for (const char* line : {"PRINT Orientation Landscape", "PRINT cx 0", "PRINT xmul 1", "PRINT ydiv 1"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Values read come into each document made after the choices are loaded; a value that does
    // not parse is skipped.
    const std::string read = "PRINT Orientation Portrait\nPRINT xmul 3\nPRINT ydiv 7\nPRINT cy lots\n";
    cfg_read_text(read.data(), read.size());
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    PrintSettings copied{};
    std::memcpy(&copied, doc->page_settings, sizeof copied);
    EXPECT_EQ(copied.orientation, 1);
    EXPECT_EQ(copied.xmul, 3);
    EXPECT_EQ(copied.ydiv, 7);
    EXPECT_EQ(copied.cy, 0);
    *print_settings() = PrintSettings{0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
}

TEST_F(PrintTest, PrintImageSizeFollowsThePhysicalSizeAndAbsurdOnesAreRefused)
{
    Image* image = nullptr;
    ASSERT_EQ(image_create(150, 100, 24, &image), nullptr);
    int32_t width = 0, height = 0;
    // 300 dpi on a 600 dpi printer: twice the pixels each way.
    image->x_res = image->y_res = 300;
    ASSERT_EQ(print_image_size(image, 600, 600, &width, &height), nullptr);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    // Unequal resolutions keep the physical aspect: 0.5 x 1 inch.
    image->x_res = 300;
    image->y_res = 100;
    ASSERT_EQ(print_image_size(image, 600, 600, &width, &height), nullptr);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 600);
    // No resolution, or one so small that the picture would be kilometres wide: a clear error
    // and nothing written.
    width = height = -1;
    image->x_res = 0;
    tk_err err = print_image_size(image, 600, 600, &width, &height);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("resolution"), std::string::npos) << err->text;
    image->x_res = image->y_res = 1;
    image_destroy(&image);
    ASSERT_EQ(image_create(60000, 60000, 1, &image), nullptr);
    image->x_res = image->y_res = 1;
    err = print_image_size(image, 600, 600, &width, &height);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("600 dpi"), std::string::npos) << err->text;
    EXPECT_EQ(width, -1);
    image_destroy(&image);
}

TEST_F(PrintTest, TheImageLandsAtItsPlaceAndSizeWhateverTheViewsZoom)
{
    if (!have_ghostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // 150 x 90 pixels at 300 dpi, placed 1 inch from the left and half an inch down the page.
    FrameState* state = picture(150, 90, 24, 300, pattern);
    state->image->transform[4] = 72000;
    state->image->transform[5] = 36000;
    Document* doc = document_with(state);
    View* view = open_view(doc);
    std::vector<Render> pages;
    for (int32_t zoom : {1, 4}) {
        view->zoom_multiplier = zoom;
        ASSERT_EQ(view_zoom_changed(view), nullptr);
        const std::string file = pdf(zoom == 1 ? "zoom100" : "zoom400");
        answers().push_back({file});
        ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
        pages.push_back(render(file, 300));
        ASSERT_GT(pages.back().width, 0) << file;
    }
    for (const Render& page : pages) {
        const os_rect box = inked(page);
        EXPECT_EQ(box.left, 300);
        EXPECT_EQ(box.top, 150);
        EXPECT_EQ(box.right, 450);
        EXPECT_EQ(box.bottom, 240);
        // Every pixel as it is in the frame.
        int32_t wrong = 0;
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < 150; ++x) {
                const uint32_t want = pattern(x, y);
                const uint32_t rgb = ((want & 0xFF) << 16) | (want & 0xFF00) | ((want >> 16) & 0xFF);
                wrong += page.at(300 + x, 150 + y) != rgb;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PrintTest, ImagesAreResampledToTheFileResolutionAndPalettesKept)
{
    if (!have_ghostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // 2 x 1 inch at 100 dpi in four grey levels: printed at 300 dpi, 600 x 300 printer pixels.
    FrameState* state = picture(200, 100, 8, 100, [](int32_t x, int32_t) { return x < 100 ? 0u : 255u; });
    Document* doc = document_with(state);
    const std::string file = pdf("grey");
    ASSERT_EQ(print_to_file(doc, 0, file.c_str(), 595275, 841889), nullptr);
    const Render page = render(file, 300);
    ASSERT_GT(page.width, 0);
    const os_rect box = inked(page);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    // The white half is not ink; the resampler centres each printer pixel on its source position,
    // so the black half's far edge may fall one printer pixel short.
    EXPECT_NEAR(box.right, 300, 1);
    EXPECT_NEAR(box.bottom, 300, 1);
    EXPECT_EQ(page.at(10, 10), 0x000000u);
    EXPECT_EQ(page.at(290, 290), 0x000000u);
    EXPECT_EQ(page.at(400, 150), 0xFFFFFFu);
}

TEST_F(PrintTest, PageSizeAndPrintSetupPaperReachTheNextPrint)
{
    Document* doc = document_with(picture(30, 30, 32, 300, pattern));
    View* view = open_view(doc);
    double width = 0, height = 0;

    // File > Page Size > A5, then Landscape: an A5 landscape sheet.
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, PAGE_MENU_FIRST_SIZE + 5), nullptr);
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, PAGE_MENU_LANDSCAPE), nullptr);
    EXPECT_EQ(doc->default_width, 595275);
    EXPECT_EQ(doc->default_height, 419527);
    EXPECT_TRUE(view_command_ticked(view, PAGE_MENU_LANDSCAPE));
    EXPECT_TRUE(view_command_ticked(view, PAGE_MENU_FIRST_SIZE + 5));
    const std::string a5 = pdf("a5");
    answers().push_back({a5});
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
    ASSERT_TRUE(media_box(a5, &width, &height));
    EXPECT_NEAR(width, 595.3, 1.0);
    EXPECT_NEAR(height, 419.5, 1.0);

    // Print Setup chooses Letter: the document's page follows and so does the next print.
    answers().push_back({"", 612000, 792000});
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT_SETUP), nullptr);
    EXPECT_EQ(doc->default_width, 612000);
    EXPECT_EQ(doc->default_height, 792000);
    EXPECT_TRUE(view_command_ticked(view, PAGE_MENU_FIRST_SIZE + 9));
    const std::string letter = pdf("letter");
    answers().push_back({letter});
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
    ASSERT_TRUE(media_box(letter, &width, &height));
    EXPECT_NEAR(width, 612, 1.0);
    EXPECT_NEAR(height, 792, 1.0);
    EXPECT_EQ(kinds_seen(), (std::vector<int>{OS_PRINT_DIALOG_PRINT, OS_PRINT_DIALOG_SETUP, OS_PRINT_DIALOG_PRINT}));

    // Cancelling either dialog changes and prints nothing.
    const std::string none = pdf("cancelled");
    answers().push_back({none, 0, 0, OS_PRINT_CANCELLED});
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
    answers().push_back({"", 419527, 595275, OS_PRINT_CANCELLED});
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT_SETUP), nullptr);
    EXPECT_FALSE(file_exists(none));
    EXPECT_EQ(doc->default_width, 612000);
}

TEST_F(PrintTest, FailuresAndCancelsLeaveNoFileAndKeepAnOldOne)
{
    Document* doc = document_with(picture(600, 2000, 32, 300, pattern));
    const std::string file = pdf("kept");
    {
        std::ofstream old(file);
        old << "the old file";
    }
    // Stopped part-way through the page (the user's Cancel): nothing written, the old file kept.
    int32_t asked = 0;
    auto stop_second = [](int32_t, void* ref) { return ++*static_cast<int32_t*>(ref) >= 2; };
    os_printer_set_file(tk_print_printer(), file.c_str());
    tk_err err = print_frame(doc, 0, stop_second, &asked);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_REPORTED);
    EXPECT_GE(asked, 2);
    EXPECT_EQ(read_file(file), "the old file");
    EXPECT_FALSE(file_exists(file + ".part"));

    // No resolution: refused before the job starts.
    doc->frames[0].state->image->x_res = 0;
    err = print_to_file(doc, 0, file.c_str(), 595275, 841889);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(read_file(file), "the old file");
    doc->frames[0].state->image->x_res = 300;

    // A folder that cannot be written: the error names the call.
    err = print_to_file(doc, 0, (temp_dir() + "/no/such/folder/x.pdf").c_str(), 595275, 841889);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("StartDoc"), std::string::npos) << err->text;
    // An absurd page.
    EXPECT_NE(print_to_file(doc, 0, file.c_str(), 0, 841889), nullptr);
    EXPECT_NE(print_to_file(doc, 0, file.c_str(), 595275, 2000000000), nullptr);
    EXPECT_EQ(read_file(file), "the old file");
}

TEST(PrinterRecord, PaperComesBackAsSetAndAbsurdPaperIsRefused)
{
    os_printer printer = os_printer_create();
    ASSERT_NE(printer, nullptr);
    struct Case {
        int32_t width, height;
        bool taken;
    } cases[] = {
        {612000, 792000, true}, {595275, 419527, true}, {841889, 595275, true}, {300000, 500000, true},
        {0, 792000, false},     {612000, -5, false},    {612000, 2000000000, false},
    };
    for (const Case& c : cases) {
        int32_t before_width = 0, before_height = 0;
        os_printer_paper(printer, &before_width, &before_height);
        EXPECT_EQ(os_printer_set_paper(printer, c.width, c.height), c.taken) << c.width << " x " << c.height;
        int32_t width = 0, height = 0;
        os_printer_paper(printer, &width, &height);
        // Named sizes come back in whole points.
        EXPECT_NEAR(width, c.taken ? c.width : before_width, 1000) << c.width << " x " << c.height;
        EXPECT_NEAR(height, c.taken ? c.height : before_height, 1000) << c.width << " x " << c.height;
    }
    os_printer_destroy(printer);
}

TEST(PrinterRecord, MarginsThatLeaveNoPageAreRefused)
{
    os_printer printer = os_printer_create();
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(os_printer_set_paper(printer, 595275, 841889));
    os_print_margins before{};
    os_printer_margins(printer, &before);
    struct Case {
        os_print_margins margins;
        bool taken;
    } cases[] = {
        {{36000, 36000, 36000, 36000}, true},
        {{0, 0, 0, 0}, true},
        {{-1, 0, 0, 0}, false},
        {{300000, 0, 300000, 0}, false},   // wider than the page together
        {{0, 500000, 0, 400000}, false},  // taller
    };
    for (const Case& c : cases) {
        os_print_margins kept{};
        os_printer_margins(printer, &kept);
        EXPECT_EQ(os_printer_set_margins(printer, &c.margins), c.taken) << c.margins.left << " " << c.margins.top;
        os_print_margins now{};
        os_printer_margins(printer, &now);
        if (c.taken) {
            EXPECT_NEAR(now.left, c.margins.left, 2);
        } else {
            EXPECT_EQ(now.left, kept.left);
        }
    }
    os_printer_destroy(printer);
}

TEST_F(PrintTest, TheMarginsOverlayShadesWhatThePrinterCannotPrint)
{
    Document* doc = document_with(picture(10, 10, 32, 300, [](int32_t, int32_t) { return 0xFFFFFFu; }));
    View* view = open_view(doc);
    // The page's top-left corner is the client's at 100 % without rulers.
    ASSERT_EQ(view->state.scroll_x, 0);
    ASSERT_EQ(view->state.scroll_y, 0);
    const int32_t inch_x = tk_screen_info()->dpi_x, inch_y = tk_screen_info()->dpi_y;
    const int32_t left_x = inch_x / 4, top_x = inch_x, inside_x = inch_x;
    const int32_t left_y = inch_y * 3 / 2, top_y = inch_y / 2, inside_y = inch_y * 3 / 2;
    const uint32_t page_colour = shown(view, inside_x, inside_y);
    // Margins of half an inch on the left and one at the top.
    const os_print_margins margins{36000, 72000, 0, 0};
    ASSERT_TRUE(os_printer_set_paper(tk_print_printer(), doc->default_width, doc->default_height));
    ASSERT_TRUE(os_printer_set_margins(tk_print_printer(), &margins));
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_VIEW, VIEW_CMD_PRINT_MARGINS), nullptr);
    drain_queue();
    ASSERT_TRUE(view->print_margins_shown);
    EXPECT_NE(shown(view, left_x, left_y), page_colour);
    EXPECT_NE(shown(view, top_x, top_y), page_colour);
    EXPECT_EQ(shown(view, inside_x, inside_y), page_colour);
    // No margins at all: four empty strips, nothing shaded.
    const os_print_margins none{0, 0, 0, 0};
    ASSERT_TRUE(os_printer_set_margins(tk_print_printer(), &none));
    ASSERT_EQ(view_redraw(view), nullptr);
    drain_queue();
    EXPECT_EQ(shown(view, left_x, left_y), page_colour);
    EXPECT_EQ(shown(view, top_x, top_y), page_colour);
}

// On a real X screen (tests/e2e/print_shots.sh): the view with its print margins shaded, and the
// real print and page set-up dialogs, each pictured while open and then closed with Escape by a
// helper that runs beside the modal dialog.
class PrintUnderX : public PrintTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/print_shots.sh)";
        PrintTest::SetUp();
        os_set_print_dialog_hook(nullptr);
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        PrintTest::TearDown();
    }

    // After SECONDS, pictures the screen as NAME.png and presses KEY in the window in front.
    static pid_t picture_then_key(const std::string& name, int seconds, const char* key)
    {
        const std::string script = "sleep " + std::to_string(seconds) + "; import -window root '" + shots_dir() + "/" +
                                   name + ".png'; xdotool key " + key;
        const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        return pid;
    }
    static void finish(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(PrintUnderX, MarginsShownAndTheDialogsOpenAndCancel)
{
    Document* doc = document_with(picture(120, 80, 24, 96, pattern));
    View* view = open_view(doc);
    const os_print_margins margins{36000, 54000, 36000, 72000};
    ASSERT_TRUE(os_printer_set_paper(tk_print_printer(), doc->default_width, doc->default_height));
    ASSERT_TRUE(os_printer_set_margins(tk_print_printer(), &margins));
    settle(30);
    snap(view->window, "view-plain");
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_VIEW, VIEW_CMD_PRINT_MARGINS), nullptr);
    settle(30);
    snap(view->window, "view-margins");

    // No printer on these machines: the print dialog says so and offers the file; Escape cancels
    // and nothing is printed, Return prints the page to the file.
    const std::string file = temp_dir() + "/dialog.pdf";
    os_printer_set_file(tk_print_printer(), file.c_str());
    pid_t helper = picture_then_key("print-dialog", 3, "Escape");
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
    finish(helper);
    EXPECT_FALSE(file_exists(file));
    helper = picture_then_key("print-dialog-again", 3, "Return");
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
    finish(helper);
    double width = 0, height = 0;
    ASSERT_TRUE(media_box(file, &width, &height));
    EXPECT_NEAR(width, 595, 1.0);
    EXPECT_NEAR(height, 842, 1.0);

    // A long page shows its progress with a Cancel button; Escape there stops the job and leaves
    // no file.
    Document* big = document_with(picture(4800, 6600, 32, 600, pattern));
    View* big_view = open_view(big);
    const std::string long_file = temp_dir() + "/long.pdf";
    os_printer_set_file(tk_print_printer(), long_file.c_str());
    // Escape is pressed again and again from just after the progress window may first show, so
    // that the job is stopped however fast this machine prints; the helper's end waits for them all.
    const char* script_text = "sleep 3; xdotool key Return; sleep 0.6; "
                              "(for i in $(seq 40); do xdotool key Escape; sleep 0.15; done) & "
                              "sleep 0.2; import -window root \"$0/print-progress.png\"; wait";
    const std::string dir = shots_dir();
    const char* argv[] = {"sh", "-c", script_text, dir.c_str(), nullptr};
    ASSERT_EQ(posix_spawnp(&helper, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    ASSERT_EQ(view_menu_choose(big_view, VIEW_MENU_FILE, VIEW_CMD_PRINT), nullptr);
    finish(helper);
    EXPECT_FALSE(file_exists(long_file));
    EXPECT_FALSE(file_exists(long_file + ".part"));

    helper = picture_then_key("page-setup", 3, "Escape");
    ASSERT_EQ(view_menu_choose(view, VIEW_MENU_FILE, VIEW_CMD_PRINT_SETUP), nullptr);
    finish(helper);
    settle(20);
}

}  // namespace
}  // namespace qx_test
