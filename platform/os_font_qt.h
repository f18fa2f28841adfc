// The Qt side of fonts (platform/ only): the QFont a font handle stands for.
#pragma once
#include <QFont>

#include "platform/os_font.h"

// The QFont of FONT, or the application's font for null.
QFont os_font_qfont(os_font font);
