// The Patients tab's row card offscreen: its three layouts by width with
// and without the right to open patient files, the age slot, the avatar by
// gender, plain-text names, the buttons' actions, and the last visit's hover
// and pin.
#include "core/contact/contact_call_modal.h"
#include "core/util/iraqi_phone.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "features/patients/presentation/widgets/patient_row_card.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// The last visit is 1 June 10:00 in local time. Against the fixture's clock, 15 June 09:00, that
// is 14 calendar days but an hour short of two full weeks, which the relative wording tested below
// depends on.
PatientProfile patient(QString gender = QStringLiteral("female"), std::optional<qint64> age = 34)
{
    PatientProfile p;
    p.id = 12;
    p.fullName = QStringLiteral("Sara Ali");
    p.phone = QStringLiteral("+9647701234567");
    p.gender = std::move(gender);
    p.age = age;
    p.lastVisitAt = QDateTime(QDate(2026, 6, 1), QTime(10, 0));
    return p;
}

// Holds one card at a time in its own window and records the card's actions as text in calls, so a
// test can click a button and compare the list.
class PatientRowCardTest : public ::testing::Test {
protected:
    // Motion is a process-wide switch. With it off, a value can be read right after an event
    // without waiting for an animation; TearDown turns it on again for other tests.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override
    {
        // The card's callbacks write to calls, which is declared after window and so would be
        // destroyed first. Resetting the window here removes the card while calls still exists.
        window.reset();
        Motion::setEnabled(true);
    }

    PatientRowCard* card(int width, bool canRead, PatientProfile p = patient(), bool arabic = false)
    {
        // Replacing the window deletes the former one with its card, so a pointer from an earlier
        // call is dead after this. Tests take what they need from one card before asking for the
        // next; calls is not cleared.
        window = std::make_unique<QWidget>();
        // Set before the card is built, because a child widget takes its locale from its parent.
        window->setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
        auto* c = new PatientRowCard(std::move(p), canRead,
                                     {[this](const PatientProfile& p) { calls << u"contact " + p.fullName; },
                                      [this](const PatientProfile& p) { calls << u"edit " + p.fullName; },
                                      [this](const PatientProfile& p) { calls << u"file " + p.fullName; }},
                                     time, window.get());
        // The window has no layout, so the card gets exactly the width under test and the
        // breakpoints can be checked to the pixel.
        c->setGeometry(0, 0, width, 90);
        window->resize(width, 100);
        window->show();
        QApplication::processEvents();
        return c;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // A fixed "now" for the card; ages and relative dates would otherwise change with the day the
    // tests run.
    test::VirtualTime time{QDateTime(QDate(2026, 6, 15), QTime(9, 0))};
    std::unique_ptr<QWidget> window;
    QStringList calls;
};

TEST_F(PatientRowCardTest, TheLayoutFollowsTheCardsWidthAndTheRightToOpenFiles)
{
    struct Case {
        int width;
        bool canRead;
        bool lastVisit;
        const char* file; // "none", "under" or "beside"
    };
    // The widths stand one pixel either side of each breakpoint: from 520 the last visit shows,
    // from 860 the file button moves beside the rest. Without the right to read, the last visit
    // follows the same breakpoint and the button is absent at both widths.
    const Case cases[] = {
        {519, true, false, "under"}, {520, true, true, "under"},  {859, true, true, "under"},
        {860, true, true, "beside"}, {519, false, false, "none"}, {860, false, true, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.canRead ? " may read" : " may not read"));
        auto* row = card(c.width, c.canRead);
        EXPECT_EQ(row->lastVisit()->isVisible(), c.lastVisit);
        auto* file = row->fileButton();
        if (std::string(c.file) == "none") {
            EXPECT_EQ(file, nullptr);
            // A null pointer alone would not show that nothing is drawn, so the visible hover
            // boxes are also searched for one of the file button's width.
            for (auto* box : row->findChildren<Qv2HoverBox*>())
                EXPECT_FALSE(box->isVisible() && box->width() == 128) << "no patient-file button shows";
            continue;
        }
        // An assertion, as the lines after it use the pointer.
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->isVisible());
        EXPECT_EQ(row->fileBeside(), std::string(c.file) == "beside");
        EXPECT_EQ(row->ageSlot()->width(), 74);
        click(file);
        // Compares the last entry, since clicks from earlier cases are still in the list.
        EXPECT_EQ(calls.last(), QStringLiteral("file Sara Ali"));
    }
}

TEST_F(PatientRowCardTest, AgeAvatarNameAndButtons)
{
    struct Case {
        QString gender;
        QString icon;
    };
    // The icon is chosen by exact text, so "Male" gets the neutral figure just as an empty gender
    // does.
    const Case avatars[] = {{QStringLiteral("male"), QStringLiteral("mars")},
                            {QStringLiteral("female"), QStringLiteral("venus")},
                            {QString(), QStringLiteral("user-round")},
                            {QStringLiteral("Male"), QStringLiteral("user-round")}};
    for (const auto& a : avatars)
        EXPECT_EQ(card(700, true, patient(a.gender))->avatar()->icon(), a.icon) << a.gender.toStdString();

    auto* aged = card(700, true);
    EXPECT_EQ(aged->ageLabel()->text(), QStringLiteral("34 yrs"));
    // Read now, because building the next card deletes this one.
    const int editX = aged->editButton()->mapTo(aged, QPoint()).x();
    auto* ageless = card(700, true, patient(QStringLiteral("male"), std::nullopt));
    EXPECT_EQ(ageless->ageLabel()->text(), QString());
    // The empty age keeps its full slot. If the slot shrank, the edit button of a patient without
    // an age would move out of the column.
    EXPECT_EQ(ageless->ageSlot()->width(), 74);
    EXPECT_EQ(ageless->editButton()->mapTo(ageless, QPoint()).x(), editX) << "edit buttons line up";

    // One age for a patient: a date of birth wins over a stored age that is
    // behind it (the visit page derives it so), on the day of the birthday too.
    PatientProfile born = patient();
    // Today is 15 June 2026, so a birth on 15 June 1980 gives 46 on the birthday itself. One day
    // later, on 16 June, the birthday is still ahead and the age is 45. The stored 34 is not used
    // in either case.
    born.dateOfBirth = QDateTime(QDate(1980, 6, 15), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(card(700, true, born)->ageLabel()->text(), QStringLiteral("46 yrs"));
    born.dateOfBirth = QDateTime(QDate(1980, 6, 16), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(card(700, true, born)->ageLabel()->text(), QStringLiteral("45 yrs"));

    auto* arabic = card(700, true, patient(), true);
    // The number uses Arabic-Indic digits between two invisible left-to-right marks, which are
    // part of the label's text; a comparison without them fails.
    EXPECT_EQ(arabic->ageLabel()->text(), QStringLiteral("\u200e٣٤\u200e سنة"));
    // The expected text comes from the shared phone helper, so this checks that the card uses it
    // with the card's locale, not how a number is formatted.
    EXPECT_EQ(arabic->phoneLabel()->text(), LocalizedPhoneDisplay::toLocalizedPhone(QStringLiteral("+9647701234567"),
                                                                                    QLocale(QLocale::Arabic)));

    PatientProfile html = patient();
    html.fullName = QStringLiteral("<b>Bold</b> & co");
    auto* plain = card(700, true, html);
    // A QLabel left to detect the format itself would take this name for markup and show it in
    // bold without the tags.
    EXPECT_EQ(plain->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->nameLabel()->toolTip(), html.fullName);

    click(plain->contactButton());
    click(plain->editButton());
    // Compares the whole list, so a click added earlier in this test would have to be added here
    // too.
    EXPECT_EQ(calls, (QStringList{u"contact " + html.fullName, u"edit " + html.fullName}));
    EXPECT_EQ(plain->contactButton()->toolTip(), QStringLiteral("Contact"));
    EXPECT_EQ(plain->editButton()->toolTip(), QStringLiteral("Edit"));
}

// Hovering and pinning each swap the two forms, so together they cancel out: at rest relative,
// hovered the date, pinned and hovered relative, pinned at rest the date.
TEST_F(PatientRowCardTest, HoverShowsTheOtherFormOfTheLastVisitAndAClickPinsIt)
{
    auto* row = card(700, true);
    auto* visit = row->lastVisit();
    EXPECT_EQ(visit->valueText(), QStringLiteral("2 weeks ago"));
    // The enter and leave events are sent straight to the widget, so the result does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(visit, &enter);
    EXPECT_EQ(visit->valueText(), QStringLiteral("01/06/2026"));
    click(visit);
    EXPECT_EQ(visit->valueText(), QStringLiteral("2 weeks ago")) << "pinned and hovered: relative";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(visit, &leave);
    EXPECT_EQ(visit->valueText(), QStringLiteral("01/06/2026")) << "pinned at rest: the date";

    PatientProfile never = patient();
    never.lastVisitAt.reset();
    auto* none = card(700, true, never);
    // With no last visit there is no second form to switch to, and a click leaves the text as it
    // is.
    click(none->lastVisit());
    EXPECT_EQ(none->lastVisit()->valueText(), QStringLiteral("No visits yet"));
    PatientProfile ahead = patient();
    // A visit dated after the clock's "now" reads as today instead of giving a negative distance.
    ahead.lastVisitAt = QDateTime(QDate(2026, 7, 1), QTime(9, 0));
    EXPECT_EQ(card(700, true, ahead)->lastVisit()->valueText(), QStringLiteral("Today"));
}

TEST_F(PatientRowCardTest, TheDividerBeforeTheLastVisitIsDrawnInTheThemesColourAndFollowsAThemeChange)
{
    auto* row = card(900, true);
    QWidget* divider = nullptr;
    // The divider is recognised by being visible and one pixel wide. Another such widget in the
    // card would make this search ambiguous, as the last match wins.
    for (QWidget* w : row->findChildren<QWidget*>()) {
        if (w->isVisible() && w->width() == 1)
            divider = w;
    }
    ASSERT_NE(divider, nullptr);
    // The same card goes through both themes, so a colour taken once at construction would fail
    // one of the rounds. Light comes last, which leaves the application in that theme.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(AppTheme::of(dark, QLocale(QLocale::English)), qApp);
        QApplication::processEvents();
        const QImage shot = row->grab().toImage();
        // The divider's centre is translated to the card's coordinates, since the picture is of
        // the card. Using it as a pixel position relies on a device pixel ratio of 1.
        const QPoint middle = divider->mapTo(row, divider->rect().center());
        EXPECT_EQ(shot.pixelColor(middle), Qv2Palette(dark).divider());
    }
}

// The three layouts laid out whole in the four looks.
TEST_F(PatientRowCardTest, TheCardLaysOutInItsLooksAndWidths)
{
    for (const bool dark : {false, true}) {
        for (const bool arabic : {false, true}) {
            // The theme is applied to the whole application, before the page is built, so that the
            // cards are constructed under the look being checked.
            AppTheme::apply(AppTheme::of(dark, QLocale(arabic ? QLocale::Arabic : QLocale::English)), qApp);
            QWidget page;
            page.setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
            page.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            page.setAutoFillBackground(true);
            // The page paints the theme's main background itself, so the cards are checked on that
            // colour rather than on the default window colour.
            QPalette pal = page.palette();
            pal.setColor(QPalette::Window, Qv2Palette(dark).mainBg());
            page.setPalette(pal);
            int y = 10;
            // One width for each layout: 460 is below 520, 700 lies between the breakpoints and
            // 900 is above 860. The middle card has no age, so the empty slot is laid out as well.
            for (const int width : {460, 700, 900}) {
                PatientProfile p = patient(width == 460 ? QStringLiteral("male") : QStringLiteral("female"),
                                           width == 700 ? std::nullopt : std::optional<qint64>(34));
                // The actions are left empty because nothing is clicked here. The page on the
                // stack owns the cards and deletes them at the end of each round.
                auto* c = new PatientRowCard(p, true, {}, time, &page);
                c->setGeometry(10, y, width, c->sizeHint().height());
                y += c->sizeHint().height() + 10;
            }
            // 920 is the widest card plus ten pixels on either side; y already includes the gap
            // below the last card.
            page.resize(920, y);
            page.show();
            QApplication::processEvents();
            const QString look = QString::fromLatin1(arabic ? "ar" : "en") + (dark ? u"-dark" : u"-light");
            test::expectSoundLayout(page, QStringLiteral("patient-row-card-") + look);
            test::expectEveryControlFound(page, QStringLiteral("patient-row-card-") + look);
        }
    }
    // Puts the application-wide theme back, as the last round left it dark and Arabic.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
