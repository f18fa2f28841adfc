// The icons, drawn with one palette of colours so that they sit together: dark ink for glyphs,
// a blue accent for pressed and selected forms, and a colour of its own for each file type.
#include "tools/spritegen/icons.h"

#include <cstring>
#include <string>

#include "tools/spritegen/canvas.h"

namespace spritegen {

namespace {

// These colours are all opaque, because rgb leaves alpha at 1. Translucency in the icons comes
// only from partial coverage at edges.
const Colour ink = rgb(0x2B3038);
const Colour ink_soft = rgb(0x59616D);
const Colour grey = rgb(0x8C939E);
const Colour grey_light = rgb(0xC9CED6);
const Colour face = rgb(0xE9ECF0);
const Colour white = rgb(0xFFFFFF);
const Colour blue = rgb(0x2F6FDB);
const Colour blue_dark = rgb(0x1F4EA3);
const Colour blue_light = rgb(0xA9C8F7);
const Colour blue_pale = rgb(0xDCE8FB);
const Colour green = rgb(0x3AA55A);
const Colour green_dark = rgb(0x22703A);
const Colour yellow = rgb(0xF7CF3D);
const Colour orange = rgb(0xF08C28);
const Colour red = rgb(0xD9453A);
const Colour gold = rgb(0xD9A93A);

// reduce fills the icon's two empty members with the pixel colours and coverage. The canvas size
// is taken as the icon size.
Icon finish(const Canvas& canvas, const std::string& name)
{
    Icon icon{name, canvas.width(), canvas.height(), {}, {}};
    canvas.reduce(&icon.rgb, &icon.alpha);
    return icon;
}

// Fills the contour with a rim of OUTLINE around it, WIDTH pixels wide.
void outlined(Canvas* canvas, const Contour& contour, const Paint& paint, Colour outline, double width)
{
    // Builds the rim by stamping the contour 16 times, shifted WIDTH pixels at 22.5-degree steps,
    // then paints the contour itself on top. With an opaque outline colour the overlapping stamps
    // change nothing.
    for (int i = 0; i < 16; ++i) {
        const double t = 2 * M_PI * i / 16;
        canvas->fill(translated(contour, width * std::cos(t), width * std::sin(t)), outline);
    }
    canvas->fill(contour, paint);
}

// A 5 x 7 pixel font for the file-type labels.
struct Glyph {
    char letter;
    const char* rows[7];
};
// Each '#' is a lit pixel, with rows running from the top down. Every letter used by the file-type
// labels in file_types is present; a letter missing from the table would draw nothing but still
// advance.
const Glyph glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
};

// Each lit cell becomes a 1 × 1 rectangle on whole pixels, so letters stay sharp. The 6-pixel
// advance is the 5 glyph columns plus a gap. "SPR" at x = 9 therefore covers x = 9 to 26 and y =
// 22 to 29, inside the band drawn by file_icon.
void text(Canvas* canvas, const std::string& label, int x, int y, Colour colour)
{
    for (char letter : label) {
        for (const Glyph& glyph : glyphs) {
            if (glyph.letter != letter) continue;
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph.rows[row][column] == '#')
                        canvas->fill(rect(x + column, y + row, x + column + 1, y + row + 1), colour);
        }
        x += 6;
    }
}

// --- arrows ----------------------------------------------------------------------------------

enum Direction { Up, Down, Left, Right };

// The triangle is centred on (cx, cy) with its tip toward DIRECTION. HALF is half the base width
// and DEPTH is the distance from tip to base. Right is the default case.
Contour triangle(Direction direction, double cx, double cy, double half, double depth)
{
    switch (direction) {
    case Up: return {{cx, cy - depth / 2}, {cx + half, cy + depth / 2}, {cx - half, cy + depth / 2}};
    case Down: return {{cx - half, cy - depth / 2}, {cx + half, cy - depth / 2}, {cx, cy + depth / 2}};
    case Left: return {{cx - depth / 2, cy}, {cx + depth / 2, cy - half}, {cx + depth / 2, cy + half}};
    default: return {{cx - depth / 2, cy - half}, {cx + depth / 2, cy}, {cx - depth / 2, cy + half}};
    }
}

// Pressed arrows are shifted one pixel right and down.
Icon small_arrow(const std::string& name, Direction direction, bool pressed, Colour colour)
{
    Canvas canvas(16, 16);
    const double shift = pressed ? 1 : 0;
    canvas.fill(triangle(direction, 8 + shift, 8 + shift, 4.5, 5.5), colour);
    return finish(canvas, name);
}

// Only Left is mirrored; any other direction points right. Both layouts mirror about x = 12: the
// right-pointing head runs from 13.5 to 20.5, and its 3-pixel shaft runs from 4 to 14, overlapping
// the head by half a pixel so no gap shows.
Icon wide_arrow(const std::string& name, Direction direction, bool pressed)
{
    Canvas canvas(24, 16);
    const double shift = pressed ? 1 : 0;
    const Colour colour = pressed ? blue_dark : ink;
    const bool left = direction == Left;
    const double tip = left ? 3.5 : 20.5;
    const double base = left ? 10.5 : 13.5;
    canvas.fill(translated(line({left ? base - 0.5 : 4, 8}, {left ? 20 : base + 0.5, 8}, 3), shift, shift), colour);
    canvas.fill(translated(Contour{{tip, 8}, {base, 2.5}, {base, 13.5}}, shift, shift), colour);
    return finish(canvas, name);
}

// --- toolbox tools ------------------------------------------------------------------------------

void tool_background(Canvas* canvas, bool pressed)
{
    // Unpressed tools have no background. Pressed ones get a 1-pixel blue rounded rim around a
    // pale fill.
    if (!pressed) return;
    canvas->fill(rounded(1, 1, 23, 23, 4), blue);
    canvas->fill(rounded(2, 2, 22, 22, 3), blue_pale);
}

// The white outline keeps the dark pointer visible on the pale pressed background. Pressed icons
// are named with "pt_" rather than "t_".
Icon tool_select(bool pressed)
{
    Canvas canvas(24, 24);
    tool_background(&canvas, pressed);
    const Contour arrow{{7, 3.5}, {7, 18.5}, {10.5, 15}, {13.2, 20.8}, {15.6, 19.7}, {13, 14}, {17.8, 14}};
    outlined(&canvas, arrow, solid(ink), white, 1.1);
    return finish(canvas, pressed ? "pt_select" : "t_select");
}

Icon tool_move(bool pressed)
{
    Canvas canvas(24, 24);
    tool_background(&canvas, pressed);
    const Colour colour = pressed ? blue_dark : ink;
    // The two shafts end short of the four arrowheads, which reach out to 3 and 21.
    canvas.fill(line({6, 12}, {18, 12}, 2), colour);
    canvas.fill(line({12, 6}, {12, 18}, 2), colour);
    canvas.fill(triangle(Up, 12, 5, 3.5, 4), colour);
    canvas.fill(triangle(Down, 12, 19, 3.5, 4), colour);
    canvas.fill(triangle(Left, 5, 12, 3.5, 4), colour);
    canvas.fill(triangle(Right, 19, 12, 3.5, 4), colour);
    return finish(canvas, pressed ? "pt_move" : "t_move");
}

Icon tool_frame(bool pressed)
{
    Canvas canvas(24, 24);
    tool_background(&canvas, pressed);
    const double x0 = 5, y0 = 6, x1 = 19, y1 = 18;
    // A dashed frame: dashes of 2 pixels on white.
    canvas.fill(ring([&](double inset) { return rect(x0 + inset, y0 + inset, x1 - inset, y1 - inset); }, 1), white);
    for (double x = x0; x < x1; x += 4) {
        canvas.fill(rect(x, y0, std::min(x + 2, x1), y0 + 1), ink);
        canvas.fill(rect(x, y1 - 1, std::min(x + 2, x1), y1), ink);
    }
    for (double y = y0; y < y1; y += 4) {
        canvas.fill(rect(x0, y, x0 + 1, std::min(y + 2, y1)), ink);
        canvas.fill(rect(x1 - 1, y, x1, std::min(y + 2, y1)), ink);
    }
    for (Point corner : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
        canvas.fill(rect(corner.x - 2, corner.y - 2, corner.x + 2, corner.y + 2), white);
        canvas.fill(rect(corner.x - 1.5, corner.y - 1.5, corner.x + 1.5, corner.y + 1.5), blue);
    }
    return finish(canvas, pressed ? "pt_frame" : "t_frame");
}

// The ring is WIDTH wide, centred on RADIUS. The handle starts at the ring's outer edge at 45
// degrees (0.7071 ≈ cos 45°). For tool_magnify, with radius 5.5 and width 2, the ring spans radii
// 4.5 to 6.5 and the handle runs from about (14.6, 14.6) to (19.8, 19.8), 3.4 pixels thick.
void magnifier(Canvas* canvas, double cx, double cy, double radius, double width, Colour colour)
{
    canvas->fill(ellipse(cx, cy, radius, radius), blue_pale);
    canvas->fill(ellipse(cx - radius * 0.3, cy - radius * 0.3, radius * 0.35, radius * 0.25), white);
    canvas->fill(ring([&](double inset) { return ellipse(cx, cy, radius + width / 2 - inset, radius + width / 2 - inset); },
                      width),
                 colour);
    const double along = (radius + width / 2) * 0.7071;
    canvas->fill(line({cx + along, cy + along}, {cx + along + radius * 0.95, cy + along + radius * 0.95}, width * 1.7),
                 colour);
}

Icon tool_magnify(bool pressed)
{
    Canvas canvas(24, 24);
    tool_background(&canvas, pressed);
    magnifier(&canvas, 10, 10, 5.5, 2, pressed ? blue_dark : ink);
    return finish(canvas, pressed ? "pt_magnify" : "t_magnify");
}

// --- the Choices panes ----------------------------------------------------------------------------

Icon memory_icon()
{
    Canvas canvas(34, 34);
    // Draws a darker rim under the green body, gold strips every 2.5 pixels from x = 5 up to 27.5,
    // and three dark blocks, each with a lighter stripe.
    canvas.fill(rounded(2, 10, 32, 25, 1.5), green_dark);
    canvas.fill(rounded(3, 11, 31, 24, 1), green);
    for (double x = 5; x < 30; x += 2.5) canvas.fill(rect(x, 21.5, x + 1.5, 25), gold);
    for (double x : {5.0, 14.0, 23.0}) {
        canvas.fill(rect(x, 12.5, x + 6.5, 19.5), ink);
        canvas.fill(rect(x + 1, 13.5, x + 5.5, 14.5), ink_soft);
    }
    return finish(canvas, "memory");
}

void window_shape(Canvas* canvas, double x0, double y0, double x1, double y1)
{
    // The ink rectangle shows through as a 1-pixel frame. It also shows as the row at y0 + 5,
    // which separates the gradient bar from the white body.
    canvas->fill(rect(x0, y0, x1, y1), ink);
    canvas->fill(rect(x0 + 1, y0 + 1, x1 - 1, y0 + 5), vertical(blue_light, blue, y0, y0 + 5));
    canvas->fill(rect(x0 + 1, y0 + 6, x1 - 1, y1 - 1), white);
    canvas->fill(rect(x1 - 5, y0 + 2, x1 - 2, y0 + 4), white);
}

Icon windows_icon()
{
    Canvas canvas(34, 34);
    window_shape(&canvas, 3, 4, 24, 22);
    // The second window is drawn later, so it overlaps the first. The grey lines at y = 21, 24 and
    // 27 lie in its body.
    window_shape(&canvas, 10, 12, 31, 30);
    for (double y = 21; y < 28; y += 3) canvas.fill(rect(13, y, 26, y + 1), grey_light);
    return finish(canvas, "windows");
}

// A page with its top-right corner folded over.
void page_shape(Canvas* canvas, double x0, double y0, double x1, double y1, double fold)
{
    // The page is grey, with a white interior inset by 1 pixel. The 0.4 shifts move the inner
    // diagonal 1.4/√2 ≈ 0.99 pixels from the outer one, so the rim stays about 1 pixel wide along
    // the fold.
    const Contour page{{x0, y0}, {x1 - fold, y0}, {x1, y0 + fold}, {x1, y1}, {x0, y1}};
    canvas->fill(page, grey);
    const Contour inner{{x0 + 1, y0 + 1}, {x1 - fold - 0.4, y0 + 1}, {x1 - 1, y0 + fold + 0.4}, {x1 - 1, y1 - 1},
                        {x0 + 1, y1 - 1}};
    canvas->fill(inner, white);
    canvas->fill(Contour{{x1 - fold, y0}, {x1 - fold, y0 + fold}, {x1, y0 + fold}}, grey);
    canvas->fill(Contour{{x1 - fold + 1, y0 + 1.5}, {x1 - fold + 1, y0 + fold - 1}, {x1 - 1.5, y0 + fold - 1}}, grey_light);
}

Icon page_icon()
{
    Canvas canvas(34, 34);
    page_shape(&canvas, 7, 2, 27, 32, 6);
    // The margins, and text within them.
    for (double x = 10; x < 24; x += 2) {
        canvas.fill(rect(x, 5, x + 1, 5.6), blue);
        canvas.fill(rect(x, 28.4, x + 1, 29), blue);
    }
    // Grey lines sit at y = 9, 12, 15, 18, 21 and 24. Only the last, at y = 24, is shortened to
    // end at x = 18.
    for (double y = 9; y < 27; y += 3) canvas.fill(rect(11, y, y > 22 ? 18 : 23, y + 1.2), grey);
    return finish(canvas, "page");
}

Icon save_icon()
{
    Canvas canvas(34, 34);
    const Contour body{{4, 4}, {26, 4}, {30, 8}, {30, 30}, {4, 30}};
    canvas.fill(body, blue_dark);
    // The inner body is inset by 1 pixel from the dark outline, cut corner included.
    canvas.fill(Contour{{5, 5}, {25.6, 5}, {29, 8.4}, {29, 29}, {5, 29}}, vertical(blue, blue_dark, 4, 30));
    canvas.fill(rect(10, 4, 24, 13), grey_light);
    canvas.fill(rect(19, 6, 22, 11), ink_soft);
    canvas.fill(rect(8, 17, 26, 30), white);
    for (double y = 20; y < 28; y += 3) canvas.fill(rect(10, y, 24, y + 1), grey_light);
    return finish(canvas, "save");
}

Icon app_icon()
{
    Canvas canvas(34, 34);
    canvas.fill(rounded(2, 2, 32, 32, 6), blue_dark);
    canvas.fill(rounded(3, 3, 31, 31, 5), vertical(rgb(0x4C8DF0), blue_dark, 3, 31));
    // A lens-shaped Q: a ring with a tail, a small sunlit hill inside.
    canvas.fill(ellipse(16, 15.5, 7.2, 7.2), rgb(0xCFE3FF));
    canvas.fill(Contour{{9.5, 19}, {13, 15}, {16, 17.5}, {19, 14}, {23, 19.5}, {22, 21}, {11, 21}}, green);
    canvas.fill(ellipse(19.5, 11.5, 1.9, 1.9), yellow);
    // The ring spans radii 9 down to 6.2 around the light disc. The white stroke from (21, 21) to
    // (27, 27.5) crosses it to form the tail.
    canvas.fill(ring([](double inset) { return ellipse(16, 15.5, 9 - inset, 9 - inset); }, 2.8), white);
    canvas.fill(line({21, 21}, {27, 27.5}, 3.6), white);
    return finish(canvas, "!quorix");
}

Icon warning_icon()
{
    Canvas canvas(34, 34);
    auto sign = [](double inset) {
        // INSET moves the apex down by twice its value and the base corners inward by 1.7 times
        // its value, so the rim stays roughly even along the sloped sides. With inset 1.2, the
        // apex drops to y = 5.4.
        return Contour{{17, 3 + inset * 2}, {31.5 - inset * 1.7, 29.5 - inset}, {2.5 + inset * 1.7, 29.5 - inset}};
    };
    canvas.fill(sign(0), rgb(0x9A7A10));
    canvas.fill(sign(1.2), vertical(rgb(0xFFE27A), yellow, 4, 29));
    canvas.fill(Contour{{15.6, 11}, {18.4, 11}, {17.8, 21}, {16.2, 21}}, ink);
    canvas.fill(ellipse(17, 24.5, 1.6, 1.6), ink);
    return finish(canvas, "warning");
}

// --- option states ------------------------------------------------------------------------------

Icon option_icon(const std::string& name, int state)
{
    Canvas canvas(16, 16);
    // State 3 is drawn blue with a white tick. State 0 has a grey face with a dash. Any other
    // state, such as 2 from all_icons, is a white box with a grey rim.
    canvas.fill(rect(2, 2, 14, 14), state == 3 ? blue_dark : grey);
    canvas.fill(rect(3, 3, 13, 13), state == 3 ? blue : state == 0 ? face : white);
    if (state == 3) canvas.fill(Contour{{4.5, 8}, {6, 6.6}, {7.3, 8.2}, {11, 4.5}, {12.3, 6}, {7.3, 11}}, white);
    if (state == 0) canvas.fill(rect(5, 7.5, 11, 9), grey);
    return finish(canvas, name);
}

// --- file types ----------------------------------------------------------------------------------

enum Motif { Picture, Drawing, Curve, Swatches, Pixels, Pointer };

// TYPE is a three-digit hexadecimal suffix that also names the icon, prefixed "si". LABEL is drawn
// with the 5 × 7 font, and COLOUR is 0xRRGGBB for the label band.
struct FileType {
    const char* type;
    const char* label;
    uint32_t colour;
    Motif motif;
};

const FileType file_types[] = {
    {"ff9", "SPR", 0x2F6FDB, Picture}, {"69c", "BMP", 0x3A8FB7, Picture}, {"695", "GIF", 0x8E44AD, Picture},
    {"c85", "JPG", 0xD9453A, Picture}, {"b60", "PNG", 0x2E9E5B, Picture}, {"ff0", "TIF", 0xB8860B, Picture},
    {"697", "PCX", 0x6C7A89, Picture}, {"69e", "PNM", 0x4A515C, Picture}, {"690", "CLR", 0x1E9E9A, Picture},
    {"699", "MTV", 0xC0392B, Picture}, {"aff", "DRW", 0xF08C28, Drawing}, {"ff5", "EPS", 0x34495E, Curve},
    {"fed", "PAL", 0xAD3F8F, Swatches}, {"132", "ICO", 0x2C82C9, Pixels}, {"133", "CUR", 0x596275, Pointer},
};

// Every motif stays above y = 21, where file_icon's label band begins.
void motif(Canvas* canvas, Motif kind)
{
    switch (kind) {
    case Picture:
        canvas->fill(rect(10, 6, 23, 18), grey);
        canvas->fill(rect(11, 7, 22, 17), vertical(rgb(0x9CC9F5), rgb(0xDDEEFF), 7, 17));
        canvas->fill(ellipse(18.5, 10, 1.8, 1.8), yellow);
        canvas->fill(Contour{{11, 17}, {11, 14}, {14.5, 10.5}, {18, 14.5}, {19.5, 13}, {22, 15.5}, {22, 17}}, green);
        break;
    case Drawing:
        canvas->fill(ellipse(13.5, 11, 4, 4), blue_light);
        canvas->fill(Contour{{15, 17.5}, {19.5, 8}, {24, 17.5}}, rgb(0xF6B26B));
        canvas->fill(line({9.5, 17}, {21, 6}, 1.2), ink);
        for (Point node : {Point{9.5, 17}, Point{21, 6}}) canvas->fill(rect(node.x - 1.5, node.y - 1.5, node.x + 1.5, node.y + 1.5), red);
        break;
    case Curve: {
        Contour path;
        // Samples one period of a sine at 25 points and strokes it as 24 short segments. Blue
        // handle lines then run from each end to a round knob.
        for (int i = 0; i <= 24; ++i) {
            const double t = i / 24.0;
            path.push_back({10 + 13 * t, 12 - 5 * std::sin(t * 2 * M_PI)});
        }
        for (size_t i = 0; i + 1 < path.size(); ++i) canvas->fill(line(path[i], path[i + 1], 1.6), ink);
        canvas->fill(line({10, 12}, {13, 5}, 0.8), blue);
        canvas->fill(ellipse(13, 5, 1.3, 1.3), blue);
        canvas->fill(line({23, 12}, {20, 19}, 0.8), blue);
        canvas->fill(ellipse(20, 19, 1.3, 1.3), blue);
        break;
    }
    case Swatches: {
        const uint32_t colours[9] = {0xD9453A, 0xF08C28, 0xF7CF3D, 0x3AA55A, 0x1E9E9A, 0x2F6FDB,
                                     0x7D4FC4, 0x2B3038, 0xFFFFFF};
        for (int i = 0; i < 9; ++i) {
            // i % 3 gives the column and i / 3 the row. For example, i = 5 gives column 2 and row
            // 1, so x = 19 and y = 9.8.
            const double x = 10 + (i % 3) * 4.5;
            const double y = 5.5 + (i / 3) * 4.3;
            canvas->fill(rect(x, y, x + 4, y + 3.8), grey);
            canvas->fill(rect(x + 0.6, y + 0.6, x + 3.4, y + 3.2), rgb(colours[i]));
        }
        break;
    }
    case Pixels: {
        // Each character becomes a 2 × 2 pixel cell: '#' is blue and '.' is pale blue.
        const char* art[6] = {"..##..", ".#..#.", "#.##.#", "#....#", ".#..#.", "..##.."};
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column)
                canvas->fill(rect(11 + column * 2, 6 + row * 2, 13 + column * 2, 8 + row * 2),
                             art[row][column] == '#' ? blue : blue_pale);
        break;
    }
    case Pointer:
        outlined(canvas, Contour{{13, 5}, {13, 17}, {15.8, 14.3}, {17.8, 18.5}, {19.6, 17.7}, {17.6, 13.6}, {21.4, 13.6}},
                 solid(ink), white, 1);
        break;
    }
}

Icon file_icon(const FileType& type)
{
    Canvas canvas(34, 34);
    page_shape(&canvas, 6, 1, 28, 33, 7);
    motif(&canvas, type.motif);
    const Colour band = rgb(type.colour);
    // The mask clears the top bit of each byte, so channels of 128 or more drop by 128 for the
    // band's rim. For example, 0x2F6FDB becomes 0x2F6F5B.
    canvas.fill(rect(4, 21, 30, 30), rgb(type.colour & 0x7F7F7F));
    canvas.fill(rect(5, 22, 29, 29), band);
    text(&canvas, type.label, 9, 22, white);
    return finish(canvas, std::string("si") + type.type);
}

}  // namespace

// Builds all 46 icons: 4 wide arrows, 8 tools, 6 pane icons, 10 small arrows, 15 file types and 3
// option states. Pressed variants take a "p" or "pt_" prefix.
std::vector<Icon> all_icons()
{
    std::vector<Icon> icons;
    icons.push_back(wide_arrow("left1", Left, false));
    icons.push_back(wide_arrow("right1", Right, false));
    icons.push_back(wide_arrow("pleft1", Left, true));
    icons.push_back(wide_arrow("pright1", Right, true));
    for (bool pressed : {false, true}) {
        icons.push_back(tool_select(pressed));
        icons.push_back(tool_move(pressed));
        icons.push_back(tool_frame(pressed));
        icons.push_back(tool_magnify(pressed));
    }
    icons.push_back(memory_icon());
    icons.push_back(windows_icon());
    icons.push_back(page_icon());
    icons.push_back(save_icon());
    icons.push_back(app_icon());
    icons.push_back(warning_icon());
    const struct {
        const char* name;
        Direction direction;
    } arrows[] = {{"up", Up}, {"down", Down}, {"left", Left}, {"right", Right}};
    for (bool pressed : {false, true})
        for (const auto& arrow : arrows)
            icons.push_back(small_arrow(std::string(pressed ? "p" : "") + arrow.name, arrow.direction, pressed,
                                        pressed ? blue_dark : ink));
    icons.push_back(small_arrow("gright", Right, false, grey));
    icons.push_back(small_arrow("pgright", Right, true, ink_soft));
    for (const FileType& type : file_types) icons.push_back(file_icon(type));
    icons.push_back(option_icon("optno", 0));
    icons.push_back(option_icon("optoff", 2));
    icons.push_back(option_icon("opton", 3));
    return icons;
}

}  // namespace spritegen
