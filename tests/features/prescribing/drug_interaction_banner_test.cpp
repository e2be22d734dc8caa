/*
 * Drives the drug interaction banner in a real window and checks what it shows for severe, milder,
 * empty and failed results. Most tests feed lists straight to a view made by makeView(); the last
 * puts a DrugInteractionBanner over the harness's bloc and moves virtual time to let its checks
 * run. The window is shared by all cases of a test, so a view made in a loop has to go before the
 * next one is made. Animations are off, which lets sizes and visibility be read right after a
 * change.
 */
#include "features/prescribing/presentation/widgets/drug_interaction_banner.h"

#include "features/prescribing/prescription_harness.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// The effect comes before the description here but after it in the returned value, so a case can
// name an effect and leave the description at its default.
DrugInteraction pair(const char* a, const char* b, const char* effect, const char* description = "Raises levels")
{
    return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(description), QString::fromUtf8(effect)};
}

QList<DrugInteraction> many(int n)
{
    QList<DrugInteraction> out;
    for (int i = 0; i < n; ++i)
        out << pair("Warfarin", "Aspirin", "moderate", "Both thin the blood, so bleeding is more likely.");
    return out;
}

class DrugInteractionBannerTest : public ::testing::Test {
protected:
    // Locale and layout direction go on the window before the view is created as its child, so the
    // view starts out with them. The window owns the view; a test that calls this again deletes
    // the old view first.
    DrugInteractionBannerView* makeView(const QLocale& locale = QLocale::English, bool dark = false)
    {
        window.setLocale(locale);
        window.setLayoutDirection(locale.language() == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        view = new DrugInteractionBannerView(dark, [this] { ++retries; }, &window);
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, view);
        window.show();
        return view;
    }
    // The switch is static and outlives the fixture, so it is turned back on for tests that run
    // later.
    void TearDown() override { Motion::setEnabled(true); }
    void SetUp() override
    {
        Motion::setEnabled(false);
        window.resize(600, 500);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
    }

    QWidget window;
    DrugInteractionBannerView* view = nullptr;
    int retries = 0;
};

TEST_F(DrugInteractionBannerTest, OneToneForTheWholeListAndALocalizedCount)
{
    struct Case {
        const char* name;
        QList<DrugInteraction> list;
        bool severe;
        const char* english;
        const char* arabic;
    };
    // An effect counts as severe by what it contains, whatever its case: "MaJoR" and
    // "Contraindicated" both give red, while "moderate" and an empty effect stay amber. Untyped
    // entries count towards the header too, so "serious", "" and "minor" give 3. The Arabic header
    // wants Arabic-Indic digits between left-to-right marks.
    const Case cases[] = {
        {"major in any case wins over moderate", {pair("A", "B", "MaJoR"), pair("A", "C", "moderate")}, true,
         "Possible interactions (2)", "تفاعلات محتملة (\u200E٢\u200E)"},
        {"contra inside a word", {pair("A", "B", "Contraindicated")}, true, "Possible interactions (1)",
         "تفاعلات محتملة (\u200E١\u200E)"},
        {"serious", {pair("A", "B", "serious"), pair("B", "C", ""), pair("C", "D", "minor")}, true,
         "Possible interactions (3)", "تفاعلات محتملة (\u200E٣\u200E)"},
        {"moderate and untyped only", {pair("A", "B", "moderate"), pair("B", "C", "")}, false,
         "Possible interactions (2)", "تفاعلات محتملة (\u200E٢\u200E)"},
        {"a dozen", many(12), false, "Possible interactions (12)", "تفاعلات محتملة (\u200E١٢\u200E)"},
    };
    for (const bool dark : {false, true}) {
        const Qv2Palette pal(dark);
        for (const bool arabic : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (arabic ? " ar" : " en") + (dark ? " dark" : " light"));
                makeView(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English), dark);
                view->setInteractions(c.list, false);
                ASSERT_TRUE(view->isVisible());
                BannerBody* body = view->body();
                ASSERT_NE(body, nullptr);
                const Qv2Pill tone = c.severe ? pal.pillRed() : pal.pillAmber();
                EXPECT_EQ(body->toneForeground(), tone.fg);
                EXPECT_EQ(body->toneBackground(), tone.bg);
                EXPECT_EQ(body->headerText(), QString::fromUtf8(arabic ? c.arabic : c.english));
                EXPECT_FALSE(body->failedLine()->isVisibleTo(body));
                // Without this the next makeView() would add a second banner to the same window.
                delete view;
            }
        }
    }
}

// The markup in the first name must come out as typed, which is why both the text format and the
// raw label text are checked.
TEST_F(DrugInteractionBannerTest, RowsShowEveryPairAsTextAndOnlyTypedOnesGetATag)
{
    makeView();
    view->setInteractions({pair("<b>Warfarin</b>", "Aspirin", "Major", "Bleeding"), pair("Metformin", "Contrast", "", "")},
                          false);
    view->body()->toggle();
    const auto rows = view->findChildren<QWidget*>(QStringLiteral("drugInteractionRow"));
    ASSERT_EQ(rows.size(), 2);
    QStringList first;
    for (const QLabel* l : rows.at(0)->findChildren<QLabel*>()) {
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
        first << l->text();
    }
    EXPECT_EQ(first, (QStringList{QStringLiteral("<b>Warfarin</b>"), QStringLiteral("  ↔  "), QStringLiteral("Aspirin"),
                              QStringLiteral("Bleeding")}));
    EXPECT_EQ(rows.at(0)->findChildren<QWidget*>(QStringLiteral("drugInteractionEffect")).size(), 1);
    EXPECT_TRUE(rows.at(1)->findChildren<QWidget*>(QStringLiteral("drugInteractionEffect")).isEmpty());
    // Two names and the arrow: an empty description gets no label of its own.
    EXPECT_EQ(rows.at(1)->findChildren<QLabel*>().size(), 3);
    const QStringList notes = [&] {
        QStringList out;
        for (const QLabel* l : view->body()->details()->findChildren<QLabel*>())
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(notes.contains(QStringLiteral("Checked among generic ingredients only")));
}

// An open banner stays open when one non-empty list replaces another. An empty list removes the
// body itself, so body() is null and the next list starts from a collapsed one.
TEST_F(DrugInteractionBannerTest, ExpansionSurvivesNewListsButNotAnEmptyOne)
{
    makeView();
    EXPECT_FALSE(view->isVisible());
    view->setInteractions({pair("A", "B", "moderate")}, false);
    EXPECT_FALSE(view->body()->expanded());
    EXPECT_FALSE(view->body()->details()->isVisible());
    QTest::mouseClick(view->body()->header(), Qt::LeftButton);
    EXPECT_TRUE(view->body()->expanded());
    EXPECT_TRUE(view->body()->details()->isVisible());

    view->setInteractions({pair("A", "B", "major"), pair("A", "C", "")}, false);
    EXPECT_TRUE(view->body()->expanded());
    EXPECT_TRUE(view->body()->details()->isVisible());

    view->setInteractions({}, false);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->body(), nullptr);
    view->setInteractions({pair("A", "B", "major")}, false);
    EXPECT_FALSE(view->body()->expanded());
    EXPECT_FALSE(view->body()->details()->isVisible());
}

TEST_F(DrugInteractionBannerTest, DetailsStopAtTheirShareOfTheWindowWithTheMoreBelowStrip)
{
    makeView();
    view->setInteractions(many(30), false);
    view->body()->toggle();
    QApplication::processEvents();
    QWidget* details = view->body()->details();
    EXPECT_EQ(details->height(), int(window.height() * BannerBody::kMaxDetailsShare));
    EXPECT_TRUE(view->body()->moreBelow());
    QScrollBar* bar = view->body()->detailsScroll()->verticalScrollBar();
    // The strip gives way within 4 pixels of the end: at maximum - 5 it still shows, at maximum -
    // 4 it is gone.
    bar->setValue(bar->maximum() - 5);
    EXPECT_TRUE(view->body()->moreBelow());
    bar->setValue(bar->maximum() - 4);
    EXPECT_FALSE(view->body()->moreBelow());
    // The strip lets clicks through to the list under it.
    auto* strip = details->findChild<QWidget*>(QStringLiteral("drugInteractionsMoreBelow"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A short list takes only its own height.
    view->setInteractions(many(1), false);
    QApplication::processEvents();
    // This reads the details widget fetched before the second list, so it relies on the view
    // keeping its body from one non-empty list to the next.
    EXPECT_LT(details->height(), int(window.height() * BannerBody::kMaxDetailsShare));
    EXPECT_FALSE(view->body()->moreBelow());
}

// Goes through the bloc instead of the view: a request waits out kInteractionDelay in virtual
// time, its check fails, and the new state reaches the banner. The banner is a local declared
// after the harness, so it is destroyed before the bloc it was given, and its destructor takes it
// out of the shared window before the next language.
TEST_F(DrugInteractionBannerTest, AFailedCheckOffersARetryOverTheHolder)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        window.setLocale(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        test::Harness h;
        // One code stands for one failure: the first check takes it and the retry succeeds.
        h.medicine->failures = {QStringLiteral("network_error")};
        DrugInteractionBanner banner(h.bloc, false, &window);
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, &banner);
        window.show();
        banner.show();
        EXPECT_FALSE(banner.view()->isVisible());

        h.bloc.add(PrescriptionInteractionsRequested{{31, 32}});
        h.time.advance(PrescriptionBloc::kInteractionDelay);
        ASSERT_TRUE(h.state().ddiFailed);
        ASSERT_TRUE(banner.view()->isVisible());
        BannerBody* body = banner.view()->body();
        // Amber, with no list to count.
        EXPECT_EQ(body->toneForeground(), Qv2Palette(false).pillAmber().fg);
        EXPECT_FALSE(body->header()->isVisibleTo(body));
        ASSERT_TRUE(body->failedLine()->isVisibleTo(body));
        QStringList texts;
        for (const QLabel* l : body->failedLine()->findChildren<QLabel*>())
            texts << l->text();
        auto* retry = body->failedLine()->findChild<QAbstractButton*>(QStringLiteral("drugInteractionsRetry"));
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(texts, QStringList{arabic ? QStringLiteral("تعذّر التحقق من التداخلات الدوائية.")
                                            : QStringLiteral("Couldn't check drug interactions.")});
        EXPECT_EQ(retry->text(), arabic ? QStringLiteral("إعادة المحاولة") : QStringLiteral("Retry"));

        // Retry checks the same drugs again; the found pair replaces the line.
        QApplication::processEvents();
        QTest::mouseClick(retry, Qt::LeftButton);
        h.time.advance(PrescriptionBloc::kInteractionDelay);
        ASSERT_EQ(h.medicine->checks.size(), 2);
        EXPECT_EQ(h.medicine->checks.last(), (QList<qint64>{31, 32}));
        ASSERT_TRUE(banner.view()->isVisible());
        body = banner.view()->body();
        EXPECT_FALSE(body->failedLine()->isVisibleTo(body));
        EXPECT_TRUE(body->header()->isVisibleTo(body));
        // The scripted pair for 31 and 32 has a severe effect, so the tone turns from amber to
        // red.
        EXPECT_EQ(body->toneForeground(), Qv2Palette(false).pillRed().fg);

        // Fewer than two drugs empties the list and the banner goes.
        h.bloc.add(PrescriptionInteractionsRequested{{31}});
        h.time.advance(PrescriptionBloc::kInteractionDelay);
        EXPECT_FALSE(banner.view()->isVisible());
    }
}

} // namespace
} // namespace orv
