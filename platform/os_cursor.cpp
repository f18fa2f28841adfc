// The current pointer shape, shown over every window of the program (as the one system pointer is).
#include "platform/os_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/os_app.h"
#include "platform/os_display_qt.h"

struct os_cursor_record {
    int shape;
    Qt::CursorShape qt_shape;
};

namespace {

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
const os_cursor_record hidden{-1, Qt::BlankCursor};

os_hcursor current = &cursors[OS_CURSOR_ARROW];
bool overriding = false;

}  // namespace

os_hcursor os_load_cursor(int shape)
{
    if (shape < 0 || shape >= OS_CURSOR_COUNT) return nullptr;
    return &cursors[shape];
}

os_hcursor os_set_cursor(os_hcursor cursor)
{
    os_hcursor previous = current == &hidden ? nullptr : current;
    os_hcursor wanted = cursor ? cursor : &hidden;
    if (wanted == current) return previous;
    current = wanted;
    if (!os_app_started()) return previous;
    // One override cursor stands for the system's single pointer; windows choose it through
    // WM_SETCURSOR as the pointer moves.
    if (overriding)
        QGuiApplication::changeOverrideCursor(QCursor(wanted->qt_shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(wanted->qt_shape));
    overriding = true;
    os_display_flush();
    return previous;
}

os_hcursor os_get_cursor() { return current == &hidden ? nullptr : current; }

int os_cursor_shape(os_hcursor cursor) { return cursor ? cursor->shape : -1; }
