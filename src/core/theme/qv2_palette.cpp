#include "core/theme/qv2_palette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace orv {

Qv2Palette Qv2Palette::of(const QWidget* widget)
{
    const QPalette pal = widget ? widget->palette() : QGuiApplication::palette();
    // A dark theme has a dark window behind light text.
    return Qv2Palette(pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness());
}

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace orv
