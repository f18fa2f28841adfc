// The preview: the last quick scan of the whole area, with the area to scan marked on it; dragging
// across it marks a new area.
#pragma once
#include <QImage>
#include <QRectF>
#include <QWidget>
#include <functional>

#include "platform/sane/core/scan_types.h"

class ScanPreview : public QWidget {
public:
    explicit ScanPreview(QWidget* parent = nullptr);
    // The whole area the device can scan and the area marked, in the device's units (millimetres).
    void set_area(const QRectF& whole, const QRectF& marked);
    // The picture of a preview scan (covering the whole area); an empty page clears it.
    void set_page(const ScanPage& page);
    // Called with the new area when the user has marked one.
    std::function<void(const QRectF& marked)> on_marked;
    QSize sizeHint() const override { return QSize(220, 280); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF paper() const;  // where the whole area is drawn
    QPointF to_area(const QPointF& point) const;
    QPointF to_widget(const QPointF& point) const;

    QImage picture_;
    QRectF whole_{0, 0, 210, 297};
    QRectF marked_;
    bool dragging_ = false;
    QPointF anchor_;
};

// The page as a picture for the screen.
QImage scan_page_image(const ScanPage& page);
