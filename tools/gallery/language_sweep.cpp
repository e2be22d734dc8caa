#include "language_sweep.h"

#include "gallery.h"
#include "visible_texts.h"

#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"

#include <QApplication>

#include <cstdio>

namespace orv::gallery {

namespace {

// The view built in `from` and switched to the other language.
QStringList switched(const Entry& entry, bool fromArabic)
{
    const Look from{false, fromArabic};
    AppTheme::apply(AppTheme::of(false, from.locale()), qApp);
    QWidget window;
    prepare(window, entry, from);
    entry.build(window, from);
    settle();
    // As the client switches: the window takes the application's language
    // and direction, and the new ones reach every widget without rebuilding it.
    window.unsetLocale();
    window.unsetLayoutDirection();
    const Look to{false, !fromArabic};
    AppTheme::apply(AppTheme::of(false, to.locale()), qApp);
    settle();
    QStringList texts = visibleTexts(window);
    closeDialogsOf(window);
    return texts;
}

// The view built in the other language from the data of `fromArabic`.
QStringList built(const Entry& entry, bool fromArabic)
{
    const Look to{false, !fromArabic, fromArabic};
    AppTheme::apply(AppTheme::of(false, to.locale()), qApp);
    QWidget window;
    prepare(window, entry, to);
    entry.build(window, to);
    settle();
    QStringList texts = visibleTexts(window);
    closeDialogsOf(window);
    return texts;
}

} // namespace

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A window sized, themed and localized for the look, as the gallery renders it.
void prepare(QWidget& window, const Entry& entry, const Look& look)
{
    window.setObjectName(QStringLiteral("galleryWindow"));
    window.setLocale(look.locale());
    window.setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qv2Palette(look.dark).mainBg());
    window.setPalette(palette);
    window.resize(entry.size);
    window.show();
}

void closeDialogsOf(QWidget& window)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->parentWidget() && top->parentWidget()->window() == &window)
            top->hide();
}

int languageSweep(const QString& filter)
{
    int differing = 0;
    for (const Entry& entry : entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        for (const bool fromArabic : {false, true}) {
            const QStringList diff = textDifferences(switched(entry, fromArabic), built(entry, fromArabic));
            if (diff.isEmpty())
                continue;
            ++differing;
            std::printf("%s, %s:\n%s\n", qPrintable(entry.name), fromArabic ? "Arabic to English" : "English to Arabic",
                        qPrintable(diff.join(u'\n')));
        }
    }
    return differing;
}

} // namespace orv::gallery
