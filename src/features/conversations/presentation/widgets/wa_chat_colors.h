#pragma once
#include "core/theme/qv2_palette.h"

#include <QColor>
#include <QString>

class QWidget;

namespace orv {

// The messaging screens' colours by their use there: the accent, bubbles,
// the thread wallpaper and the avatar fills, per theme, from the palette.
class WaChatColors {
public:
    static constexpr int kAvatarFills = Qv2Palette::chatAvatarFills;

    explicit constexpr WaChatColors(bool dark) : dark_(dark) {}
    // The colours of the theme a widget is shown under.
    static WaChatColors of(const QWidget* widget);

    constexpr bool isDark() const { return dark_; }

    QColor accent() const { return palette().chatAccent(); }
    QColor accentBg() const { return palette().chatAccentBg(); }
    QColor avatarFg() const { return palette().chatAvatarFg(); }
    QColor threadBg() const { return palette().chatThreadBg(); }
    QColor threadDoodle() const { return palette().chatThreadDoodle(); }
    QColor bubbleShadow() const { return palette().chatBubbleShadow(); }
    QColor inBubble() const { return palette().chatInBubble(); }
    QColor outBubble() const { return palette().chatOutBubble(); }
    // The loading placeholders of the inbox and the thread.
    QColor shimmerBase() const { return palette().chatShimmerBase(); }
    QColor shimmerHighlight() const { return palette().chatShimmerHighlight(); }

    QColor avatarFill(int index) const { return palette().chatAvatarFill(index); }
    // The same phone gets the same fill on every screen and in every run.
    QColor avatarFillForPhone(const QString& phone) const { return avatarFill(avatarIndexForPhone(phone)); }
    // hash = hash × 31 + unit over the UTF-16 units, low 31 bits kept; mod 8.
    static int avatarIndexForPhone(const QString& phone);

private:
    constexpr Qv2Palette palette() const { return Qv2Palette(dark_); }

    bool dark_;
};

} // namespace orv
