#pragma once
#include <QColor>

namespace orv::sheet {

// The colours of printed sheets: paper colours, the same in both themes.
inline const QColor ink{0x0F, 0x17, 0x2A};
inline const QColor muted{0x64, 0x74, 0x8B};
inline const QColor rule{0xE2, 0xE8, 0xF0};
inline const QColor cardBorder{0xE7, 0xEB, 0xF0};
inline const QColor titleBar{0x1E, 0x2A, 0x3A};
inline const QColor green{0x16, 0xA3, 0x4A};
inline const QColor blue{0x25, 0x63, 0xEB};
inline const QColor white{0xFF, 0xFF, 0xFF};
// The small labels on the title bar.
inline const QColor barLabel{0xAE, 0xB9, 0xC7};
// Pills: red, green and grey fills with their ink.
inline const QColor redPill{0xFE, 0xE2, 0xE2};
inline const QColor redPillInk{0xB9, 0x1C, 0x1C};
inline const QColor greenPill{0xDC, 0xFC, 0xE7};
inline const QColor greenPillInk{0x15, 0x80, 0x3D};
inline const QColor greyPill{0xE2, 0xE8, 0xF0};
inline const QColor greyPillInk{0x33, 0x41, 0x55};

} // namespace orv::sheet
