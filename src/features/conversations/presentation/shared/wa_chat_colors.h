#pragma once
#include <QColor>
#include <QString>

class QWidget;

namespace orv {

// The messaging screens' own colours beside the application palette: the
// accent, bubbles, the thread wallpaper and the avatar fills, per theme.
class WaChatColors {
public:
    static constexpr int kAvatarFills = 8;

    explicit constexpr WaChatColors(bool dark) : dark_(dark) {}
    // The colours of the theme a widget is shown under.
    static WaChatColors of(const QWidget* widget);

    constexpr bool isDark() const { return dark_; }

    QColor accent() const { return pick(0xFF5FD68C, 0xFF1FA855); }
    QColor accentBg() const { return pick(0x2922C35E, 0xFFE4F6EA); }
    QColor avatarFg() const { return pick(0xFF63CF98, 0xFF2BB365); }
    QColor threadBg() const { return pick(0xFF0B141A, 0xFFEFEAE2); }
    QColor threadDoodle() const { return pick(0x14C7D8CE, 0x1FB0A794); }
    QColor bubbleShadow() const { return pick(0x40000000, 0x14000000); }
    QColor inBubble() const { return pick(0xFF202C33, 0xFFFFFFFF); }
    QColor outBubble() const { return pick(0xFF005C4B, 0xFFD9FDD3); }
    // The loading placeholders of the inbox and the thread.
    QColor shimmerBase() const { return pick(0xFF232A31, 0xFFDED9CF); }
    QColor shimmerHighlight() const { return pick(0xFF323A42, 0xFFF3F0EA); }

    QColor avatarFill(int index) const;
    // The same phone gets the same fill on every screen and in every run.
    QColor avatarFillForPhone(const QString& phone) const { return avatarFill(avatarIndexForPhone(phone)); }
    // hash = hash × 31 + unit over the UTF-16 units, low 31 bits kept; mod 8.
    static int avatarIndexForPhone(const QString& phone);

private:
    QColor pick(QRgb dark, QRgb light) const { return QColor::fromRgba(dark_ ? dark : light); }

    bool dark_;
};

} // namespace orv
