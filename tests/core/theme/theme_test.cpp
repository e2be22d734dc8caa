/*
 * Checks palette colours, font selection, theme switching, right-to-left mirroring and the stored
 * dark mode choice. AppTheme::apply changes the global application object, so the AppThemeTest
 * fixture puts the light English theme back after each of its tests. ChangeCounter and
 * RebuildingView record which change events widgets get during a switch and what state the
 * application is in by then. The dark mode choice is tested apart from this, on an in-memory
 * store.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_text.h"
#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/theme/theme_cubit.h"
#include "core/platform/preference_store.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QMap>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Compares colours as 8-bit ARGB, so a difference in alpha fails a check just as one in red, green
// or blue does.
QRgb rgba(const QColor& c) { return c.rgba(); }

TEST(Qv2PaletteTest, KeysHaveTheirDarkAndLightValues)
{
    struct Case {
        const char* key;
        // A pointer to a getter, so one table row can name a colour and the loop can call it on
        // both the dark and the light palette.
        QColor (Qv2Palette::*get)() const;
        QRgb dark;
        QRgb light;
    };
    // The values are 0xAARRGGBB. outlineBtnBg is 0x00000000 in dark, which is fully transparent,
    // and 0xFFFFFFFF in light, which is opaque white.
    const Case cases[] = {
        {"danger", &Qv2Palette::danger, 0xFFDC2626, 0xFFDC2626},
        {"outlineBtnBg", &Qv2Palette::outlineBtnBg, 0x00000000, 0xFFFFFFFF},
        {"appBg", &Qv2Palette::appBg, 0xFF12161A, 0xFFEEF0EB},
        {"modalBarrier", &Qv2Palette::modalBarrier, 0x99060A08, 0x5916201A},
        {"vitalsPendHoverBorder", &Qv2Palette::vitalsPendHoverBorder, 0xFF4C5660, 0xFFA7AE9F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(rgba((Qv2Palette(true).*c.get)()), c.dark);
        EXPECT_EQ(rgba((Qv2Palette(false).*c.get)()), c.light);
    }
    EXPECT_EQ(rgba(Qv2Palette(true).pillRed().bg), 0x26E05A50u);
    EXPECT_EQ(rgba(Qv2Palette(true).pillRed().fg), 0xFFF0928Au);
    EXPECT_EQ(rgba(Qv2Palette(false).genderFemale().bg), 0xFFFDEDF5u);
    EXPECT_EQ(rgba(Qv2Palette(false).genderFemale().fg), 0xFFEC4899u);
}

TEST(AppFontsTest, BuiltInConfigurationUsesThePrimaryFamilyForBothScripts)
{
    const FontConfig c = AppFonts::builtIn();
    EXPECT_EQ(c.latinFamily, QStringLiteral("Plus Jakarta Sans"));
    EXPECT_EQ(c.arabicFamily, QStringLiteral("Plus Jakarta Sans"));
    EXPECT_EQ(c.latinSource, FontSource::google);
    FontConfig other = c;
    // Only one field differs, so both equality and the hash must take arabicSource into account. A
    // hash that left it out would give the same value for both.
    other.arabicSource = FontSource::byName;
    EXPECT_NE(c, other);
    EXPECT_NE(qHash(c), qHash(other));
}

TEST(AppTextTest, LetterSpacingIsDroppedOnlyInArabic)
{
    QWidget en, ar;
    en.setLocale(QLocale(QStringLiteral("en")));
    ar.setLocale(QLocale(QStringLiteral("ar")));
    const TextSpec spec{.size = 12, .weight = weight::extraBold, .letterSpacing = 1.2};

    EXPECT_EQ(qv2Text(&en, spec).letterSpacing, 1.2);
    // In Arabic the spacing is absent, not zero. Arabic letters join, and added spacing would pull
    // the joined shapes apart.
    EXPECT_FALSE(qv2Text(&ar, spec).letterSpacing.has_value());
    // Without a widget there is no locale to read from one, and the spacing is kept.
    EXPECT_EQ(qv2Text(nullptr, spec).letterSpacing, 1.2);

    const QFont f = qv2Text(&en, spec).font();
    EXPECT_EQ(f.families().value(0), QStringLiteral("Plus Jakarta Sans"));
    EXPECT_EQ(f.weight(), QFont::ExtraBold);
    // QFont stores the spacing in fixed point, so 1.2 does not come back exactly.
    EXPECT_NEAR(f.letterSpacing(), 1.2, 0.02);
    EXPECT_TRUE(qv2Tabular(qv2Text(&en, spec)).tabular);
}

TEST(AppTextTest, FontScopeGivesTheNearestScopesConfiguration)
{
    Observable<FontConfig> custom(FontConfig{QStringLiteral("Latin X"), FontSource::byName,
                                             QStringLiteral("Arabic X"), FontSource::byName});
    QWidget root;
    auto* child = new QWidget(&root);
    // With no scope above the widget, the lookup falls back to the application's active
    // configuration.
    EXPECT_EQ(FontScope::of(child), AppFonts::active().value());
    // Added after the child exists and was already looked up once, so the scope must be found at
    // the time of each call.
    new FontScope(&root, custom);
    EXPECT_EQ(FontScope::of(child).latinFamily, QStringLiteral("Latin X"));
    // The same configuration now gives its Arabic family, because the widget's locale selects
    // between the two.
    child->setLocale(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(qv2Text(child).families.value(0), QStringLiteral("Arabic X"));
}

class AppThemeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The theme sits on qApp and would otherwise leak into later tests as a dark palette or a
        // right-to-left layout.
        AppTheme::apply(AppTheme::lightTheme(QLocale(QStringLiteral("en"))), qApp);
    }
};

TEST_F(AppThemeTest, ThemesCarryTheirSchemes)
{
    const ThemeData light = AppTheme::lightTheme(QLocale(QStringLiteral("en")));
    const ThemeData dark = AppTheme::darkTheme(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(light.pageBg.rgba(), 0xFFEEF0EBu);
    EXPECT_EQ(dark.pageBg.rgba(), 0xFF12161Au);
    EXPECT_EQ(dark.scheme.surface.rgba(), 0xFF191F24u);
    EXPECT_EQ(light.selection.rgba(), 0x6672C6A2u);
    // The direction follows from the locale given to the theme, not from its being light or dark.
    EXPECT_EQ(light.direction(), Qt::LeftToRight);
    EXPECT_EQ(dark.direction(), Qt::RightToLeft);
    EXPECT_EQ(AppTheme::datePickerTheme(true).headerBg.rgba(), 0xFF191F24u);
    EXPECT_EQ(AppTheme::datePickerTheme(false).dayDisabledText.rgba(), Qv2Palette(false).mutedLight().rgba());
}

TEST_F(AppThemeTest, SwitchingThemeAndLanguageRestylesOpenViewsAndKeepsTheirState)
{
    AppTheme::apply(AppTheme::lightTheme(QLocale(QStringLiteral("en"))), qApp);
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    auto* field = new QLineEdit(&view);
    auto* plain = new QWidget(&view);
    layout->addWidget(field);
    layout->addWidget(plain);
    view.show();
    field->setText(QStringLiteral("draft text"));
    // setText leaves the cursor at the end, position 10 here. Moving it to 3 makes a field that
    // was refilled during the switch stand out.
    field->setCursorPosition(3);
    EXPECT_FALSE(Qv2Palette::of(plain).isDark());

    AppTheme::apply(AppTheme::darkTheme(QLocale(QStringLiteral("ar"))), qApp);

    // Both the window and a plain child are checked, so the new palette must reach further than
    // the top level.
    EXPECT_TRUE(Qv2Palette::of(plain).isDark());
    EXPECT_TRUE(Qv2Palette::of(&view).isDark());
    EXPECT_EQ(plain->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(plain->locale().language(), QLocale::Arabic);
    EXPECT_EQ(field->text(), QStringLiteral("draft text"));
    EXPECT_EQ(field->cursorPosition(), 3);

    AppTheme::apply(AppTheme::lightTheme(QLocale(QStringLiteral("en"))), qApp);
    EXPECT_FALSE(Qv2Palette::of(plain).isDark());
    EXPECT_EQ(plain->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(plain->locale().language(), QLocale::English);
}

// Counts the change events a widget is sent.
class ChangeCounter : public QObject {
public:
    // A type that was never seen reads as 0 through value(), which does not add an entry.
    QMap<QEvent::Type, int> seen;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        ++seen[e->type()];
        // Returning false passes the event on, so counting it does not change how the widget
        // reacts.
        return false;
    }
};

TEST_F(AppThemeTest, ALanguageSwitchLeavesTheStylesAloneAndAThemeSwitchRestylesAgain)
{
    AppTheme::apply(AppTheme::lightTheme(QLocale(QStringLiteral("en"))), qApp);
    QWidget view;
    auto* field = new QLineEdit(&view);
    view.show();
    ChangeCounter counter;
    // Installed after show(), so the events of the first showing are not counted.
    field->installEventFilter(&counter);

    // Restyling every widget of a shown shell is what made a switch slow.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QStringLiteral("ar"))), qApp);
    EXPECT_EQ(counter.seen.value(QEvent::StyleChange), 0);
    EXPECT_EQ(counter.seen.value(QEvent::PaletteChange), 0);
    // Exactly one, so a language switch must not announce the locale to the same widget twice.
    EXPECT_EQ(counter.seen.value(QEvent::LocaleChange), 1);
    EXPECT_EQ(field->layoutDirection(), Qt::RightToLeft);

    AppTheme::apply(AppTheme::darkTheme(QLocale(QStringLiteral("ar"))), qApp);
    // The counts add up over both switches, but style and palette were still 0 after the first, so
    // these events come from the theme switch. More than one is accepted.
    EXPECT_GE(counter.seen.value(QEvent::StyleChange), 1);
    EXPECT_GE(counter.seen.value(QEvent::PaletteChange), 1);
    EXPECT_TRUE(Qv2Palette::of(field).isDark());
    EXPECT_EQ(qApp->styleSheet(), AppTheme::darkTheme(QLocale(QStringLiteral("ar"))).styleSheet());
}

// Rebuilds its children whenever the palette or the language changes, as several views do.
class RebuildingView : public QWidget {
public:
    // A snapshot of the application at the moment a view hears of a change. sheetIn and darkIn
    // tell whether the new style sheet and palette were already in place by then.
    struct Heard {
        QEvent::Type type;
        bool sheetIn;
        bool darkIn;
        QLocale::Language language;
        Qt::LayoutDirection direction;
    };

    // Takes the style sheet of the coming theme in advance, so the view can compare it with the
    // application's while the event is being handled.
    RebuildingView(QString expectedSheet, QWidget* parent) : QWidget(parent), expectedSheet_(std::move(expectedSheet))
    {
        rebuild();
    }
    std::vector<Heard> heard;
    QString expectedSheet_;

protected:
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        // Other changes are neither recorded nor answered with a rebuild.
        if (e->type() != QEvent::PaletteChange && e->type() != QEvent::LocaleChange)
            return;
        // Recorded before the rebuild, so the entry shows the state as the event arrived.
        // QLocale() and QApplication::layoutDirection() read the application-wide defaults, not
        // this widget's own settings.
        heard.push_back({e->type(), qApp->styleSheet() == expectedSheet_, Qv2Palette::of(this).isDark(),
                         QLocale().language(), QApplication::layoutDirection()});
        rebuild();
    }

private:
    void rebuild()
    {
        // A widget takes only one layout, so the old one must go before a new one is installed.
        // Deleting a layout does not delete the widgets it arranged, so they are removed
        // separately.
        delete layout();
        // Direct children are enough, since each one deletes its own children. A nested
        // RebuildingView is removed here as well, even in the middle of a theme switch.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        auto* column = new QVBoxLayout(this);
        for (int i = 0; i < 3; ++i) {
            auto* label = new QLineEdit(this);
            // Each field gets a style sheet of its own, with 0, 1 and 2 px of padding, so a
            // rebuild during the switch also sets styles on new widgets.
            label->setStyleSheet(QStringLiteral("QLineEdit { padding: %1px; }").arg(i));
            column->addWidget(label);
        }
    }
};

TEST_F(AppThemeTest, ViewsThatRebuildOnAChangeHearOfItOnceTheWholeThemeIsIn)
{
    AppTheme::apply(AppTheme::lightTheme(QLocale(QStringLiteral("en"))), qApp);
    // Built before the views because they need its style sheet to compare with.
    const ThemeData dark = AppTheme::darkTheme(QLocale(QStringLiteral("ar")));
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    std::vector<RebuildingView*> views;
    for (int i = 0; i < 12; ++i) {
        views.push_back(new RebuildingView(dark.styleSheet(), &window));
        column->addWidget(views.back());
    }
    // One inside another: the outer one's rebuild removes it before its turn.
    new RebuildingView(dark.styleSheet(), views.front());
    window.show();

    AppTheme::apply(dark, qApp);

    for (const RebuildingView* view : views) {
        // An assertion, because entries 0 and 1 are read next. Exactly two events are expected,
        // the palette first and then the locale, and in both snapshots the whole new theme must
        // already be in, the language and direction included.
        ASSERT_EQ(view->heard.size(), 2u);
        EXPECT_EQ(view->heard[0].type, QEvent::PaletteChange);
        EXPECT_EQ(view->heard[1].type, QEvent::LocaleChange);
        for (const RebuildingView::Heard& h : view->heard) {
            EXPECT_TRUE(h.sheetIn);
            EXPECT_TRUE(h.darkIn);
            EXPECT_EQ(h.language, QLocale::Arabic);
            EXPECT_EQ(h.direction, Qt::RightToLeft);
        }
    }
    // Events sent later reach the views as before.
    views.back()->setPalette(QPalette(Qt::red));
    // Two events came from the switch and the third from setPalette, so events outside apply() are
    // still delivered at once.
    EXPECT_EQ(views.back()->heard.size(), 3u);
}

TEST(RtlTest, MirrorsRectanglesAndPositionsOnlyRightToLeft)
{
    const QRect box(0, 0, 100, 20);
    const QRect start(0, 0, 10, 20);
    EXPECT_EQ(rtl::visual(Qt::LeftToRight, box, start), start);
    // Mirrored inside the box: 100 - 0 - 10 = 90. The width, the height and the vertical position
    // stay the same.
    EXPECT_EQ(rtl::visual(Qt::RightToLeft, box, start), QRect(90, 0, 10, 20));
    EXPECT_EQ(rtl::visual(Qt::RightToLeft, QRectF(box), QRectF(start)), QRectF(90, 0, 10, 20));
    // Here the result is 100 - 10 = 90, while left to right gives the 10 back unchanged.
    EXPECT_EQ(rtl::startX(Qt::RightToLeft, 100, 10), 90);
    EXPECT_EQ(rtl::startX(Qt::LeftToRight, 100, 10), 10);
    // AlignAbsolute keeps Qt from swapping left and right a second time in a right-to-left layout.
    EXPECT_EQ(rtl::visualAlignment(Qt::RightToLeft, Qt::AlignLeading) & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

TEST(ThemeCubitTest, StartsLightAndPersistsEveryChoice)
{
    // Shared by both cubits below and declared first, so it outlives them.
    MemoryPreferenceStore store;
    ThemeCubit fresh(store);
    EXPECT_FALSE(fresh.isDark());
    fresh.toggle();
    EXPECT_TRUE(fresh.isDark());
    EXPECT_EQ(store.getBool(QStringLiteral("isDark")), true);

    // A second cubit on the same store acts as the next start of the application and must pick up
    // the saved choice.
    ThemeCubit nextStart(store);
    EXPECT_TRUE(nextStart.isDark());
    nextStart.setDark(false);
    EXPECT_EQ(store.getBool(QStringLiteral("isDark")), false);
    EXPECT_FALSE(nextStart.isDark());
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// The bundled fonts are registered straight from the resources on first use
// and draw from there.
TEST(AppTextTest, BundledFontsRegisterOnFirstUseAndDraw)
{
    // Must come before the family list is read, since this call is what registers the bundled
    // fonts.
    const QFont font = AppText::textTheme(QLocale(QLocale::English), QFont());
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Plus Jakarta Sans", "IBM Plex Sans Arabic", "Noto Color Emoji"})
        EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;

    QFont bold(QStringLiteral("Plus Jakarta Sans"));
    bold.setPixelSize(32);
    bold.setWeight(QFont::ExtraBold);
    // QFontInfo reports the font really used, so a silent fallback to another family would show
    // here.
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Plus Jakarta Sans"));
    // A white canvas of 200 by 60, 12000 pixels, on which dark pixels can only come from the text.
    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Orvessa"));
    }
    // Counts the pixels darker than mid grey, which leaves out the faint edges of smoothed glyphs.
    // More than 200 must remain, so blank output fails.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(inked, 200);
}

} // namespace
} // namespace orv
