/*
 * Decides whether a widget is shown dark or light and resolves design colours accordingly. The
 * brightness comes from comparing window and text lightness in the widget's QPalette, after
 * climbing past widgets with a palette of their own.
 */
#include "core/theme/qv2_palette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <array>

namespace orv {

namespace {
constexpr std::array<QRgb, Qv2Palette::chatAvatarFills> kChatAvatarLightFills = {
    0xFF2F9E8F, 0xFFD1567F, 0xFF7C5AC4, 0xFFD98A34, 0xFF3C84D0, 0xFF5CA85C, 0xFFC45454, 0xFF0E9BA8};
constexpr std::array<QRgb, Qv2Palette::chatAvatarFills> kChatAvatarDarkFills = {
    0xFF2A8D80, 0xFFBB4D72, 0xFF6F51B0, 0xFFC27B2F, 0xFF3676BB, 0xFF529653, 0xFFB04B4B, 0xFF0D8A96};
} // namespace

Qv2Palette Qv2Palette::of(const QWidget* widget)
{
    while (widget && widget->testAttribute(Qt::WA_SetPalette) && !widget->isWindow() && widget->parentWidget())
        widget = widget->parentWidget();
    const QPalette pal = widget ? widget->palette() : QGuiApplication::palette();
    // A dark theme has a dark window behind light text.
    return Qv2Palette(pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness());
}

QColor Qv2Palette::chatAvatarFill(int index) const
{
    const auto& fills = dark_ ? kChatAvatarDarkFills : kChatAvatarLightFills;
    // Index 9 gives fill 1; the index must not be negative.
    return QColor::fromRgba(fills[std::size_t(index % chatAvatarFills)]);
}

QColor withOpacity(QColor c, double opacity)
{
    // Scales the existing alpha: half opaque at 0.5 becomes a quarter.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

template <class T>
T Qv2Themed<T>::in(const Qv2Palette& p) const
{
    // A role comes before a make function, and the fixed value is used when neither is set.
    if (role_)
        return (p.*role_)();
    return make_ ? make_(p) : fixed_;
}

// The template body is visible only here, so another value type needs its own instantiation.
template class Qv2Themed<QColor>;
template class Qv2Themed<Qv2Pill>;

} // namespace orv
