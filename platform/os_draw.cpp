// Drawing through the context's painter. Lines and circles are worked out here pixel by pixel, so
// that each pixel is touched exactly once and exclusive-or drawing undoes itself exactly.
#include "platform/os_draw.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/os_dc_qt.h"

namespace {

// Reads 0x00BBGGRR: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF. The top byte is ignored.
QColor to_qcolor(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// Antialiasing is turned off so that every point and edge covers whole pixels, which XOR needs in
// order to undo itself. Null when the context has no active painter, and each caller then draws
// nothing.
QPainter* begin(os_dc dc, int rop)
{
    QPainter* painter = os_dc_painter(dc);
    if (!painter || !painter->isActive()) return nullptr;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(rop == OS_ROP_XOR ? QPainter::RasterOp_SourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
    return painter;
}

// Puts the normal mode back, so that later drawing with the same painter is not done in XOR.
void end(QPainter* painter) { painter->setCompositionMode(QPainter::CompositionMode_SourceOver); }

void put_points(os_dc dc, const std::vector<QPoint>& points, uint32_t colour, int rop)
{
    if (points.empty()) return;
    QPainter* painter = begin(dc, rop);
    if (!painter) return;
    QPen pen(to_qcolor(colour));
    pen.setWidth(1);
    // A cosmetic pen of width 1 stays one pixel wide whatever the painter's transform, so each
    // point is one pixel.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawPoints(points.data(), static_cast<int>(points.size()));
    end(painter);
}

// The pixels of a line from one end to the other, the last one left out.
void line_points(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<QPoint>* out)
{
    // The differences are 64-bit because the span between two int32 ends, such as -2^31 and
    // 2^31-1, overflows int32.
    int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
    int64_t dy = -std::llabs(static_cast<int64_t>(y1) - y0);
    int32_t sx = x0 < x1 ? 1 : -1;
    int32_t sy = y0 < y1 ? 1 : -1;
    // Trace for (0,0) to (3,1): dx 3, dy -1, error 2. The loop gives (0,0), then (1,0) with error
    // 1, then (2,1) with error 3. It steps to (3,1) with error 2 and stops there.
    int64_t error = dx + dy;
    int32_t x = x0;
    int32_t y = y0;
    // The loop ends on reaching the end point before pushing it, which leaves it out; equal ends
    // give no points, so nothing is drawn.
    while (x != x1 || y != y1) {
        out->push_back(QPoint(x, y));
        int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

}  // namespace

void os_draw_line(os_dc dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int rop)
{
    std::vector<QPoint> points;
    line_points(x0, y0, x1, y1, &points);
    put_points(dc, points, colour, rop);
}

void os_draw_point(os_dc dc, int32_t x, int32_t y, uint32_t colour, int rop)
{
    put_points(dc, {QPoint(x, y)}, colour, rop);
}

void os_draw_rect(os_dc dc, const os_rect* rect, uint32_t colour, int rop)
{
    if (rect->right <= rect->left || rect->bottom <= rect->top) return;
    QPainter* painter = begin(dc, rop);
    if (!painter) return;
    // Width and height are right minus left and bottom minus top, so left 2 and right 5 covers x
    // 2, 3 and 4.
    painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                      to_qcolor(colour));
    end(painter);
}

void os_draw_polygon(os_dc dc, const os_point* points, int count, uint32_t colour, int rop)
{
    // Fewer than three points enclose no area.
    if (count < 3) return;
    QPainter* painter = begin(dc, rop);
    if (!painter) return;
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    painter->setPen(Qt::NoPen);
    painter->setBrush(to_qcolor(colour));
    // WindingFill fills areas where the outline crosses itself, where odd-even filling would leave
    // holes.
    painter->drawPolygon(polygon, Qt::WindingFill);
    painter->setBrush(Qt::NoBrush);
    end(painter);
}

void os_draw_circle(os_dc dc, int32_t x, int32_t y, int32_t radius, uint32_t colour, int rop)
{
    // Radius 0 gives only the centre pixel: all eight mirrors coincide and the duplicate removal
    // keeps one.
    if (radius < 0) return;
    std::vector<QPoint> points;
    // Midpoint circle, one octant mirrored eight ways; duplicates on the diagonals are dropped.
    int32_t ox = radius;
    int32_t oy = 0;
    // Trace for radius 1: the points are (1,0), (0,1), (-1,0) and (0,-1), each twice. Then oy
    // becomes 1, error 0 takes the else branch and ox becomes 0, ending the loop.
    int32_t error = 1 - radius;
    while (ox >= oy) {
        const QPoint octants[8] = {{ox, oy}, {oy, ox}, {-oy, ox}, {-ox, oy}, {-ox, -oy}, {-oy, -ox}, {oy, -ox}, {ox, -oy}};
        for (const QPoint& point : octants) points.push_back(QPoint(x + point.x(), y + point.y()));
        ++oy;
        if (error < 0) {
            error += 2 * oy + 1;
        } else {
            --ox;
            error += 2 * (oy - ox) + 1;
        }
    }
    // Sorting by row and then column puts equal points next to each other, which std::unique
    // needs. Besides the diagonals, oy 0 also makes (ox,0) appear twice.
    std::sort(points.begin(), points.end(),
              [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    put_points(dc, points, colour, rop);
}

void os_draw_sector(os_dc dc, int32_t x, int32_t y, int32_t radius, int32_t from_dx, int32_t from_dy,
                    int32_t to_dx, int32_t to_dy, uint32_t colour, int rop)
{
    // Unlike the circle, radius 0 draws nothing.
    if (radius <= 0) return;
    QPainter* painter = begin(dc, rop);
    if (!painter) return;
    // Angles anticlockwise from the positive x axis as seen on the screen (y downwards).
    double from = std::atan2(-static_cast<double>(from_dy), static_cast<double>(from_dx)) * 180.0 / M_PI;
    double to = std::atan2(-static_cast<double>(to_dy), static_cast<double>(to_dx)) * 180.0 / M_PI;
    double span = to - from;
    while (span <= 0) span += 360.0;
    painter->setPen(Qt::NoPen);
    painter->setBrush(to_qcolor(colour));
    // drawPie takes angles in sixteenths of a degree, hence the rounding of the values times 16.
    painter->drawPie(QRectF(x - radius, y - radius, 2.0 * radius, 2.0 * radius), static_cast<int>(std::lround(from * 16)),
                     static_cast<int>(std::lround(span * 16)));
    painter->setBrush(Qt::NoBrush);
    end(painter);
}

void os_invert_checker_rect(os_dc dc, const os_rect* rect)
{
    if (rect->right <= rect->left || rect->bottom <= rect->top) return;
    QPainter* painter = begin(dc, OS_ROP_XOR);
    if (!painter) return;
    // Built once on first use and kept. XOR with white flips the pixels where row plus column is
    // even; XOR with black leaves the others.
    static const QImage pattern = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                image.setPixel(column, row, (row + column) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000);
        return image;
    }();
    QBrush brush(pattern);
    // The pattern is anchored at the painter's origin rather than at the rectangle, so repeated or
    // overlapping calls hit the same pixels.
    painter->setBrushOrigin(0, 0);
    painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), brush);
    end(painter);
}

void os_invert_dotted_frame(os_dc dc, const os_rect* rect)
{
    if (rect->right <= rect->left || rect->bottom <= rect->top) return;
    std::vector<QPoint> points;
    const int32_t right = rect->right - 1;
    const int32_t bottom = rect->bottom - 1;
    auto add = [&points](int32_t x, int32_t y) {
        // Only pixels whose x + y is even are dotted, so the dots keep one phase along every edge
        // and at the corners.
        if (((x + y) & 1) == 0) points.push_back(QPoint(x, y));
    };
    for (int32_t x = rect->left; x <= right; ++x) {
        add(x, rect->top);
        // In a rectangle one row high the bottom row is the top row; adding it again would XOR
        // each pixel twice and cancel it.
        if (bottom != rect->top) add(x, bottom);
    }
    // The side loops skip the top and bottom rows, which the first loop already covers.
    for (int32_t y = rect->top + 1; y < bottom; ++y) {
        add(rect->left, y);
        if (right != rect->left) add(right, y);
    }
    put_points(dc, points, 0xFFFFFF, OS_ROP_XOR);
}

void os_draw_pixels(os_dc dc, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                    int32_t stride, bool masked)
{
    if (width <= 0 || height <= 0 || !pixels || stride < width) return;
    QPainter* painter = begin(dc, OS_ROP_COPY);
    if (!painter) return;
    // The image reads the caller's pixels in place, with rows of stride times 4 bytes, so the
    // buffer must stay valid until drawImage returns.
    QImage view(reinterpret_cast<const uchar*>(pixels), width, height, static_cast<qsizetype>(stride) * 4,
                masked ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Unmasked pixels use Source, so they replace the background outright instead of blending with
    // it.
    painter->setCompositionMode(masked ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    painter->drawImage(QPoint(x, y), view);
    end(painter);
}

void os_draw_flush() {}
