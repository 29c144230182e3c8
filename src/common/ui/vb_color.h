// Colours of the original platform (0x00BBGGRR) to and from QColor.
#pragma once

#include "common/vb.h"

#include <QColor>

inline QColor vbColor(uint32_t bgr) { return QColor(int(bgr & 255), int((bgr >> 8) & 255), int((bgr >> 16) & 255)); }
inline uint32_t toVbColor(const QColor &c) { return RGB(c.red(), c.green(), c.blue()); }
