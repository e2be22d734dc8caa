/*
 * Resolves the theme of a widget and picks avatar fills from one of two tables. The index computed
 * from a phone does not depend on the theme, so a contact keeps its slot when the theme changes.
 */
#include "features/conversations/presentation/shared/wa_chat_colors.h"

#include "core/theme/qv2_palette.h"

#include <array>

namespace orv {

namespace {
// Both tables must keep the same order, as one index reads either.
constexpr std::array<QRgb, WaChatColors::kAvatarFills> kLightFills = {
    0xFF2F9E8F, 0xFFD1567F, 0xFF7C5AC4, 0xFFD98A34, 0xFF3C84D0, 0xFF5CA85C, 0xFFC45454, 0xFF0E9BA8};
constexpr std::array<QRgb, WaChatColors::kAvatarFills> kDarkFills = {
    0xFF2A8D80, 0xFFBB4D72, 0xFF6F51B0, 0xFFC27B2F, 0xFF3676BB, 0xFF529653, 0xFFB04B4B, 0xFF0D8A96};
} // namespace

WaChatColors WaChatColors::of(const QWidget* widget)
{
    return WaChatColors(Qv2Palette::of(widget).isDark());
}

// Indexes above 7 wrap, so 9 gives slot 1; a negative index is not allowed.
QColor WaChatColors::avatarFill(int index) const
{
    const auto& fills = dark_ ? kDarkFills : kLightFills;
    return QColor::fromRgba(fills[std::size_t(index % kAvatarFills)]);
}

int WaChatColors::avatarIndexForPhone(const QString& phone)
{
    quint32 hash = 0;
    // For "+1" the units are 43 and 49: 43 × 31 + 49 = 1382, and 1382 mod 8 is slot 6. An empty
    // phone gives slot 0.
    for (const QChar unit : phone)
        hash = (hash * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return int(hash % kAvatarFills);
}

} // namespace orv
