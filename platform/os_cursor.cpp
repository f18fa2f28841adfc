// The current pointer shape, shown over every window of the program (as the one system pointer is).
#include "platform/os_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "platform/os_app.h"
#include "platform/os_display_qt.h"

// A record is either a system shape or one made from an image; qt_shape is Qt::BitmapCursor only
// for image records, and only those use image and the hot spot. shape is what os_cursor_shape
// reports.
struct os_cursor_record {
    int shape;
    Qt::CursorShape qt_shape;
    QImage image = {};    // pointers made from images
    int32_t hot_x = 0, hot_y = 0;
};

namespace {

// Entries sit in enum order, so os_load_cursor can index the table by shape directly.
// OS_CURSOR_SIZE and OS_CURSOR_SIZEALL share a Qt shape but stay distinct handles.
const os_cursor_record cursors[OS_CURSOR_COUNT] = {
    {OS_CURSOR_ARROW, Qt::ArrowCursor},        {OS_CURSOR_APPSTARTING, Qt::BusyCursor},
    {OS_CURSOR_CROSS, Qt::CrossCursor},        {OS_CURSOR_HELP, Qt::WhatsThisCursor},
    {OS_CURSOR_IBEAM, Qt::IBeamCursor},        {OS_CURSOR_ICON, Qt::DragMoveCursor},
    {OS_CURSOR_NO, Qt::ForbiddenCursor},       {OS_CURSOR_SIZE, Qt::SizeAllCursor},
    {OS_CURSOR_SIZEALL, Qt::SizeAllCursor},    {OS_CURSOR_SIZENESW, Qt::SizeBDiagCursor},
    {OS_CURSOR_SIZENS, Qt::SizeVerCursor},     {OS_CURSOR_SIZENWSE, Qt::SizeFDiagCursor},
    {OS_CURSOR_SIZEWE, Qt::SizeHorCursor},     {OS_CURSOR_UPARROW, Qt::UpArrowCursor},
    {OS_CURSOR_WAIT, Qt::WaitCursor},
};
// What current holds while the pointer is hidden; os_set_cursor and os_get_cursor turn it back
// into null, so callers never receive it.
const os_cursor_record hidden{-1, Qt::BlankCursor};

os_hcursor current = &cursors[OS_CURSOR_ARROW];
// Set once an override cursor has been pushed; later calls change that entry instead of pushing
// more.
bool overriding = false;

QCursor qcursor_of(os_hcursor cursor)
{
    if (cursor->qt_shape == Qt::BitmapCursor)
        return QCursor(QPixmap::fromImage(cursor->image), cursor->hot_x, cursor->hot_y);
    return QCursor(cursor->qt_shape);
}

}  // namespace

os_hcursor os_load_cursor(int shape)
{
    if (shape < 0 || shape >= OS_CURSOR_COUNT) return nullptr;
    return &cursors[shape];
}

os_hcursor os_set_cursor(os_hcursor cursor)
{
    // The replaced pointer is taken before current changes, with the hidden record reported as
    // null.
    os_hcursor previous = current == &hidden ? nullptr : current;
    os_hcursor wanted = cursor ? cursor : &hidden;
    if (wanted == current) return previous;
    current = wanted;
    // Before the application starts, only current is recorded and nothing is pushed to Qt.
    if (!os_app_started()) return previous;
    // One override cursor stands for the system's single pointer; windows choose it through
    // WM_SETCURSOR as the pointer moves.
    if (overriding)
        QGuiApplication::changeOverrideCursor(qcursor_of(wanted));
    else
        QGuiApplication::setOverrideCursor(qcursor_of(wanted));
    overriding = true;
    // Flushing shows the new pointer at once rather than after the event loop runs.
    os_display_flush();
    return previous;
}

os_hcursor os_get_cursor() { return current == &hidden ? nullptr : current; }

int os_cursor_shape(os_hcursor cursor) { return cursor ? cursor->shape : -1; }

os_hcursor os_create_cursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y)
{
    if (!pixels || width < 1 || height < 1 || width > 256 || height > 256) return nullptr;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image.setPixel(x, y, pixels[static_cast<size_t>(y) * width + x]);
    return new os_cursor_record{OS_CURSOR_IMAGE, Qt::BitmapCursor, image, hot_x, hot_y};
}

void os_destroy_cursor(os_hcursor cursor)
{
    // Only image records are heap-allocated; table entries and the hidden record are static and
    // must not be deleted.
    if (!cursor || cursor->shape != OS_CURSOR_IMAGE) return;
    // Switching to the arrow first keeps current from pointing at freed memory.
    if (current == cursor) os_set_cursor(&cursors[OS_CURSOR_ARROW]);
    delete cursor;
}
