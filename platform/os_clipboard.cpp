// The clipboard on the window system's clipboard: an offer is a mime-data object whose formats are
// made by the owner window when a program asks for them; reading turns the desktop's formats back
// into ours.
#include "platform/os_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_window.h"

namespace {

// The name each format is offered under.
struct FormatName {
    uint32_t format;
    const char* mime;
};
const FormatName offered_names[] = {
    {OS_CF_PNG, "image/png"},
    {OS_CF_BMP, "image/bmp"},
    {OS_CF_TEXT, "text/plain;charset=utf-8"},
};
// The names programs give bitmaps with a file header.
const char* const bitmap_names[] = {"image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/x-MS-bmp", "image/x-win-bitmap"};

const char* offered_name(uint32_t format)
{
    for (const FormatName& name : offered_names)
        if (name.format == format) return name.mime;
    return nullptr;
}

// One offer: its formats, and the bytes of those made so far. Qt owns it once it is on the
// clipboard and deletes it when the content is replaced or another program takes the clipboard.
class Offer : public QMimeData {
public:
    Offer(os_hwnd owner, uint64_t serial, std::vector<uint32_t> formats)
        : owner_(owner), serial_(serial), formats_(std::move(formats))
    {
    }
    ~Offer() override { os_post_message(owner_, WM_DESTROYCLIPBOARD, static_cast<os_wparam>(serial_), 0); }

    uint64_t serial() const { return serial_; }
    bool holds(uint32_t format) const
    {
        for (uint32_t each : formats_)
            if (each == format) return true;
        return false;
    }
    void set(uint32_t format, QByteArray bytes) const { made_[format] = std::move(bytes); }

    // A bitmap offered without a PNG is offered as PNG too, first: many programs take pictures only
    // as PNG. The window system converts the bitmap, so the pixels are the bitmap's.
    bool derives_png() const { return holds(OS_CF_BMP) && !holds(OS_CF_PNG); }

    QStringList formats() const override
    {
        QStringList names;
        if (derives_png()) names << QStringLiteral("image/png");
        for (uint32_t format : formats_)
            if (const char* mime = offered_name(format)) names << QString::fromLatin1(mime);
        // Plain text is asked for under both names.
        if (holds(OS_CF_TEXT)) names << QStringLiteral("text/plain");
        return names;
    }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override
    {
        uint32_t format = 0;
        for (uint32_t each : formats_) {
            const char* name = offered_name(each);
            if (name && (mime == QLatin1String(name) || (each == OS_CF_TEXT && mime == QLatin1String("text/plain"))))
                format = each;
        }
        if (!format && derives_png() && mime == QLatin1String("image/png")) return derived_png();
        if (!format) return {};
        const QByteArray* made = made_of(format);
        if (!made) return QByteArray();
        if (format == OS_CF_TEXT) return QString::fromUtf8(*made);
        return *made;
    }

private:
    // The bytes of FORMAT, made once, when first asked for: the owner supplies them while this call
    // waits. Null when the owner made none.
    const QByteArray* made_of(uint32_t format) const
    {
        if (made_.find(format) == made_.end())
            os_send_message(owner_, WM_RENDERFORMAT, format, static_cast<os_lparam>(serial_));
        auto made = made_.find(format);
        return made == made_.end() ? nullptr : &made->second;
    }
    // The bitmap as PNG; nothing when the bitmap could not be made or read.
    QByteArray derived_png() const
    {
        if (png_.isEmpty()) {
            const QByteArray* bitmap = made_of(OS_CF_BMP);
            QImage image;
            if (!bitmap || !image.loadFromData(*bitmap, "BMP")) return QByteArray();
            QBuffer buffer(&png_);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) png_.clear();
        }
        return png_;
    }

    os_hwnd owner_;
    uint64_t serial_;
    std::vector<uint32_t> formats_;
    mutable std::map<uint32_t, QByteArray> made_;
    mutable QByteArray png_;
};

QPointer<Offer> current;
uint64_t last_serial = 0;
bool refuse_next = false;

QClipboard* clipboard()
{
    if (!os_app_started()) return nullptr;
    return QGuiApplication::clipboard();
}

const QMimeData* content()
{
    QClipboard* board = clipboard();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

QString bitmap_name(const QMimeData* data)
{
    for (const char* name : bitmap_names)
        if (data->hasFormat(QLatin1String(name))) return QLatin1String(name);
    return {};
}

// The local files the content names: the URL list, else a text whose every line is a file: URL.
std::vector<std::string> local_files(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) return {};
            paths.push_back(url.toLocalFile().toStdString());
        }
        return paths;
    }
    if (!data->hasText()) return paths;
    const QStringList lines = data->text().split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QUrl url(line, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) return {};
        paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

void put_word(std::vector<char>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// IMAGE as a bitmap without file header: 40-byte header, then 24-bit rows from the bottom up.
bool dib_of(const QImage& source, std::vector<char>* out)
{
    if (source.isNull()) return false;
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const uint64_t width = static_cast<uint64_t>(image.width());
    const uint64_t height = static_cast<uint64_t>(image.height());
    const uint64_t row_bytes = (width * 24 + 31) / 32 * 4;
    const uint64_t total = 40 + row_bytes * height;
    if (image.isNull() || total > UINT32_MAX) return false;
    out->assign(static_cast<size_t>(total), 0);
    put_word(*out, 0, 40);
    put_word(*out, 4, static_cast<uint32_t>(width));
    put_word(*out, 8, static_cast<uint32_t>(height));
    put_word(*out, 12, 1 | (24u << 16));
    put_word(*out, 20, static_cast<uint32_t>(row_bytes * height));
    put_word(*out, 24, static_cast<uint32_t>(image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 0));
    put_word(*out, 28, static_cast<uint32_t>(image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 0));
    for (uint64_t y = 0; y < height; ++y) {
        const uchar* from = image.constScanLine(static_cast<int>(height - 1 - y));
        char* to = out->data() + 40 + y * row_bytes;
        for (uint64_t x = 0; x < width; ++x) {
            to[3 * x] = static_cast<char>(from[3 * x + 2]);
            to[3 * x + 1] = static_cast<char>(from[3 * x + 1]);
            to[3 * x + 2] = static_cast<char>(from[3 * x]);
        }
    }
    return true;
}

}  // namespace

uint64_t os_clipboard_offer(os_hwnd owner, const uint32_t* formats)
{
    QClipboard* board = clipboard();
    if (!board || !os_is_window(owner)) {
        os_set_last_error(board ? EBADF : OS_ERROR_NO_DISPLAY);
        return 0;
    }
    if (refuse_next) {
        refuse_next = false;
        os_set_last_error(EBUSY);
        return 0;
    }
    std::vector<uint32_t> list;
    for (const uint32_t* format = formats; format && *format; ++format)
        if (offered_name(*format)) list.push_back(*format);
    auto* offer = new Offer(owner, ++last_serial, std::move(list));
    board->setMimeData(offer, QClipboard::Clipboard);
    // The window system may refuse the clipboard to us; then another program still holds it, and
    // what it offers is left alone.
    if (board->mimeData(QClipboard::Clipboard) != offer) {
        os_set_last_error(EBUSY);
        return 0;
    }
    current = offer;
    return offer->serial();
}

bool os_clipboard_set_data(uint64_t serial, uint32_t format, const void* data, size_t length)
{
    if (!current || current->serial() != serial || !current->holds(format)) return false;
    current->set(format, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length)));
    return true;
}

bool os_clipboard_owns(uint64_t serial)
{
    return serial && current && current->serial() == serial && content() == current.data();
}

bool os_clipboard_has(uint32_t format)
{
    const QMimeData* data = content();
    if (!data) return false;
    switch (format) {
    case OS_CF_PNG: return data->hasFormat(QStringLiteral("image/png"));
    case OS_CF_BMP: return !bitmap_name(data).isEmpty();
    case OS_CF_DIB: return data->hasImage();
    case OS_CF_TEXT: return data->hasText();
    case OS_CF_FILES: return !local_files(data).empty();
    default: return false;
    }
}

bool os_clipboard_get(uint32_t format, os_clipboard_consumer consumer, void* context)
{
    const QMimeData* data = content();
    if (!data) return false;
    QByteArray bytes;
    switch (format) {
    case OS_CF_PNG: bytes = data->data(QStringLiteral("image/png")); break;
    case OS_CF_BMP: {
        const QString name = bitmap_name(data);
        if (!name.isEmpty()) bytes = data->data(name);
        break;
    }
    case OS_CF_DIB: {
        if (!data->hasImage()) return false;
        // A picture that cannot be decoded is still there: it is handed over as no bytes, which no
        // reader takes for a picture.
        std::vector<char> dib;
        if (!dib_of(qvariant_cast<QImage>(data->imageData()), &dib)) dib.clear();
        consumer(dib.data(), dib.size(), context);
        return true;
    }
    case OS_CF_TEXT:
        if (!data->hasText()) return false;
        bytes = data->text().toUtf8();
        bytes.append('\0');
        break;
    case OS_CF_FILES: {
        std::string list;
        for (const std::string& path : local_files(data)) list.append(path).push_back('\0');
        if (list.empty()) return false;
        consumer(list.data(), list.size(), context);
        return true;
    }
    default: return false;
    }
    if (bytes.isEmpty()) return false;
    consumer(bytes.constData(), static_cast<size_t>(bytes.size()), context);
    return true;
}

void os_clipboard_refuse_next_offer() { refuse_next = true; }
