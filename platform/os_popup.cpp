// Pop-up texts as tool tips.
#include "platform/os_popup.h"

#include <QApplication>
#include <QFont>
#include <QToolTip>
#include <string>

#include "platform/os_app.h"

namespace {
// Keeps its own copy of the last text, so that os_text_popup_shown can return a pointer that still
// holds after the caller's string is gone.
std::string shown;
}

bool os_show_text_popup(int32_t x, int32_t y, const char* text, const char* face, int32_t points)
{
    if (!os_app_start(0, nullptr)) return false;
    QFont font = QApplication::font();
    if (face && *face) font.setFamily(QString::fromUtf8(face));
    if (points > 0) font.setPointSize(points);
    QToolTip::setFont(font);
    // A null text is stored and shown as the empty string.
    shown = text ? text : "";
    QToolTip::showText(QPoint(x, y), QString::fromUtf8(shown.c_str()));
    return true;
}

const char* os_text_popup_shown() { return shown.c_str(); }
