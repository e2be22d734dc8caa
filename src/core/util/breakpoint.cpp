/*
 * Maps a width to a size class; the widget overload measures the enclosing window and passes its
 * width to the numeric one.
 */
#include "core/util/breakpoint.h"

#include <QWidget>

#include <cmath>

namespace orv {

Breakpoint breakpointOf(double width)
{
    // NaN fails every "<" test, so this states the fallback openly instead of leaving it to the
    // last return.
    if (std::isnan(width))
        return Breakpoint::tabletLandscape;
    if (width < 600)
        return Breakpoint::phone;
    if (width < 840)
        return Breakpoint::tabletPortrait;
    return Breakpoint::tabletLandscape;
}

Breakpoint breakpointOf(const QWidget* widget)
{
    // A null widget becomes NaN and so tabletLandscape.
    const QWidget* window = widget ? widget->window() : nullptr;
    return breakpointOf(window ? double(window->width()) : std::nan(""));
}

QString toString(Breakpoint breakpoint)
{
    switch (breakpoint) {
    case Breakpoint::phone: return QStringLiteral("Breakpoint.phone");
    case Breakpoint::tabletPortrait: return QStringLiteral("Breakpoint.tabletPortrait");
    case Breakpoint::tabletLandscape: return QStringLiteral("Breakpoint.tabletLandscape");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("Breakpoint.tabletLandscape");
}

} // namespace orv
