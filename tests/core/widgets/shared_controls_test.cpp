/*
 * Checks the shared controls and, above all, on which side text ends up when its script and the
 * page direction disagree. Text fields are judged by the place of their first laid-out line, while
 * labels are painted into an image whose dark pixels give the edge. Several tests flip the
 * direction or theme of widgets that are already shown, since these must follow without being
 * rebuilt. The theme is shared by the whole application, so the test that changes it puts the
 * light one back.
 */
#include "core/locale/locale_cubit.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_text.h"
#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "support/text_line_place.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

// The page is Arabic and runs right to left, but the pill keeps its own left-to-right direction so
// that English stays on the left in both languages.
TEST(SegmentedPillTest, LanguagePillKeepsEnglishLeftAndReappliesTheActiveLanguage)
{
    MemoryPreferenceStore store;
    LocaleCubit locale(store);
    QWidget page;
    page.setLocale(QLocale(QLocale::Arabic));
    page.setLayoutDirection(Qt::RightToLeft);
    // The page owns the pill; the reference is only a shorter way to reach it.
    LanguagePill& pill = *new LanguagePill(locale, &page);
    pill.resize(pill.sizeHint());
    page.show();
    EXPECT_EQ(pill.layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(pill.leftSelected());
    EXPECT_EQ(pill.leftRect().width(), pill.rightRect().width());

    // Changes the stored value behind the cubit's back. English is already active, so without this
    // the click on it would leave the store looking the same whether or not anything was written.
    ASSERT_TRUE(store.setString(QStringLiteral("locale"), QStringLiteral("xx")));
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.leftRect().center());
    EXPECT_EQ(store.getString(QStringLiteral("locale")), QStringLiteral("en")) << "the active language is set again";

    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rightRect().center());
    EXPECT_EQ(locale.state(), QStringLiteral("ar"));
    EXPECT_FALSE(pill.leftSelected());
}

// A plain-text field and a rich one, each kept at the start edge.
struct Field {
    QTextDocument* document;
    QWidget* viewport;
    // Worked out again at each call, so the same Field gives the new place after the page has
    // turned. Both pointers belong to the edit widget and are valid only while its page lives.
    test::LinePlace place() const { return test::firstLinePlace(*document, *viewport); }
};

Field startEdgeField(bool rich, const QString& text, QWidget* page)
{
    if (rich) {
        auto* edit = new QTextEdit(page);
        edit->setAcceptRichText(false);
        edit->setPlainText(text);
        edit->resize(400, 120);
        // Called twice on purpose here and for the plain field: a repeated call must leave the
        // text where a single one would.
        keepTextAtStartEdge(edit);
        keepTextAtStartEdge(edit);
        return {edit->document(), edit->viewport()};
    }
    auto* edit = new QPlainTextEdit(text, page);
    edit->resize(400, 120);
    keepTextAtStartEdge(edit);
    keepTextAtStartEdge(edit);
    return {edit->document(), edit->viewport()};
}

TEST(StartEdgeTextTest, TextFieldsStartAtThePageStartEdgeEachLineInItsScript)
{
    // edge is the side of the field where the line stands, and firstCharacter the end of the line
    // where its first character lies. An English line on a right-to-left page has right for the
    // first and left for the second.
    struct Case {
        Qt::LayoutDirection page;
        QString text;
        QString edge;
        QString firstCharacter;
    };
    const QString arabic = u"يرجى تقييم المريض"_s, english = u"Kindly assess."_s;
    const Case cases[] = {
        {Qt::RightToLeft, arabic, u"right"_s, u"right"_s},
        {Qt::RightToLeft, english, u"right"_s, u"left"_s},
        {Qt::LeftToRight, arabic, u"left"_s, u"right"_s},
        {Qt::LeftToRight, english, u"left"_s, u"left"_s},
    };
    // The rich and the plain field lay out their documents differently, so each runs through all
    // the cases as well as the live switch.
    for (const bool rich : {false, true}) {
        const std::string kind = rich ? "rich field: " : "plain field: ";
        for (const Case& c : cases) {
            QWidget page;
            page.setLayoutDirection(c.page);
            const Field field = startEdgeField(rich, c.text, &page);
            // Shown before it is measured, so that the place is read from a field that has been
            // laid out at its real size.
            page.show();
            const test::LinePlace place = field.place();
            EXPECT_EQ(place.edge, c.edge) << kind << c.text.toStdString();
            EXPECT_EQ(place.firstCharacter, c.firstCharacter) << kind << c.text.toStdString();
        }

        // The language changes while the field is shown: its text moves with
        // the page, an English line still reading left to right.
        QWidget page;
        // Turned to the right and back again, so a field that only follows the first change would
        // fail.
        page.setLayoutDirection(Qt::LeftToRight);
        const Field field = startEdgeField(rich, english, &page);
        page.show();
        page.setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(field.place().edge, u"right"_s) << kind;
        EXPECT_EQ(field.place().firstCharacter, u"left"_s) << kind;
        page.setLayoutDirection(Qt::LeftToRight);
        EXPECT_EQ(field.place().edge, u"left"_s) << kind;
    }
}

// Where a label's text is painted: "left", "right" or "middle" of it.
QString inkEdge(QLabel& label)
{
    // Paints the label on white and looks for dark pixels, so it works only with dark text on a
    // light background, as in the light theme.
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    // Start values outside the image: the first dark pixel replaces both, and if there is none, to
    // stays at -1 and the answer is "none".
    int from = image.width();
    int to = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                from = std::min(from, x);
                to = std::max(to, x);
            }
    if (to < 0)
        return u"none"_s;
    // Ink within 8 pixels of a side counts as standing at it. In a label 320 wide, that is a first
    // column below 8 or a last one above 312. Left is tested first, so text that fills the whole
    // width is reported as left.
    return from < 8 ? u"left"_s : to > image.width() - 8 ? u"right"_s : u"middle"_s;
}

TEST(StartEdgeTextTest, DataLabelsStandAtTheInterfaceStartSideWhateverTheirScript)
{
    // Names in the other script and a date in Arabic-Indic digits are the telling cases, since
    // text that followed its own direction would go to the opposite side.
    const struct {
        Qt::LayoutDirection page;
        QString text;
        QString edge;
    } cases[] = {
        {Qt::RightToLeft, u"Sara Ahmed"_s, u"right"_s},
        {Qt::RightToLeft, u"١٦/١٢/٢٠٢٦"_s, u"right"_s},
        {Qt::RightToLeft, u"سارة أحمد"_s, u"right"_s},
        {Qt::LeftToRight, u"تقرير متابعة"_s, u"left"_s},
        {Qt::LeftToRight, u"Sara Ahmed"_s, u"left"_s},
    };
    for (const auto& c : cases) {
        QWidget page;
        page.setLayoutDirection(c.page);
        // Declared after the page and so destroyed before it; the other way round, the page would
        // try to delete a child that lives on the stack.
        QLabel label(c.text, &page);
        // Set before the call so that the check below can show that only the horizontal part of
        // the alignment is replaced.
        label.setAlignment(Qt::AlignTop);
        keepTextAtStartEdge(&label);
        label.resize(320, 28);
        EXPECT_EQ(inkEdge(label), c.edge) << c.text.toStdString();
        EXPECT_TRUE(label.alignment() & Qt::AlignTop) << "the vertical alignment is kept";
    }
    // The language changes while it is shown: the label moves with the page.
    QWidget page;
    QLabel label(u"Sara Ahmed"_s, &page);
    keepTextAtStartEdge(&label);
    label.resize(320, 28);
    page.show();
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(inkEdge(label), u"right"_s);
    page.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(inkEdge(label), u"left"_s);
}

TEST(LabelKitTest, StyleAndColourRoleSetTheFontAndFollowTheThemeWithoutRebuilding)
{
    const struct {
        QLocale locale;
        TextSpec spec;
        // The role is kept as a pointer to a palette method, so the same case can be asked for its
        // light and its dark colour.
        QColor (Qv2Palette::*role)() const;
        double letterSpacing;
    } cases[] = {
        {QLocale(QLocale::English), {.size = 11, .weight = weight::bold, .letterSpacing = 0.6}, &Qv2Palette::muted, 0.6},
        {QLocale(QLocale::Arabic), {.size = 11, .weight = weight::bold, .letterSpacing = 0.6}, &Qv2Palette::muted, 0},
        {QLocale(QLocale::English), {.size = 17, .weight = weight::extraBold}, &Qv2Palette::heading, 0},
        {QLocale(QLocale::Arabic), {.size = 13.5, .weight = weight::medium}, &Qv2Palette::danger, 0},
        // Light text in the light theme (on a dark button): the label's own
        // palette then reads as a dark theme's.
        {QLocale(QLocale::English), {.size = 13, .weight = weight::bold}, &Qv2Palette::endVisitFg, 0},
    };
    for (const auto& c : cases) {
        for (const bool dark : {false, true}) {
            // Applied before the label is built, because the letter spacing and the first colour
            // depend on the language and theme in force at that moment.
            AppTheme::apply(AppTheme::of(dark, c.locale), qApp);
            QWidget page;
            TextSpec spec = c.spec;
            spec.color = c.role;
            QLabel* label = styledLabel(u"Sara Ahmed"_s, qv2Text(&page, spec), &page);
            page.show();
            const std::string what = c.locale.name().toStdString() + (dark ? " dark" : " light");
            // Sizes are given in pixels and the font holds points, 0.75 of a point to a pixel: 11
            // becomes 8.25 and 17 becomes 12.75.
            EXPECT_DOUBLE_EQ(label->font().pointSizeF(), *c.spec.size * 0.75) << what;
            EXPECT_EQ(label->font().weight(), QFont::Weight(*c.spec.weight)) << what;
            // Qt keeps the spacing in 64ths of a pixel.
            EXPECT_NEAR(label->font().letterSpacing(), c.letterSpacing, 1.0 / 64) << what << ": no spacing in Arabic";
            // Calls the role on a palette made for this theme, which gives the expected colour
            // without asking the label.
            EXPECT_EQ(label->palette().color(QPalette::WindowText), (Qv2Palette(dark).*c.role)()) << what;
            // The other theme reaches the shown label: its colour follows,
            // both ways, though its own palette still holds the old one.
            AppTheme::apply(AppTheme::of(!dark, c.locale), qApp);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), (Qv2Palette(!dark).*c.role)()) << what;
            AppTheme::apply(AppTheme::of(dark, c.locale), qApp);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), (Qv2Palette(dark).*c.role)()) << what;
        }
    }
    // The loop ends in the dark theme and in another language setup. inkEdge in the tests below
    // needs dark text, so the light theme has to be back by then.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

TEST(LabelKitTest, AnElidedLabelIsCutOnlyWhenItsRowHasNoRoomAndShowsTheWholeTextOnHover)
{
    const QString name = u"Zainab Kadhim Al-Musawi"_s;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget page;
        page.setLayoutDirection(direction);
        QLabel* label = styledLabel(name, qv2Text(&page, {.size = 13}), &page, {.elide = true, .selectable = true});
        // styledLabel returns a plain QLabel pointer; the cast checks that the elide option really
        // produced the eliding kind and gives access to isCut and fullText.
        auto* elided = dynamic_cast<ElidedLabel*>(label);
        ASSERT_NE(elided, nullptr);
        page.show();
        // Exactly the hinted size must be enough for the whole name; an ellipsis here would mean
        // that the hint is too small.
        label->resize(label->sizeHint());
        EXPECT_EQ(label->text(), name);
        EXPECT_EQ(label->toolTip(), name);
        // At 60 pixels text() gives the shortened form ending in U+2026, while the tooltip and
        // fullText() still hold the whole name.
        label->resize(60, label->height());
        EXPECT_TRUE(elided->isCut());
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), name);
        EXPECT_EQ(elided->fullText(), name);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << "a name stays copyable";
        // With room again the full name must return, so the label has to restore it from
        // fullText() and not from the shortened text.
        label->resize(400, label->height());
        EXPECT_EQ(label->text(), name);
        EXPECT_EQ(inkEdge(*label), direction == Qt::RightToLeft ? u"right"_s : u"left"_s);
    }
}

TEST(LabelKitTest, DataAndNumbersStandAtTheInterfaceStartSideInBothLanguages)
{
    // startEdge moves data to the page's start side, also when wrapped over lines. number does so
    // too, but in addition fixes the reading direction.
    const struct {
        Qt::LayoutDirection page;
        QString text;
        LabelShape shape;
        QString edge;
    } cases[] = {
        {Qt::RightToLeft, u"Sara Ahmed"_s, {.startEdge = true}, u"right"_s},
        {Qt::LeftToRight, u"سارة أحمد"_s, {.startEdge = true}, u"left"_s},
        {Qt::RightToLeft, u"متابعة Follow-up 2026"_s, {.wrap = true, .startEdge = true}, u"right"_s},
        {Qt::LeftToRight, u"Follow-up متابعة"_s, {.wrap = true, .startEdge = true}, u"left"_s},
        {Qt::RightToLeft, u"0770 123 4567"_s, {.number = true}, u"right"_s},
        {Qt::LeftToRight, u"0770 123 4567"_s, {.number = true}, u"left"_s},
    };
    for (const auto& c : cases) {
        QWidget page;
        page.setLayoutDirection(c.page);
        QLabel* label = styledLabel(c.text, qv2Text(&page, {.size = 13}), &page, c.shape);
        label->resize(320, 28);
        page.show();
        EXPECT_EQ(inkEdge(*label), c.edge) << c.text.toStdString();
        // The number label runs left to right even on an Arabic page, so its own direction cannot
        // place it; it must take its side from the page instead.
        if (c.shape.number) {
            EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight) << "a number reads left to right";
        }
    }
    // The language changes while they are shown: a name and a number both
    // move with the page, the number still reading left to right.
    QWidget page;
    // The empty style leaves font and colour at their defaults, since only the side matters here.
    QLabel* name = styledLabel(u"Sara Ahmed"_s, {}, &page, {.startEdge = true});
    QLabel* phone = styledLabel(u"0770 123 4567"_s, {}, &page, {.number = true});
    name->resize(320, 28);
    phone->resize(320, 28);
    page.show();
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(inkEdge(*name), u"right"_s);
    EXPECT_EQ(inkEdge(*phone), u"right"_s);
    EXPECT_EQ(phone->layoutDirection(), Qt::LeftToRight);
    // Turning back is checked as well, because the phone label's own direction never changes and
    // so cannot be what moves it.
    page.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(inkEdge(*phone), u"left"_s);
}

TEST(AppVersionLabelTest, ShowsTheVersionBetweenMarksOrADash)
{
    // An empty version string stands for an unknown one and is shown as a dash instead of leaving
    // the label cut short.
    AppVersionLabel unknown(nullptr, [] { return QString(); });
    EXPECT_EQ(unknown.text(), QStringLiteral("Version —"));

    AppVersionLabel arabic(nullptr, [] { return QStringLiteral("1.2.3+45"); });
    arabic.setLocale(QLocale(QLocale::Arabic));
    // The marks around the version keep its digits, dots and plus sign in left-to-right order
    // within the Arabic sentence.
    EXPECT_EQ(arabic.text(), QStringLiteral("الإصدار ") + QChar(0x200E) + QStringLiteral("1.2.3+45") + QChar(0x200E));
}

TEST(AppBackButtonTest, RunsItsActionAndWithoutOneDoesNothingWhenNothingCanPop)
{
    int presses = 0;
    AppBackButton withAction([&] { ++presses; }, true, 18, 36);
    withAction.show();
    QTest::mouseClick(withAction.button(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(presses, 1);
    // The button is a square whose side is the last constructor argument, here 36; the argument
    // before it does not change that size.
    EXPECT_EQ(withAction.button()->size(), QSize(36, 36));

    // No action is given and the widget stands alone, so there is nothing to go back to: the press
    // must leave it visible.
    AppBackButton plain({}, false, 18, 36);
    plain.show();
    QTest::mouseClick(plain.button(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(plain.isVisible());
}

TEST(Qv2ErrorStateTest, RetryRunsTheAction)
{
    int retries = 0;
    Qv2ErrorState state(false, QStringLiteral("Could not load"), QStringLiteral("Check the connection"), [&] { ++retries; });
    state.show();
    EXPECT_EQ(state.retryButton()->height(), 46);
    QTest::mouseClick(state.retryButton(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(retries, 1);
}

TEST(Qv2ErrorStateTest, TheMessageIsNeverClippedInItsColumn)
{
    const QString longMessage = QStringLiteral("The service did not answer in time. Check the connection of this "
                                               "computer and try again in a moment.");
    // One message fits on a line and the other has to wrap, so both the width and the height of
    // the label are put to the test.
    for (const QString& message : {QStringLiteral("No internet connection"), longMessage}) {
        QWidget host;
        host.resize(900, 700);
        auto* col = new QVBoxLayout(&host);
        auto* state = new Qv2ErrorState(false, QStringLiteral("Could not load"), message, [] {}, &host);
        col->addWidget(state);
        host.show();
        // Lets the pending layout events run; before that, the label's width and height may not be
        // the final ones.
        QCoreApplication::processEvents();
        QLabel* label = state->messageLabel();
        const QFontMetrics fm(label->font());
        // A lower bound worked out from the font alone: one line if the message is narrower than
        // the label may become, otherwise at least two.
        const int lines = fm.horizontalAdvance(message) < label->maximumWidth() ? 1 : 2;
        // A short message must get its full width. A long one must get the largest width allowed,
        // so it does not wrap earlier than needed.
        EXPECT_GE(label->width(), std::min(label->maximumWidth(), fm.horizontalAdvance(message))) << message.toStdString();
        // The height has to cover the text as wrapped at the width the label really received, not
        // at the width it would have liked.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << message.toStdString();
        EXPECT_GE(label->height(), lines * fm.height()) << message.toStdString();
    }
}

TEST(OrvessaLogoTest, InnerScaleWidensTheGreenMargin)
{
    // Paints the logo at 400 pixels on a transparent image, so the points below can be read as
    // fixed coordinates with the centre at (200, 200).
    auto render = [](double scale) {
        QImage img(400, 400, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        OrvessaLogo::paint(p, 400, 0, scale);
        return img;
    };
    const QImage full = render(1.0);
    EXPECT_EQ(full.pixel(20, 20), 0xFF72C6A2u);
    EXPECT_EQ(full.pixel(40, 60), 0xFFFDB813u);
    EXPECT_EQ(full.pixel(300, 300), 0xFFFFFFFFu);
    EXPECT_EQ(full.pixel(200, 200), 0xFFFABC2Au);
    EXPECT_EQ(full.pixel(176, 200), 0xFF72C6A2u) << "notch about the centre";
    // Shrinking by 0.85 about the centre takes (40, 60) to (64, 81), so the colour found there at
    // full scale must now be at (65, 80), while (50, 60) has become part of the margin.
    const QImage small = render(0.85);
    EXPECT_EQ(small.pixel(50, 60), 0xFF72C6A2u);
    EXPECT_EQ(small.pixel(65, 80), 0xFFFDB813u);
}

} // namespace
} // namespace orv
