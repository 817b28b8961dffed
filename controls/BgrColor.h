#pragma once

#include <QColor>

namespace velmira {

// Colours stored in the form 0x00BBGGRR.
inline QColor colorFromBgr(unsigned value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace velmira
