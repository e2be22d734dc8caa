#include "core/theme/app_theme.h"
#include "core/widgets/qv2_widgets/language_follow.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

// A switch as the client makes it reaches a shown widget, a hidden one and
// one in a tab kept alive behind another, once each; nothing runs for a
// locale change that keeps the language.
TEST(LanguageFollowTest, ASwitchReachesShownHiddenAndKeptWidgetsOnceAndOnlyWhenTheLanguageChanges)
{
    const QLocale english(QLocale::English);
    const QLocale arabic(QLocale::Arabic);
    AppTheme::apply(AppTheme::lightTheme(english), qApp);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* shown = new QWidget(&window);
    auto* hidden = new QWidget(&window);
    auto* tabs = new QStackedWidget(&window);
    auto* front = new QWidget(tabs);
    auto* kept = new QWidget(tabs);
    tabs->addWidget(front);
    tabs->addWidget(kept);
    column->addWidget(shown);
    column->addWidget(hidden);
    column->addWidget(tabs);
    hidden->hide();
    window.show();

    struct Seen {
        QWidget* widget;
        QStringList languages;
    };
    std::vector<Seen> seen{{shown, {}}, {hidden, {}}, {kept, {}}};
    for (Seen& s : seen)
        reapplyOnLanguageChange(s.widget, [&s] { s.languages << QLocale::languageToCode(s.widget->locale().language()); });

    AppTheme::apply(AppTheme::lightTheme(arabic), qApp);
    AppTheme::apply(AppTheme::darkTheme(arabic), qApp);
    // Moved under a parent of the same language: nothing to apply.
    kept->setParent(front);
    AppTheme::apply(AppTheme::lightTheme(english), qApp);
    for (const Seen& s : seen)
        EXPECT_EQ(s.languages, (QStringList{QStringLiteral("ar"), QStringLiteral("en")})) << s.widget->isVisible();

    // Built before it is placed, then placed under a page of the other
    // language: it takes that one.
    auto* late = new QWidget;
    QStringList lateSeen;
    reapplyOnLanguageChange(late, [&] { lateSeen << QLocale::languageToCode(late->locale().language()); });
    QWidget arabicPage;
    arabicPage.setLocale(arabic);
    late->setParent(&arabicPage);
    EXPECT_EQ(lateSeen, QStringList{QStringLiteral("ar")});
}

} // namespace
} // namespace orv
