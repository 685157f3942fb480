// The sixteen colours of a PC colour text screen, indexed by the colour
// numbers of a cell attribute (foreground bits 0-3, background bits 4-6).
#pragma once

#include <QColor>

inline QColor PcColour(unsigned index) {
    static constexpr QRgb colours[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    return QColor::fromRgb(colours[index & 15]);
}
