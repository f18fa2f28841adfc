// Fonts as QFonts sized in pixels, and text drawn through the context's painter.
#include "platform/os_font.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/os_app.h"
#include "platform/os_dc_qt.h"
#include "platform/os_font_qt.h"

// The QFont carries the pixel size, and em keeps the character height, which os_font_metrics
// subtracts from the cell height to get the internal leading.
struct os_font_record {
    QFont font;
    int32_t em;   // the character height in pixels
};

namespace {

// The lowest byte is red, then green, then blue: 0x00FF8040 gives red 0x40, green 0x80 and blue
// 0xFF.
QColor to_qcolor(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// A null font means the application font; before the application starts, that is FALLBACK's own
// default QFont. The result may be FALLBACK itself, so FALLBACK must outlive the returned
// reference.
const QFont& font_of(os_font font, QFont* fallback)
{
    if (font) return font->font;
    if (os_app_started()) *fallback = QApplication::font();
    return *fallback;
}

// Reads at most LENGTH bytes and stops at the first NUL; a null text, or a LENGTH of 0 or less,
// gives an empty string.
QString text_of(const char* text, int32_t length)
{
    if (!text || length <= 0) return QString();
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, static_cast<size_t>(length))));
}

}  // namespace

// A HEIGHT below 0 is the em size in pixels, one above 0 is the cell height, and 0 takes the
// application font's size; the first two are capped at 4096. A WIDTH above 0 sets the average
// character width through the stretch factor. Returns null when the application cannot start.
os_font os_font_create(const char* face, int32_t height, int32_t width, int32_t weight, bool italic, bool underline)
{
    if (!os_app_start(0, nullptr)) return nullptr;
    auto* record = new os_font_record{QApplication::font(), 0};
    QFont& font = record->font;
    if (face && *face) font.setFamily(QString::fromUtf8(face));
    if (weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(italic);
    font.setUnderline(underline);
    if (height < 0) {
        record->em = std::min(-height, 4096);
    } else if (height > 0) {
        // A cell height: the largest em size whose cell fits.
        int32_t cell = std::min(height, 4096);
        int32_t em = cell;
        font.setPixelSize(em);
        while (em > 1 && QFontMetrics(font).height() > cell) font.setPixelSize(--em);
        record->em = em;
    } else {
        QFontInfo info(font);
        record->em = std::max(info.pixelSize(), 1);
    }
    font.setPixelSize(std::max(record->em, 1));
    if (width > 0) {
        int32_t natural = QFontMetrics(font).averageCharWidth();
        // Stretch is a percentage of the natural width: a WIDTH of 6 with a natural average of 8
        // gives 75.
        if (natural > 0) font.setStretch(std::clamp(width * 100 / natural, 1, 4000));
    }
    return record;
}

void os_font_delete(os_font font) { delete font; }

// Created once on first use and kept for the program's life. If the application cannot start it
// stays null, and the next call tries again.
os_font os_font_default()
{
    static os_font record = nullptr;
    if (!record && os_app_start(0, nullptr)) record = os_font_create(nullptr, 0, 0, 0, false, false);
    return record;
}

bool os_font_metrics(os_font font, os_text_metrics* out_metrics)
{
    if (!os_app_started()) return false;
    QFont fallback;
    const QFont& qfont = font_of(font, &fallback);
    QFontMetrics metrics(qfont);
    int32_t em = font ? font->em : QFontInfo(qfont).pixelSize();
    out_metrics->ascent = metrics.ascent();
    out_metrics->descent = metrics.descent();
    out_metrics->height = metrics.ascent() + metrics.descent();
    // For example, ascent 13 plus descent 3 is 16, so with em 13 the internal leading is 3; it
    // never goes below 0.
    out_metrics->internal_leading = std::max(out_metrics->height - em, 0);
    out_metrics->external_leading = std::max(metrics.leading(), 0);
    out_metrics->max_char_width = metrics.maxWidth();
    out_metrics->ave_char_width = metrics.averageCharWidth();
    return true;
}

// OUT_FACE gets the family Qt actually resolved, cut to SIZE-1 bytes, and OUT_POINTS the point
// size rounded to the nearest whole number, so 9.6 becomes 10. Before the application starts, the
// face is empty and the points are 0.
void os_font_describe(os_font font, char* out_face, int size, int32_t* out_points)
{
    if (size > 0) out_face[0] = '\0';
    *out_points = 0;
    if (!os_app_started()) return;
    QFont fallback;
    const QFont& qfont = font_of(font, &fallback);
    QFontInfo info(qfont);
    QByteArray face = info.family().toUtf8();
    if (size > 0) {
        size_t length = std::min(static_cast<size_t>(face.size()), static_cast<size_t>(size - 1));
        std::memcpy(out_face, face.constData(), length);
        out_face[length] = '\0';
    }
    *out_points = static_cast<int32_t>(info.pointSizeF() + 0.5);
}

int32_t os_text_width(os_font font, const char* text, int32_t length)
{
    if (!os_app_started()) return 0;
    QFont fallback;
    return QFontMetrics(font_of(font, &fallback)).horizontalAdvance(text_of(text, length));
}

// Returns the drawn width, or 0 without an active painter. OS_TA_CENTER serves as the mask for the
// horizontal bits and OS_TA_BASELINE for the vertical ones; any other value leaves x as the left
// edge and y as the top.
int32_t os_text_draw(os_dc dc, int32_t x, int32_t y, const char* text, int32_t length, const os_text_style* style)
{
    QPainter* painter = os_dc_painter(dc);
    if (!painter || !painter->isActive()) return 0;
    QFont fallback;
    const QFont& qfont = font_of(style->font, &fallback);
    QFontMetrics metrics(qfont);
    QString string = text_of(text, length);
    int32_t width = metrics.horizontalAdvance(string);
    int32_t left = x;
    switch (style->align & OS_TA_CENTER) {
    case OS_TA_RIGHT: left = x - width; break;
    case OS_TA_CENTER: left = x - width / 2; break;
    default: break;
    }
    // Top alignment: with y at 10 and an ascent of 12, the baseline is 22.
    int32_t baseline = y + metrics.ascent();
    switch (style->align & OS_TA_BASELINE) {
    case OS_TA_BOTTOM: baseline = y - metrics.descent(); break;
    case OS_TA_BASELINE: baseline = y; break;
    default: break;
    }
    // Source-over, so the text blends whatever composition mode earlier drawing left on the
    // painter.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The background box covers the line from the ascent above the baseline to the descent below
    // it.
    if (style->opaque)
        painter->fillRect(QRect(left, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                          to_qcolor(style->background));
    painter->setFont(qfont);
    painter->setPen(to_qcolor(style->colour));
    painter->drawText(QPoint(left, baseline), string);
    return width;
}

// Returns by value, so the copy outlives the local fallback.
QFont os_font_qfont(os_font font)
{
    QFont fallback;
    return font_of(font, &fallback);
}
