/*
 * Builds each matching view in a fresh light window, in English and then Arabic, and adds up the
 * faults found in it and in its visible dialogs.
 */
#include "accessibility_sweep.h"

#include "gallery.h"
#include "language_sweep.h"

#include "core/theme/app_theme.h"
#include "support/accessibility_faults.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace orv::gallery {

int accessibilitySweep(const QString& filter)
{
    int faults = 0;
    for (const Entry& entry : entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        for (const bool arabic : {false, true}) {
            const Look look{false, arabic};
            // Applied before the window exists, so the view is built under the right theme and
            // language.
            AppTheme::apply(AppTheme::of(false, look.locale()), qApp);
            QWidget window;
            prepare(window, entry, look);
            entry.build(window, look);
            settle();
            QStringList found = test::accessibilityFaults(window);
            // Dialogs are top-level widgets of their own; the parent's window tells which belong
            // to this view.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != &window && top->isVisible() && top->parentWidget() && top->parentWidget()->window() == &window)
                    found << test::accessibilityFaults(*top);
            // Runs after the dialogs are read, because hidden ones would be skipped above.
            closeDialogsOf(window);
            for (const QString& fault : found)
                std::printf("%s, %s: %s\n", qPrintable(entry.name), qPrintable(look.name()), qPrintable(fault));
            faults += int(found.size());
        }
    }
    return faults;
}

} // namespace orv::gallery
