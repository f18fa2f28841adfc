// A small supersampling canvas for drawing icons: filled contours (non-zero winding), strokes,
// circles and rounded rectangles at 4 x 4 samples a pixel, reduced to pixels with coverage.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace spritegen {

// Channels run from 0 to 1. Paints and callers pass straight colours, and paint_sample stores each
// sample with its colour already multiplied by its alpha.
struct Colour {
    float r, g, b, a;
};

// Splits 0xRRGGBB into bytes scaled to 0-1, and ignores any bits above 24. For example, 0x2F6FDB
// gives r = 47/255 ≈ 0.18, g = 111/255 ≈ 0.44 and b = 219/255 ≈ 0.86.
inline Colour rgb(uint32_t hex, float alpha = 1.0f)
{
    return Colour{static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(hex & 0xFF) / 255.0f, alpha};
}

// Interpolates every channel linearly, alpha included. t = 0 gives A and t = 1 gives B; values
// outside 0-1 extrapolate, so vertical clamps t before calling.
inline Colour mix(Colour a, Colour b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Coordinates are in pixels and may be fractional. Sample centres of the canvas lie at (k + 0.5) /
// 4.
struct Point {
    double x, y;
};
using Contour = std::vector<Point>;
// The colour at a point of the icon (pixel units), for gradients.
using Paint = std::function<Colour(double x, double y)>;

inline Paint solid(Colour colour)
{
    return [colour](double, double) { return colour; };
}
// A vertical gradient from TOP at y0 to BOTTOM at y1.
inline Paint vertical(Colour top, Colour bottom, double y0, double y1)
{
    // Rows above y0 and below y1 keep the end colours because t is clamped. With y0 = 4 and y1 =
    // 30, a sample at y = 17 gets t = 0.5.
    return [=](double, double y) { return mix(top, bottom, static_cast<float>(std::clamp((y - y0) / (y1 - y0), 0.0, 1.0))); };
}

// Holds a grid of (width × 4) by (height × 4) premultiplied samples. Each fill composites over
// what earlier fills left, so drawing order is stacking order. reduce then averages every 4 × 4
// block into one pixel.
class Canvas {
public:
    static constexpr int S = 4;  // samples per pixel along each axis

    // The vector value-initialises every Colour to zero, so the canvas starts fully transparent.
    Canvas(int width, int height) : width_(width), height_(height), samples_(static_cast<size_t>(width * S) * height * S) {}

    int width() const { return width_; }
    int height() const { return height_; }

    // Fills the area inside the contours (non-zero winding), coordinates in pixels.
    void fill(const std::vector<Contour>& contours, const Paint& paint)
    {
        const int rows = height_ * S;
        // Each entry holds the x where an edge crosses the current sample row, and +1 or -1 for
        // the edge's direction.
        std::vector<std::pair<double, int>> crossings;
        for (int sy = 0; sy < rows; ++sy) {
            // Edges are tested at the centre of each sample row. For example, row sy = 5 lies at y
            // = 1.375 pixels.
            const double y = (sy + 0.5) / S;
            crossings.clear();
            for (const Contour& contour : contours) {
                // The last point joins back to the first, so contours are closed implicitly. An
                // empty contour adds nothing, and a single point gives only a horizontal edge,
                // which is never counted.
                for (size_t i = 0; i < contour.size(); ++i) {
                    const Point& a = contour[i];
                    const Point& b = contour[(i + 1) % contour.size()];
                    // The half-open test counts a vertex lying exactly on the scan line only once.
                    // It also skips horizontal edges, which would divide by zero below.
                    if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) {
                        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                        // Downward edges add 1 and upward edges subtract 1. The running sum gives
                        // the non-zero winding, so either orientation fills and an opposite inner
                        // contour cuts a hole.
                        crossings.push_back({x, b.y > a.y ? 1 : -1});
                    }
                }
            }
            // Sorting by x puts the crossings in left-to-right order, so consecutive pairs bound
            // the spans.
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            // The span between crossing i and crossing i + 1 is inside when the winding after
            // crossing i is non-zero. Spans in one row never overlap, so each sample is composited
            // at most once per call, even where contours overlap.
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding == 0) continue;
                // Selects the sample columns whose centres lie in the span. For crossings at 2.3
                // and 3.1, from = ceil(8.7) = 9 and to = floor(11.9) = 11, giving centres 2.375 to
                // 2.875. A span entirely off the canvas gives from > to and paints nothing.
                const int from = std::max(0, static_cast<int>(std::ceil(crossings[i].first * S - 0.5)));
                const int to = std::min(width_ * S - 1, static_cast<int>(std::floor(crossings[i + 1].first * S - 0.5)));
                // The paint is evaluated at every sample centre, so gradients vary within a pixel.
                for (int sx = from; sx <= to; ++sx) paint_sample(sx, sy, paint((sx + 0.5) / S, y));
            }
        }
    }
    // These overloads wrap a single contour in a vector and a colour in solid, so all four reach
    // the scanline fill above.
    void fill(const std::vector<Contour>& contours, Colour colour) { fill(contours, solid(colour)); }
    void fill(const Contour& contour, const Paint& paint) { fill(std::vector<Contour>{contour}, paint); }
    void fill(const Contour& contour, Colour colour) { fill(contour, solid(colour)); }

    // The pixel colours (0xRRGGBB) and coverage (0-1) after reduction.
    void reduce(std::vector<uint32_t>* out_rgb, std::vector<float>* out_alpha) const
    {
        // Both outputs are resized and cleared first. Pixels with no coverage keep colour 0.
        out_rgb->assign(static_cast<size_t>(width_) * height_, 0);
        out_alpha->assign(static_cast<size_t>(width_) * height_, 0.0f);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                double r = 0, g = 0, b = 0, a = 0;
                for (int j = 0; j < S; ++j)
                    for (int i = 0; i < S; ++i) {
                        const Colour& c = samples_[index(x * S + i, y * S + j)];
                        r += c.r;  // premultiplied
                        g += c.g;
                        b += c.b;
                        a += c.a;
                    }
                const size_t at = static_cast<size_t>(y) * width_ + x;
                (*out_alpha)[at] = static_cast<float>(a / (S * S));
                // A pixel with no coverage is skipped, because its colour would need a division by
                // zero alpha.
                if (a <= 0) continue;
                // Dividing premultiplied sums by the alpha sum undoes the premultiplication. Eight
                // opaque white samples and eight empty ones give r = 8 and a = 8, hence 255, at
                // coverage 0.5. The + 0.5 rounds the result and the clamp keeps it within a byte.
                auto channel = [a](double v) { return static_cast<uint32_t>(std::clamp(v / a * 255.0 + 0.5, 0.0, 255.0)); };
                (*out_rgb)[at] = (channel(r) << 16) | (channel(g) << 8) | channel(b);
            }
        }
    }

private:
    // Indexes the samples row by row, with width × 4 samples in each row. There is no bounds
    // check: fill clamps columns and loops only over valid rows.
    size_t index(int sx, int sy) const { return static_cast<size_t>(sy) * width_ * S + sx; }

    // Applies the "over" rule, new = source × source alpha + destination × (1 − source alpha).
    // Half-transparent red over opaque white gives r = 0.5 + 0.5 = 1, g = 0 + 0.5 = 0.5 and alpha
    // 1.
    void paint_sample(int sx, int sy, Colour c)
    {
        Colour& d = samples_[index(sx, sy)];
        // Premultiplied "over".
        const float keep = 1.0f - c.a;
        d = Colour{c.r * c.a + d.r * keep, c.g * c.a + d.g * keep, c.b * c.a + d.b * keep, c.a + d.a * keep};
    }

    int width_, height_;
    std::vector<Colour> samples_;
};

// Shapes as contours, in pixel coordinates (y downwards).
inline Contour rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Uses 72 points, one every 5 degrees, starting at (cx + rx, cy). REVERSED negates the angle,
// which gives the opposite orientation and so lets the contour cut a hole in ring.
inline Contour ellipse(double cx, double cy, double rx, double ry, bool reversed = false)
{
    Contour contour;
    const int steps = 72;
    for (int i = 0; i < steps; ++i) {
        const double t = (reversed ? -1 : 1) * 2 * M_PI * i / steps;
        contour.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return contour;
}

// Builds four quarter-circle arcs of 9 points each, 36 points in all. Corner 0 (top right) runs
// from (x1, y0 + r) to (x1 − r, y0), and so on anticlockwise on screen. The straight sides are the
// edges that close the gaps between arcs.
inline Contour rounded(double x0, double y0, double x1, double y1, double radius)
{
    Contour contour;
    const double cx[4] = {x1 - radius, x0 + radius, x0 + radius, x1 - radius};
    const double cy[4] = {y0 + radius, y0 + radius, y1 - radius, y1 - radius};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= 8; ++i) {
            const double t = -M_PI / 2 * corner - M_PI / 2 * i / 8.0;
            contour.push_back({cx[corner] + radius * std::cos(t), cy[corner] + radius * std::sin(t)});
        }
    }
    return contour;
}

// Reversing the point order flips the direction of every edge, and with it the sign of every
// winding contribution.
inline Contour reversed(Contour contour)
{
    std::reverse(contour.begin(), contour.end());
    return contour;
}

// A straight stroke of WIDTH from A to B with square ends.
inline Contour line(Point a, Point b, double width)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The 1e-9 floor avoids dividing by zero when A equals B. In that case the contour collapses
    // to a point and covers nothing.
    const double length = std::max(std::hypot(dx, dy), 1e-9);
    const double nx = -dy / length * width / 2;
    const double ny = dx / length * width / 2;
    // (nx, ny) is the unit normal scaled to half the width, and the ends stop at A and B. Example:
    // A = (6, 12), B = (18, 12), width 2 give the normal (0, 1) and corners (6,13), (18,13),
    // (18,11), (6,11).
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// The outline band of WIDTH inside a contour made by SHAPE(inset): outer minus inner.
inline std::vector<Contour> ring(const std::function<Contour(double inset)>& shape, double width)
{
    // Inside the reversed inner contour the two windings cancel to zero, so only the band is
    // painted. This needs shape(0) and shape(width) to share an orientation. For instance,
    // app_icon's ring has radii 9 and 6.2.
    return {shape(0), reversed(shape(width))};
}

inline Contour translated(Contour contour, double dx, double dy)
{
    for (Point& point : contour) {
        point.x += dx;
        point.y += dy;
    }
    return contour;
}

}  // namespace spritegen
