// Icons from embedded resources or the desktop's standard pictures, and image lists.
#include "platform/os_icon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_dc_qt.h"
#include "platform/os_error.h"
#include "platform/os_resource.h"

namespace {

struct Standard {
    const char* name;
    QStyle::StandardPixmap pixmap;
};
// These names are matched without regard to case and before any resource is looked up, so an ICON
// resource carrying one of these names is never used.
const Standard standard_icons[] = {
    {"sys:warning", QStyle::SP_MessageBoxWarning},
    {"sys:question", QStyle::SP_MessageBoxQuestion},
    {"sys:information", QStyle::SP_MessageBoxInformation},
    {"sys:error", QStyle::SP_MessageBoxCritical},
    {"sys:application", QStyle::SP_DesktopIcon},
};

// The picture of NAME at SIZE pixels, or a null image.
QImage icon_image(const char* name, int32_t size)
{
    // Only sizes 1 to 1024 are served; anything else gives a null image.
    if (!name || !*name || size <= 0 || size > 1024) return QImage();
    for (const Standard& entry : standard_icons) {
        if (strcasecmp(entry.name, name) != 0) continue;
        if (!os_app_start(0, nullptr)) return QImage();
        QIcon icon = QApplication::style()->standardIcon(entry.pixmap);
        // The style needs a running application. The pixmap is scaled again because it may come
        // back smaller than asked.
        return icon.pixmap(size, size).toImage().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const void* data = nullptr;
    size_t bytes = 0;
    if (!os_find_resource(name, "ICON", &data, &bytes)) return QImage();
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(data), static_cast<int>(bytes))) return QImage();
    // Scaling ignores the aspect ratio, so a 32 x 16 picture asked for at 24 is stretched to 24 x
    // 24.
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A disabled look: each pixel turned to a light grey of its brightness, half transparent.
QImage greyed(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // White (grey 255) stays 255 and black becomes 128; an alpha of 255 becomes 127.
            int grey = 128 + qGray(row[x]) / 2;
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) / 2);
        }
    }
    return image;
}

bool draw_image(os_dc dc, const QImage& image, int32_t x, int32_t y, bool grey)
{
    QPainter* painter = os_dc_painter(dc);
    if (!painter || !painter->isActive()) return false;
    // SourceOver lets transparent parts show what is already drawn. The mode stays set on the
    // painter afterwards.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPoint(x, y), grey ? greyed(image) : image);
    return true;
}

struct ImageList {
    int32_t width, height;
    std::vector<QImage> images;
};
// Handles come from next_list, which starts at 1 and only grows, so 0 is never a handle and a
// destroyed handle is not reused.
std::map<int32_t, ImageList> lists;
int32_t next_list = 1;

}  // namespace

bool os_icon_exists(const char* name)
{
    for (const Standard& entry : standard_icons)
        if (name && strcasecmp(entry.name, name) == 0) return true;
    const void* data = nullptr;
    size_t bytes = 0;
    return name && os_find_resource(name, "ICON", &data, &bytes);
}

bool os_draw_icon(os_dc dc, const char* name, int32_t x, int32_t y, int32_t size, bool grey)
{
    QImage image = icon_image(name, size);
    if (image.isNull()) {
        os_set_last_error(OS_ERROR_RESOURCE_NOT_FOUND);
        return false;
    }
    return draw_image(dc, image, x, y, grey);
}

int32_t os_image_list_create(int32_t width, int32_t height)
{
    // Each side must be between 1 and 256.
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return 0;
    int32_t handle = next_list++;
    lists[handle] = ImageList{width, height, {}};
    return handle;
}

int32_t os_image_list_add(int32_t list, const uint32_t* pixels)
{
    auto it = lists.find(list);
    if (it == lists.end() || !pixels) return -1;
    ImageList& entry = it->second;
    QImage image(entry.width, entry.height, QImage::Format_ARGB32);
    // Precondition: PIXELS holds width x height values row by row with no padding. For a 16 x 16
    // list that is 256 values, with row y starting at y*16.
    for (int32_t y = 0; y < entry.height; ++y)
        std::copy(pixels + static_cast<size_t>(y) * entry.width, pixels + static_cast<size_t>(y + 1) * entry.width,
                  reinterpret_cast<uint32_t*>(image.scanLine(y)));
    entry.images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return static_cast<int32_t>(entry.images.size() - 1);
}

int32_t os_image_list_add_icon(int32_t list, const char* name)
{
    auto it = lists.find(list);
    if (it == lists.end()) return -1;
    // The icon is made at the larger side and then scaled without keeping its aspect, so a 32 x 16
    // list gets a 32 x 32 icon squashed to 32 x 16.
    QImage image = icon_image(name, std::max(it->second.width, it->second.height));
    if (image.isNull()) return -1;
    it->second.images.push_back(image.scaled(it->second.width, it->second.height));
    return static_cast<int32_t>(it->second.images.size() - 1);
}

bool os_image_list_draw(int32_t list, int32_t index, os_dc dc, int32_t x, int32_t y, bool grey)
{
    auto it = lists.find(list);
    // Rejects a negative index or one past the last picture.
    if (it == lists.end() || index < 0 || static_cast<size_t>(index) >= it->second.images.size()) return false;
    return draw_image(dc, it->second.images[static_cast<size_t>(index)], x, y, grey);
}

bool os_image_list_size(int32_t list, int32_t* out_width, int32_t* out_height)
{
    auto it = lists.find(list);
    if (it == lists.end()) return false;
    *out_width = it->second.width;
    *out_height = it->second.height;
    return true;
}

void os_image_list_destroy(int32_t list) { lists.erase(list); }
