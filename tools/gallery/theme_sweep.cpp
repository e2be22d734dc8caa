/*
 * Tests a theme switch by painting a view twice and comparing the pixels. For one entry and
 * direction, compare() builds the view in the first theme, switches the application, and records
 * it with surfacesOf(); it then builds a second window directly in the target theme and records
 * that. differences() pairs the two records by index, so both must list surfaces and widgets in
 * the same order. The theme is application-wide state, so the first window has to be recorded
 * before anything changes it again, and pending work is settled before each record.
 */
#include "theme_sweep.h"

#include "gallery.h"
#include "language_sweep.h"

#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace orv::gallery {

namespace {

// One surface (the window or a dialog it opened) as painted, with its visible
// widgets in creation order, where each stands on it and the nearest of
// them that holds it. Kept as values: a switch may have a widget replaced
// and deleted later.
struct Surface {
    QImage image;
    // paths, rects and holders run in parallel: index k is the same widget in all three. A holder
    // is an index into these lists, or -1 when no listed widget is above.
    QStringList paths;
    QList<QRect> rects;
    QList<qsizetype> holders;
};

// Gives for example "QFrame > QLabel#title", outermost first. The window itself is left out, so
// paths from two windows can be compared. Siblings of one class without object names share a path.
QString pathOf(const QWidget* w)
{
    QStringList parts;
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        QString part = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            part += u'#' + w->objectName();
        parts.prepend(part);
    }
    return parts.join(QStringLiteral(" > "));
}

// The window comes first, then the visible top-level widgets whose parent sits in it. That parent
// test also keeps the dialogs of the other compared window out, since both windows are open at
// once.
QList<Surface> surfacesOf(QWidget& window)
{
    QList<QWidget*> tops{&window};
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && top->parentWidget() && top->parentWidget()->window() == &window)
            tops << top;
    QList<Surface> out;
    for (QWidget* top : tops) {
        Surface s;
        // A fixed 32-bit format, because sameRegion() reads the rows as QRgb.
        s.image = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect bounds(QPoint(0, 0), top->size());
        QList<QWidget*> widgets;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // findChildren also descends into dialogs parented here; those are surfaces of their
            // own and are skipped by the window test.
            if (!w->isVisible() || w->window() != top)
                continue;
            widgets << w;
            s.paths << pathOf(w);
            // Clipped to the surface so that sameRegion() does not read past the image. A widget
            // wholly outside gets an empty rectangle, which compares as equal.
            s.rects << QRect(w->mapTo(top, QPoint(0, 0)), w->size()).intersected(bounds);
        }
        for (QWidget* w : widgets) {
            qsizetype holder = -1;
            for (QWidget* up = w->parentWidget(); up && holder < 0 && up != top; up = up->parentWidget())
                holder = widgets.indexOf(up);
            s.holders << holder;
        }
        out << s;
    }
    return out;
}

bool sameRegion(const QImage& a, const QImage& b, const QRect& r)
{
    if (a.size() != b.size())
        return false;
    // QRect's bottom and right are inclusive: a top of 10 and a height of 20 cover rows 10 to 29,
    // hence <=.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (la[x] != lb[x])
                return false;
    }
    return true;
}

// The innermost widgets of `switched` that paint otherwise than their twins
// of `built`: a widget whose own area differs while none of its visible
// descendants' does.
QStringList differences(const QList<Surface>& switched, const QList<Surface>& built)
{
    if (switched.size() != built.size())
        return {QStringLiteral("  the view opened %1 surfaces, built in the theme %2").arg(switched.size()).arg(built.size())};
    QStringList out;
    for (qsizetype i = 0; i < switched.size(); ++i) {
        const Surface& a = switched[i];
        const Surface& b = built[i];
        if (a.image == b.image)
            continue;
        // With other widgets or another size, index k would no longer mean the same widget on both
        // sides, so the surface gets one general line instead.
        if (a.paths != b.paths || a.image.size() != b.image.size()) {
            out << QStringLiteral("  surface %1 holds other widgets than the view built in the theme").arg(i);
            continue;
        }
        const qsizetype n = a.paths.size();
        std::vector<char> differs(std::size_t(n), 0);
        // A widget that moved or changed size counts as differing without a look at its pixels.
        for (qsizetype k = 0; k < n; ++k)
            differs[std::size_t(k)] = a.rects[k] == b.rects[k] ? !sameRegion(a.image, b.image, a.rects[k]) : true;
        // A widget holding a differing one is not named itself.
        std::vector<char> holdsDiffering(std::size_t(n), 0);
        // A changed label also changes the area of the frame and the tab around it. Marking all
        // holders upwards leaves only the label to be named.
        for (qsizetype k = 0; k < n; ++k)
            if (differs[std::size_t(k)])
                for (qsizetype up = a.holders[k]; up >= 0; up = a.holders[up])
                    holdsDiffering[std::size_t(up)] = 1;
        bool named = false;
        for (qsizetype k = 0; k < n; ++k) {
            if (differs[std::size_t(k)] && !holdsDiffering[std::size_t(k)]) {
                out << QStringLiteral("  ") + a.paths[k];
                named = true;
            }
        }
        // The images differ but no widget's area does, so the difference lies in pixels that no
        // listed widget covers.
        if (!named)
            out << QStringLiteral("  the window's own background");
    }
    return out;
}

void applyLook(const Look& look)
{
    AppTheme::apply(AppTheme::of(look.dark, look.locale()), qApp);
}

QStringList compare(const Entry& entry, bool fromDark)
{
    const Look from{fromDark, false};
    const Look to{!fromDark, false};
    applyLook(from);
    QWidget switchedWindow;
    prepare(switchedWindow, entry, from);
    entry.build(switchedWindow, from);
    settle();
    // As the client switches: the application's theme changes and reaches
    // every widget without rebuilding it; the shell's own background follows.
    applyLook(to);
    QPalette palette = switchedWindow.palette();
    palette.setColor(QPalette::Window, Qv2Palette(to.dark).mainBg());
    switchedWindow.setPalette(palette);
    settle();
    const QList<Surface> switched = surfacesOf(switchedWindow);

    // Created only after the switched window was recorded. From here on both are open, and the
    // dialogs of both are closed once the comparison is done.
    QWidget builtWindow;
    prepare(builtWindow, entry, to);
    builtWindow.move(switchedWindow.pos());
    entry.build(builtWindow, to);
    settle();
    const QStringList out = differences(switched, surfacesOf(builtWindow));
    closeDialogsOf(switchedWindow);
    closeDialogsOf(builtWindow);
    return out;
}

} // namespace

int themeSweep(const QString& filter)
{
    // Counted per direction: a view that differs both ways adds 2. The filter is a case-sensitive
    // part of the name, and an empty one lets all entries through.
    int differing = 0;
    for (const Entry& entry : entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        for (const bool fromDark : {false, true}) {
            const QStringList diff = compare(entry, fromDark);
            if (diff.isEmpty())
                continue;
            ++differing;
            std::printf("differs: %s, %s\n%s\n", qPrintable(entry.name), fromDark ? "dark to light" : "light to dark",
                        qPrintable(diff.join(u'\n')));
        }
    }
    return differing;
}

} // namespace orv::gallery
