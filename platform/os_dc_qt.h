// The Qt side of a device context (platform/ only): drawing code reaches its painter here.
#pragma once
#include <QImage>
#include <QPainter>

#include "platform/os_dc.h"

// The painter of a live context, clipped as the context is; null for a null context.
QPainter* os_dc_painter(os_dc dc);

// A context that draws on IMAGE (owner-drawn items, off-screen pictures), and ending it. The image
// must outlive the context.
os_dc os_dc_on_image(QImage* image);
void os_dc_image_end(os_dc dc);
// A context that draws on DEVICE (a printer's page) clipped to CLIP, device pixels; ended with
// os_dc_image_end. Null when painting on the device cannot begin.
os_dc os_dc_on_device(QPaintDevice* device, const QRect& clip);
