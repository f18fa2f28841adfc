// The Qt side of a device context (platform/ only): drawing code reaches its painter here.
#pragma once
#include <QPainter>

#include "platform/os_dc.h"

// The painter of a live context, clipped as the context is; null for a null context.
QPainter* os_dc_painter(os_dc dc);
