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

} // namespace orv::sheet
