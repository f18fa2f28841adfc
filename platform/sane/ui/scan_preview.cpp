// Drawing the preview and marking an area on it.
#include "platform/sane/ui/scan_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Wraps the page's bytes in a QImage without copying, with bytes_per_row as the stride so padded
// rows are read correctly. It then returns a deep copy, so the picture no longer points into
// page.data. Any kind other than Colour or Grey is read as one bit per pixel.
QImage scan_page_image(const ScanPage& page)
{
    if (page.width < 1 || page.height < 1) return QImage();
    QImage::Format format = page.kind == ScanPageKind::Colour ? QImage::Format_RGB888
                            : page.kind == ScanPageKind::Grey ? QImage::Format_Grayscale8
                                                              : QImage::Format_Mono;
    QImage image(page.data.data(), page.width, page.height, static_cast<qsizetype>(page.bytes_per_row), format);
    // In the one-bit format, bit 0 draws white and bit 1 draws black.
    if (format == QImage::Format_Mono) image.setColorTable({0xFFFFFFFFu, 0xFF000000u});
    return image.copy();
}

ScanPreview::ScanPreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 200);
    setCursor(Qt::CrossCursor);
}

void ScanPreview::set_area(const QRectF& whole, const QRectF& marked)
{
    // A whole area with no width or height is ignored and the previous one kept, so paper() and
    // the conversions never divide by zero; the marked area is always taken as given.
    if (whole.width() > 0 && whole.height() > 0) whole_ = whole;
    marked_ = marked;
    update();
}

void ScanPreview::set_page(const ScanPage& page)
{
    picture_ = scan_page_image(page);
    update();
}

QRectF ScanPreview::paper() const
{
    QRectF room = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Scales the whole area by one factor to fit the widget less a 4-pixel margin, then centres
    // it. Example: 210 × 297 in a 228 × 208 widget gives room 220 × 200 and scale min(1.048,
    // 0.673) = 0.673, so about 141 × 200, centred across.
    double scale = std::min(room.width() / whole_.width(), room.height() / whole_.height());
    QSizeF size(whole_.width() * scale, whole_.height() * scale);
    return QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QPointF ScanPreview::to_area(const QPointF& point) const
{
    QRectF on = paper();
    double x = whole_.left() + (point.x() - on.left()) / on.width() * whole_.width();
    double y = whole_.top() + (point.y() - on.top()) / on.height() * whole_.height();
    // Clamping keeps a drag that goes past the paper's edge stopped at that edge of the whole
    // area.
    return QPointF(std::clamp(x, whole_.left(), whole_.right()), std::clamp(y, whole_.top(), whole_.bottom()));
}

QPointF ScanPreview::to_widget(const QPointF& point) const
{
    QRectF on = paper();
    // The inverse of to_area, without clamping.
    return QPointF(on.left() + (point.x() - whole_.left()) / whole_.width() * on.width(),
                   on.top() + (point.y() - whole_.top()) / whole_.height() * on.height());
}

void ScanPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QRectF on = paper();
    painter.fillRect(on, Qt::white);
    // The picture is stretched over the whole paper, since a preview covers the whole area.
    if (!picture_.isNull()) painter.drawImage(on, picture_);
    painter.setPen(QPen(palette().dark().color(), 1));
    painter.drawRect(on);
    // With no marked area, nothing is dimmed or outlined.
    if (marked_.width() > 0 && marked_.height() > 0) {
        QRectF box(to_widget(marked_.topLeft()), to_widget(marked_.bottomRight()));
        // Everything outside the area is dimmed.
        QPainterPath outside;
        outside.addRect(on);
        QPainterPath inside;
        inside.addRect(box);
        painter.fillPath(outside.subtracted(inside), QColor(255, 255, 255, 150));
        // A wide white line under the thin dashed one keeps the outline visible on dark and light
        // pictures alike.
        painter.setPen(QPen(Qt::white, 3));
        painter.drawRect(box);
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.drawRect(box);
    }
}

void ScanPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    // A press starts a new, empty area at the pressed point; on_marked is called only on release.
    anchor_ = to_area(event->position());
    marked_ = QRectF(anchor_, anchor_);
    update();
}

void ScanPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    marked_ = QRectF(anchor_, to_area(event->position())).normalized();
    update();
}

void ScanPreview::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag is ignored, and the drag goes on.
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    marked_ = QRectF(anchor_, to_area(event->position())).normalized();
    // A click without a drag marks the whole area again.
    if (marked_.width() < whole_.width() / 100 || marked_.height() < whole_.height() / 100) marked_ = whole_;
    update();
    if (on_marked) on_marked(marked_);
}
