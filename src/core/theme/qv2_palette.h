#pragma once
#include <QColor>

#include <concepts>
#include <functional>

class QWidget;

namespace orv {

// Background and foreground of a pill or chip; the foreground colours its
// dot, icon and text.
struct Qv2Pill {
    QColor bg;
    QColor fg;
    friend bool operator==(const Qv2Pill&, const Qv2Pill&) = default;
};

// Brand colours, the same in both themes.
namespace brand {
inline constexpr QRgb primary = 0xFF72C6A2;
inline constexpr QRgb primaryDark = 0xFF4FA888;
// The glow under a raised primary button.
inline constexpr QRgb primaryGlow = 0x4D72C6A2;
inline constexpr QRgb amber = 0xFFD98A12;
inline constexpr QRgb messaging = 0xFF25D366;
inline constexpr QRgb messagingHover = 0xFF1DA851;
// The logo's tile and its dot.
inline constexpr QRgb logoAmber = 0xFFFDB813;
inline constexpr QRgb logoAmberDot = 0xFFFABC2A;
} // namespace brand

// (name, dark, light) of every plain colour.
#define ORV_QV2_COLORS(X)                                   \
    X(appBg, 0xFF12161A, 0xFFEEF0EB)                        \
    X(mainBg, 0xFF0E1216, 0xFFF3F4EF)                       \
    X(sidebarBg, 0xFF171C21, 0xFFFBFAF8)                    \
    X(card, 0xFF191F24, 0xFFFFFFFF)                         \
    X(cardBorder, 0xFF2A313A, 0xFFE6E7E1)                   \
    X(sheet, 0xFF1E211F, 0xFFFFFFFF)                        \
    X(pickerBg, 0xFF1C2228, 0xFFFFFFFF)                     \
    X(pickerShadow, 0x80000000, 0x29000000)                 \
    X(pickerRowSelBg, 0x1F72C6A2, 0xFFE8F6F0)               \
    X(modalBarrier, 0x99060A08, 0x5916201A)                 \
    X(text, 0xFFE9EDE8, 0xFF16201A)                         \
    X(heading, 0xFFF2F5F0, 0xFF16201A)                      \
    X(muted, 0xFF8F968D, 0xFF7A7F76)                        \
    X(mutedLight, 0xFF7C837A, 0xFF9AA097)                   \
    X(border, 0xFF262C33, 0xFFE7E8E2)                       \
    X(divider, 0xFF242A31, 0xFFE4E6DF)                      \
    X(searchBorder, 0xFF2F373F, 0xFFE3E5DE)                 \
    X(hover, 0xFF242A31, 0xFFECEAE6)                        \
    X(btnText, 0xFFCDD4CB, 0xFF41463F)                      \
    X(btnSubtleText, 0xFFAAB1A8, 0xFF586059)                \
    X(btnGhostBg, 0xFF1D242A, 0xFFFFFFFF)                   \
    X(btnGhostBorder, 0xFF333B44, 0xFFD7DAD4)               \
    X(btnHover, 0xFF232A31, 0xFFF4F3EF)                     \
    X(outlineBtnBg, 0x00000000, 0xFFFFFFFF)                 \
    X(outlineBtnFg, 0xFFCDD4CB, 0xFF2B322B)                 \
    X(outlineBtnBorder, 0xFF3A424B, 0xFFC4C9BE)             \
    X(endVisitBg, 0xFFEEF2EC, 0xFF20271F)                   \
    X(endVisitFg, 0xFF16201A, 0xFFFFFFFF)                   \
    X(endVisitHover, 0xFFFFFFFF, 0xFF2A2E2C)                \
    X(danger, 0xFFDC2626, 0xFFDC2626)                       \
    X(dangerBg, 0x33DC2626, 0xFFFEF2F2)                     \
    X(navText, 0xFFA6ADA3, 0xFF5B6058)                      \
    X(navActiveText, 0xFF7FD3B0, 0xFF4FA888)                \
    X(navHover, 0xFF222932, 0xFFF0EFEA)                     \
    X(navActiveBg, 0x2472C6A2, 0xFFE8F6F0)                  \
    X(winFg, 0xFFEDEDED, 0xFF1B1B1B)                        \
    X(winActiveFg, 0xFFBDBDBD, 0xFF5A5A5A)                  \
    X(subtleHoverBg, 0x0FFFFFFF, 0x0D000000)                \
    X(subtleActiveBg, 0x08FFFFFF, 0x08000000)               \
    X(segTrack, 0xFF10151A, 0xFFDDDFD8)                     \
    X(segThumb, 0xFF2A313A, 0xFFFFFFFF)                     \
    X(segThumbShadow, 0x66000000, 0x260E201A)               \
    X(docCardBg, 0x1A72C6A2, 0xFFE8F6F0)                    \
    X(docCardBorder, 0x4272C6A2, 0xFFCFE9DD)                \
    X(compCardBg, 0xFF14191D, 0xFFFAF9F6)                   \
    X(compCardBorder, 0xFF242A31, 0xFFEBECE6)               \
    X(compNumBg, 0xFF222932, 0xFFEDEEE8)                    \
    X(noteChipBg, 0xFF141A1F, 0xFFF3F4EF)                   \
    X(doneChipText, 0xFF63CF98, 0xFF2E9E6B)                 \
    X(vitalsPendBorder, 0xFF414A53, 0xFFBCC2B7)             \
    X(vitalsPendHoverBorder, 0xFF4C5660, 0xFFA7AE9F)       \
    X(amberDot, 0xFFD99016, 0xFFD99016)                     \
    X(dockShadow, 0x60000000, 0x1E000000)                   \
    X(chatAccent, 0xFF5FD68C, 0xFF1FA855)                   \
    X(chatAccentBg, 0x2922C35E, 0xFFE4F6EA)                 \
    X(chatAvatarFg, 0xFF63CF98, 0xFF2BB365)                 \
    X(chatThreadBg, 0xFF0B141A, 0xFFEFEAE2)                 \
    X(chatThreadDoodle, 0x14C7D8CE, 0x1FB0A794)             \
    X(chatBubbleShadow, 0x40000000, 0x14000000)             \
    X(chatInBubble, 0xFF202C33, 0xFFFFFFFF)                 \
    X(chatOutBubble, 0xFF005C4B, 0xFFD9FDD3)                \
    X(chatShimmerBase, 0xFF232A31, 0xFFDED9CF)              \
    X(chatShimmerHighlight, 0xFF323A42, 0xFFF3F0EA)         \
    X(chatMeta, 0xFFC2CCC6, 0xFF5E665C)                     \
    X(chatReadTicks, 0xFF9DE3FF, 0xFF1A6796)                \
    X(chatFailedTicks, 0xFFFFB4AD, 0xFFC0392B)

// (name, dark bg, dark fg, light bg, light fg) of every pill.
#define ORV_QV2_PILLS(X)                                                    \
    X(pillRed, 0x26E05A50, 0xFFF0928A, 0xFFFDECEA, 0xFFC0392B)              \
    X(pillBlue, 0x293B72D9, 0xFF7AA8F0, 0xFFE9F1FE, 0xFF3B72D9)             \
    X(pillAmber, 0x26E0B03C, 0xFFE0B45F, 0xFFFBF0D8, 0xFFA06A08)            \
    X(pillTeal, 0x290E8F86, 0xFF5FD0C6, 0xFFE1F5F2, 0xFF0E8F86)             \
    X(pillPaid, 0x292E9E6B, 0xFF63CF98, 0xFFE7F6EE, 0xFF2E9E6B)             \
    X(pillNeutral, 0xFF222932, 0xFF9AA197, 0xFFF0F1EC, 0xFF7A7F76)          \
    X(greenChip, 0x292E9E6B, 0xFF7FD3B0, 0xFFE7F6EE, 0xFF4FA888)            \
    X(amberChip, 0x29E0B03C, 0xFFE0B45F, 0xFFF6E6C8, 0xFF8A5A06)            \
    X(neutralChip, 0xFF262C33, 0xFFA6ADA3, 0xFFE8E9E3, 0xFF5B6058)          \
    X(numMuted, 0xFF1C2228, 0xFF7C837A, 0xFFF4F5F0, 0xFF9AA097)             \
    X(numNeutral, 0xFF222932, 0xFFE0E5DF, 0xFFEDEEE8, 0xFF2B322B)           \
    X(genderMale, 0x293B82F6, 0xFF8AB6F9, 0xFFE9F1FD, 0xFF3B82F6)           \
    X(genderFemale, 0x29EC4899, 0xFFF48FC1, 0xFFFDEDF5, 0xFFEC4899)

// The colour set of the current design: every colour has a dark and a light
// value; widgets ask for keys, never for literals.
class Qv2Palette {
public:
    explicit constexpr Qv2Palette(bool dark) : dark_(dark) {}

    // The palette of a widget follows the brightness of the theme it is shown
    // under (its QPalette), not the stored preference; a widget that set a
    // palette of its own (a label's text colour) is shown under its parent's.
    static Qv2Palette of(const QWidget* widget);

    constexpr bool isDark() const { return dark_; }

#define ORV_QV2_COLOR_GETTER(name, d, l) \
    QColor name() const { return QColor::fromRgba(dark_ ? QRgb(d) : QRgb(l)); }
    ORV_QV2_COLORS(ORV_QV2_COLOR_GETTER)
#undef ORV_QV2_COLOR_GETTER

#define ORV_QV2_PILL_GETTER(name, db, df, lb, lf)                                      \
    Qv2Pill name() const                                                              \
    {                                                                                 \
        return dark_ ? Qv2Pill{QColor::fromRgba(QRgb(db)), QColor::fromRgba(QRgb(df))} \
                     : Qv2Pill{QColor::fromRgba(QRgb(lb)), QColor::fromRgba(QRgb(lf))}; \
    }
    ORV_QV2_PILLS(ORV_QV2_PILL_GETTER)
#undef ORV_QV2_PILL_GETTER

    // The fills of the messaging avatars; the index wraps.
    static constexpr int chatAvatarFills = 8;
    QColor chatAvatarFill(int index) const;

private:
    bool dark_;
};

// A colour at the given opacity (0..1) of its own alpha.
QColor withOpacity(QColor c, double opacity);

// A colour (or a pill) a widget keeps: its role in the design palette,
// looked up in the theme the widget is shown under each time it is used, so
// a theme switch reaches it; or a fixed value, the same in both themes (a
// brand colour, white on a brand fill).
template <class T>
class Qv2Themed {
public:
    using Role = T (Qv2Palette::*)() const;
    Qv2Themed() = default;
    Qv2Themed(Role role) : role_(role) {}
    // A plain colour converts: it is the same in both themes.
    Qv2Themed(QColor fixed) requires std::same_as<T, QColor> : fixed_(fixed) {}
    Qv2Themed(Qt::GlobalColor fixed) requires std::same_as<T, QColor> : fixed_(fixed) {}
    static Qv2Themed fixed(T value)
    {
        Qv2Themed t;
        t.fixed_ = std::move(value);
        return t;
    }
    // A value made from the palette (a pill's foreground, a role at an opacity).
    static Qv2Themed from(std::function<T(const Qv2Palette&)> make)
    {
        Qv2Themed t;
        t.make_ = std::move(make);
        return t;
    }

    bool followsTheme() const { return role_ || make_; }
    T in(const Qv2Palette& p) const;
    // In the theme the widget is shown under.
    T of(const QWidget* widget) const { return followsTheme() ? in(Qv2Palette::of(widget)) : fixed_; }

private:
    T fixed_{};
    Role role_ = nullptr;
    std::function<T(const Qv2Palette&)> make_;
};

extern template class Qv2Themed<QColor>;
extern template class Qv2Themed<Qv2Pill>;
using Qv2Color = Qv2Themed<QColor>;
using Qv2PillColor = Qv2Themed<Qv2Pill>;

} // namespace orv
