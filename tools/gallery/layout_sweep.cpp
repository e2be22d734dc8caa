/*
 * Checks the laid-out geometry of each matching view in every look and at every size chosen for
 * it. layoutSweep loops over the combinations, and faultsOf builds a new window for each one, so
 * no state carries over from an earlier size. Faults are printed per combination but counted per
 * view.
 */
#include "layout_sweep.h"

#include "gallery.h"
#include "language_sweep.h"

#include "core/theme/app_theme.h"
#include "support/layout_check.h"

#include <QApplication>

#include <cstdio>

namespace orv::gallery {

namespace {

// A view this wide or wider is a page of the window; a narrower one is a
// card, sheet or panel shown at its own size.
constexpr int kPageWidth = 880;

std::vector<QSize> sizesOf(const Entry& entry)
{
    // A width of 879 is checked once per look at its own size; 880 is checked at both window
    // sizes.
    if (entry.size.width() < kPageWidth)
        return {entry.size};
    return {QSize(960, 640), QSize(1280, 800)};
}

QStringList faultsOf(const Entry& entry, const Look& look, QSize size)
{
    AppTheme::apply(AppTheme::of(look.dark, look.locale()), qApp);
    QWidget window;
    prepare(window, entry, look);
    // prepare has already applied the entry's own size, so the size under test must replace it
    // before the view is built.
    window.resize(size);
    entry.build(window, look);
    test::settleLayouts();
    QStringList faults = test::layoutFaults(window);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Keeps only visible dialogs whose parent sits in this window.
        if (top == &window || !top->isVisible() || !top->parentWidget() || top->parentWidget()->window() != &window)
            continue;
        faults += test::layoutFaults(*top);
        top->hide();
    }
    return faults;
}

} // namespace

int layoutSweep(const QString& filter)
{
    int faulty = 0;
    for (const auto& entry : entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        bool sound = true;
        for (const auto& look : looks()) {
            for (const QSize size : sizesOf(entry)) {
                const QStringList faults = faultsOf(entry, look, size);
                if (faults.isEmpty())
                    continue;
                sound = false;
                std::printf("%s %s %dx%d:\n", qPrintable(entry.name), qPrintable(look.name()), size.width(), size.height());
                for (const QString& fault : faults)
                    std::printf("  %s\n", qPrintable(fault));
            }
        }
        // A page has eight checks, four looks by two sizes, yet adds at most 1 however many fail.
        faulty += sound ? 0 : 1;
    }
    return faulty;
}

} // namespace orv::gallery
