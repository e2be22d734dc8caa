/*
 * Tests of the lab referral list, from the label and colour helpers and the visit grouping up to
 * the whole tab with its cards, composer and dialogs. The widget tests share one fixture: a real
 * window, a scope that creates the bloc on first read, a repository whose requests stay open until
 * a test answers them by name, and a clock that a test moves by hand. A typical test opens the
 * tab, answers the referral list and then the labs, clicks or adds bloc events, and reads the
 * result back through the tab's accessors. Widgets that are deleted later are gone only after a
 * settle.
 */
#include "features/lab_referrals/presentation/widgets/lab_referral_badges.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_tab.h"

#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_composer.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"
#include "features/lab_referrals/hand_repository.h"
#include "support/recording_analytics.h"
#include "core/l10n/digit_localization.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Qt leaves objects marked with deleteLater alone during a plain processEvents call made outside a
// running event loop, so their DeferredDelete events are sent explicitly. Three passes, because
// handling events can post new deletions or layout work that needs another round.
void labReferralListSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Nine in the morning UTC falls on 1 January in zones from UTC-9 to UTC+14, so the day labels
// derived from it hold there. Offsets in the tests count from here: addDays(-10) is 22 December,
// addDays(-30) is 2 December.
const QDateTime kNow(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);

// Builds a referral with line items named "Test 1", "Test 2" and so on, with ids from 500. Status
// and urgency keep their defaults; a test that needs others sets them afterwards. Passing 0 tests
// gives a referral without line items.
LabReferral labReferralListReferral(qint64 id, std::optional<qint64> visit, QDateTime created, int tests = 1)
{
    LabReferral r;
    r.id = id;
    r.labName = u"Central Lab"_s;
    r.visitId = visit;
    r.createdAt = std::move(created);
    // Reads r.createdAt, not the parameter, which was moved from on the line before. For kNow this
    // gives 31 January.
    r.expiresAt = r.createdAt.addDays(30);
    for (int i = 0; i < tests; ++i)
        r.lineItems.append(LabReferralLineItem{qint64(500 + i), u"Test %1"_s.arg(i + 1), {}, {}});
    return r;
}

Visit visit(qint64 id, QDateTime created, std::optional<QString> title = std::nullopt)
{
    Visit v;
    v.id = id;
    v.createdAt = std::move(created);
    v.title = std::move(title);
    return v;
}

// A coroutine that finishes without suspending, so a fake fetch can answer at once with no event
// loop turning.
QCoro::Task<std::optional<QString>> ready(std::optional<QString> value) { co_return value; }

// Reduces referrals to their ids in order, so that a failed comparison prints short number lists.
QList<qint64> ids(const QList<LabReferral>& referrals)
{
    QList<qint64> out;
    for (const auto& r : referrals)
        out << r.id;
    return out;
}

TEST(LabReferralBadges, StatusesAndUrgenciesInBothLanguagesAndThemes)
{
    const AppLocalizations& en = AppLocalizations::of(QLocale(QLocale::English));
    const AppLocalizations& ar = AppLocalizations::of(QLocale(QLocale::Arabic));
    // Each row pairs a status with its English and Arabic label, its English hint and a pointer to
    // the palette method that gives its colours. Calling that method on Qv2Palette(dark) yields
    // the expected pill for either theme without hard-coded colours.
    const struct {
        LabReferralStatus status;
        const char* en;
        const char* ar;
        const char* hint;
        Qv2Pill (Qv2Palette::*pill)() const;
    } statuses[] = {
        {LabReferralStatus::sent, "Sent", "مُرسلة", "Waiting for the lab to open it", &Qv2Palette::pillBlue},
        {LabReferralStatus::viewed, "Viewed", "تمت المشاهدة", "The lab opened it, no results yet", &Qv2Palette::pillBlue},
        {LabReferralStatus::resultsAdded, "Results ready", "النتائج جاهزة", "Results are in — tap to view", &Qv2Palette::pillPaid},
        {LabReferralStatus::revoked, "Cancelled", "ملغاة", "This referral was cancelled", &Qv2Palette::neutralChip},
        {LabReferralStatus::expired, "Expired", "منتهية", "The link expired before results came back", &Qv2Palette::pillAmber},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(labStatusLabel(en, c.status), QString::fromUtf8(c.en));
        EXPECT_EQ(labStatusLabel(ar, c.status), QString::fromUtf8(c.ar));
        EXPECT_EQ(labStatusHint(en, c.status), QString::fromUtf8(c.hint));
        for (const bool dark : {false, true})
            EXPECT_EQ(labStatusToneColors(c.status, dark), (Qv2Palette(dark).*c.pill)());
    }
    // The loop compares with the palette itself, so it would also pass if both themes had the same
    // colours; this makes sure they differ.
    EXPECT_NE(labStatusToneColors(LabReferralStatus::sent, true), labStatusToneColors(LabReferralStatus::sent, false));
    // Not known: as the service wrote it, or the words for not known, in the neutral tone.
    EXPECT_EQ(labStatusLabel(en, LabReferralStatus::unknown, u"on_hold"_s), u"on_hold"_s);
    // A raw status of one space counts as blank and falls back to the translated words, unlike
    // "on_hold" above, which is shown as it came.
    EXPECT_EQ(labStatusLabel(ar, LabReferralStatus::unknown, u" "_s), u"حالة غير معروفة"_s);
    EXPECT_EQ(labStatusLabel(en, LabReferralStatus::unknown), u"Status not known"_s);
    EXPECT_EQ(labStatusHint(en, LabReferralStatus::unknown), u"The service sent a status this version does not know"_s);
    for (const bool dark : {false, true})
        EXPECT_EQ(labStatusToneColors(LabReferralStatus::unknown, dark), Qv2Palette(dark).neutralChip());

    const struct {
        LabReferralUrgency urgency;
        const char* en;
        const char* ar;
        Qv2Pill (Qv2Palette::*pill)() const;
        int weight;
    } urgencies[] = {
        {LabReferralUrgency::low, "Low", "منخفضة", &Qv2Palette::pillPaid, weight::bold},
        {LabReferralUrgency::normal, "Normal", "عادية", &Qv2Palette::pillBlue, weight::bold},
        {LabReferralUrgency::urgent, "URGENT", "عاجلة", &Qv2Palette::pillRed, weight::extraBold},
    };
    for (const auto& c : urgencies) {
        SCOPED_TRACE(c.en);
        LabUrgencyTag tag(c.urgency);
        EXPECT_EQ(tag.label(), QString::fromUtf8(c.en));
        EXPECT_EQ(tag.textWeight(), c.weight);
        // Changing the locale of an existing tag must change its label; no new tag is built for
        // Arabic.
        tag.setLocale(QLocale(QLocale::Arabic));
        EXPECT_EQ(tag.label(), QString::fromUtf8(c.ar));
        for (const bool dark : {false, true})
            EXPECT_EQ(labUrgencyToneColors(c.urgency, dark), (Qv2Palette(dark).*c.pill)());
    }
    // "URGENT" the client does not know is shown as it came, neutrally, not as normal.
    for (const auto& [sent, shown] : {std::pair{u"URGENT"_s, u"URGENT"_s}, std::pair{QString(), u"Urgency not stated"_s}}) {
        LabUrgencyTag tag(LabReferralUrgency::unknown, sent);
        EXPECT_EQ(tag.label(), shown);
        EXPECT_EQ(tag.textWeight(), weight::bold);
        for (const bool dark : {false, true})
            EXPECT_EQ(labUrgencyToneColors(LabReferralUrgency::unknown, dark), Qv2Palette(dark).neutralChip());
    }
    EXPECT_EQ(labUrgencyLabel(ar, LabReferralUrgency::unknown), u"الأولوية غير محددة"_s);
}

// Follows one attachment's link through reuse, a forced fetch that fails, expiry and a new fetch,
// all on the virtual clock.
TEST(LabAttachmentLinks, FreshForTwelveMinutesAndAFailedFetchKeepsTheOlderLink)
{
    test::VirtualTime time;
    // One answer is used up per successful fetch. The failing fetch takes none, so "link-2" is
    // still there for the last resolve; a third successful fetch would find the list empty.
    QStringList answers{u"link-1"_s, u"link-2"_s};
    int fetches = 0;
    bool failNext = false;
    auto links = std::make_shared<LabAttachmentLinks>(time, [&](qint64) -> QCoro::Task<std::optional<QString>> {
        // Counted before the failure check, so a fetch that fails counts as well.
        ++fetches;
        if (failNext)
            return ready(std::optional<QString>());
        return ready(std::optional<QString>(answers.takeFirst()));
    });
    auto resolve = [&](bool force) { return test::await(LabAttachmentLinks::resolve(links, 801, force)); };

    EXPECT_EQ(resolve(false), u"link-1"_s);
    EXPECT_EQ(fetches, 1);
    // kLifetimeUs is in microseconds: twelve minutes is 720,000 ms, less 1,000 ms gives 719,000
    // ms, one second short of the limit.
    time.advance(std::chrono::milliseconds(LabAttachmentLinks::kLifetimeUs / 1000 - 1000));
    EXPECT_EQ(resolve(false), u"link-1"_s) << "11 min 59 s old: reused";
    EXPECT_EQ(fetches, 1);
    failNext = true;
    // The forced caller gets nothing rather than the older link, although that link stays in the
    // cache, as the check of cached() below shows.
    EXPECT_EQ(resolve(true), std::nullopt) << "forced: asks even with a fresh link";
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(links->cached(801), u"link-1"_s) << "the failure left the older link";
    time.advance(1s);
    // The limit itself is already too old. This also proves that the failed fetch did not renew
    // the age of the kept link, which still counts from the first fetch.
    EXPECT_EQ(links->cached(801), std::nullopt) << "exactly twelve minutes old: stale";
    failNext = false;
    EXPECT_EQ(resolve(false), u"link-2"_s);
    EXPECT_EQ(links->cached(801), u"link-2"_s);

    // The ending after the last dot decides, in either case: "a.b.png" and "IMG.Jpeg" are images,
    // while "png" without a dot is not. HEIC photos are treated as plain files.
    const struct {
        const char* name;
        bool image;
    } files[] = {{"scan.JPG", true}, {"a.b.png", true}, {"x.webp", true}, {"photo.heic", false},
                 {"report.pdf", false}, {"png", false}, {"noextension", false}, {"IMG.Jpeg", true}};
    for (const auto& f : files)
        EXPECT_EQ(isLabImageFile(QString::fromLatin1(f.name)), f.image) << f.name;
}

// Checks group order, group contents and labels together. Inside a visit's group the referrals
// keep the order they were passed in: 10 stays before 15 although it is a day older. In the last
// group 13 comes before 11, the newer one first.
TEST(LabVisitGroups, CurrentFirstThenVisitsNewestFirstThenTheRest)
{
    // Visit 1 has a title, visit 2 a title of spaces and visit 3 none. The last two must both be
    // labelled by date alone, "22 Dec" and "1 Jan", with no dangling bullet.
    const QList<Visit> visits{visit(1, kNow.addDays(-30), u"Check-up"_s), visit(2, kNow.addDays(-10), u"  "_s),
                              visit(3, kNow)};
    // Referral 11 has no visit and 13 names visit 99, which is not in the list of visits. Both
    // land under "Other referrals" unless 99 is the current visit, in which case 13 gets a "This
    // visit" group of its own.
    const QList<LabReferral> referrals{
        labReferralListReferral(10, 1, kNow.addDays(-29)), labReferralListReferral(11, std::nullopt, kNow.addDays(-40)),
        labReferralListReferral(12, 2, kNow.addDays(-9)),  labReferralListReferral(13, 99, kNow.addDays(-5)),
        labReferralListReferral(14, 3, kNow.addDays(-1)),  labReferralListReferral(15, 1, kNow.addDays(-28))};
    // The current visit's group is labelled "This visit" in place of its date and title. When the
    // current visit has no referrals, as with 4, no empty group is made for it and the order is
    // the same as with no current visit.
    const struct {
        const char* name;
        std::optional<qint64> current;
        QList<QList<qint64>> groups;
        QStringList labels;
    } cases[] = {
        {"current visit present", 1, {{10, 15}, {14}, {12}, {13, 11}},
         {u"This visit"_s, u"1 Jan"_s, u"22 Dec"_s, u"Other referrals"_s}},
        {"current visit without referrals", 4, {{14}, {12}, {10, 15}, {13, 11}},
         {u"1 Jan"_s, u"22 Dec"_s, u"2 Dec • Check-up"_s, u"Other referrals"_s}},
        {"no current visit", std::nullopt, {{14}, {12}, {10, 15}, {13, 11}},
         {u"1 Jan"_s, u"22 Dec"_s, u"2 Dec • Check-up"_s, u"Other referrals"_s}},
        {"current visit unknown here", 99, {{13}, {14}, {12}, {10, 15}, {11}},
         {u"This visit"_s, u"1 Jan"_s, u"22 Dec"_s, u"2 Dec • Check-up"_s, u"Other referrals"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LabVisitGroup> groups = buildLabVisitGroups(referrals, visits, c.current);
        QList<QList<qint64>> got;
        QStringList labels;
        for (const auto& g : groups) {
            got << ids(g.referrals);
            labels << labVisitGroupLabel(g, QLocale(QLocale::English));
        }
        EXPECT_EQ(got, c.groups);
        EXPECT_EQ(labels, c.labels);
    }
    // Groups come from referrals, so visits alone, even with a current one, produce none.
    EXPECT_TRUE(buildLabVisitGroups({}, visits, 1).isEmpty());
    // Visit 2 falls on 22 December, so an Arabic label has to contain the Arabic-Indic digit two.
    LabVisitGroup dated{visit(2, kNow.addDays(-10)), false, {}};
    EXPECT_EQ(labVisitGroupLabel(dated, QLocale(QLocale::Arabic)).contains(u'٢'), true);
}

// ---- card and tab, offscreen over a hand-answered repository

class LabReferralListTest : public ::testing::Test {
public:
    // Animations are off by default so that widgets reach their final state at once; the fade test
    // turns them on itself. Overlays such as the snackbar take their timers from the virtual
    // clock, so a test can let them run out without waiting.
    void SetUp() override
    {
        Motion::setEnabled(false);
        TransientOverlay::setTimerSource(&time);
        window.resize(900, 1400);
        new QVBoxLayout(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The order matters. The tab works on the scope and goes first; the settle then clears
    // deferred deletions while the virtual clock is still the timer source; the source is reset
    // before the clock member is destroyed. Motion is global and is switched back on for later
    // tests.
    void TearDown() override
    {
        // A test that deletes the tab itself must open another or set the pointer to null, or this
        // would delete it twice.
        delete tab;
        scope.reset();
        labReferralListSettle();
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }

    // Opens the tab for patient 1102. The arguments are the current visit, the known visits, the
    // past visit to show if any, and whether the tab is read-only. The first tab on a fresh scope
    // starts the list request; a later one on the same scope shows what the bloc already holds.
    LabReferralTab* open(std::optional<qint64> current, QList<Visit> visits, std::optional<qint64> history, bool readOnly)
    {
        tab = new LabReferralTab(*scope, 1102, current, std::move(visits), history, readOnly, &window);
        window.layout()->addWidget(tab);
        tab->show();
        return tab;
    }
    // Gives the content of the open modal, or null when no modal is open or its content is of
    // another type.
    template <typename Dialog>
    Dialog* shown() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
    }
    // Clicks the centre of the widget. The assertion on a null widget leaves this helper but not
    // the calling test, which runs on with the failure recorded.
    static void click(QWidget* w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    // Answers the two requests of a first load in the order they arise: the labs are not yet asked
    // for while the referral list is open.
    void answerList(QList<LabReferral> list)
    {
        ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1102"_s, std::move(list)));
        ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{Lab{3, u"Central Lab"_s}}));
    }

    // The members are declared in order of dependence. The scope's factories and services use repo
    // and time, so both must be built before the scope and outlive it.
    std::shared_ptr<test::HandRepository> repo = std::make_shared<test::HandRepository>();
    test::VirtualTime time;
    std::unique_ptr<LabReferralScope> scope = std::make_unique<LabReferralScope>(
        1102, 40, u"female"_s,
        LabReferralScope::Factories{
            [this] { return std::shared_ptr<LabReferralBloc>(test::labBloc(repo, std::make_shared<test::RecordingAnalytics>())); },
            [this] { return std::make_shared<LabTestSearchCubit>(std::make_shared<SearchLabTestsUseCase>(repo), time); }},
        LabReferralScope::Services{{}, &time});
    QWidget window;
    LabReferralTab* tab = nullptr;
};

// Creating the scope sends nothing. The first call of bloc() builds the bloc and starts the load,
// and the second returns the same object, so several readers share one load.
TEST_F(LabReferralListTest, ScopeStartsOnFirstReadAndIsKeyedByPatient)
{
    EXPECT_EQ(scope->key(), u"lab-scope-1102"_s);
    EXPECT_TRUE(repo->log.isEmpty()) << "nothing before the first read";
    LabReferralBloc& bloc = scope->bloc();
    EXPECT_EQ(repo->log, QStringList{u"getReferrals 1102"_s});
    EXPECT_EQ(&scope->bloc(), &bloc);
    answerList({});
}

TEST_F(LabReferralListTest, StatesAndWhenTheComposerShows)
{
    open(5, {}, std::nullopt, false);
    EXPECT_EQ(tab->section(), LabReferralTab::Section::loading);
    // The section is checked right after each answer with no events processed in between, so an
    // answer has to reach the tab synchronously.
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1102"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    EXPECT_EQ(tab->section(), LabReferralTab::Section::error);
    click(tab->retryButton());
    EXPECT_EQ(tab->section(), LabReferralTab::Section::loading) << "a reload without referrals shows the centred spinner";
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1102"_s, QList<LabReferral>{}));
    ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{}));
    EXPECT_EQ(tab->section(), LabReferralTab::Section::content);
    ASSERT_TRUE(tab->composer()) << "writable and nothing listed: the composer at once";
    EXPECT_FALSE(tab->newReferralButton()->isVisibleTo(tab));
    EXPECT_FALSE(tab->emptyState()->isVisibleTo(tab));
    EXPECT_FALSE(tab->retryButton()->isVisibleTo(tab));

    // Referrals listed: the button, then the composer on demand; the cross hides it.
    scope->bloc().add(LabReferralListRefreshed{1102});
    // The list is no longer empty, so the composer that opened by itself has to give way to the
    // button. Its removal is seen after the settle.
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1102"_s, QList<LabReferral>{labReferralListReferral(1, 5, kNow)}));
    labReferralListSettle();
    EXPECT_FALSE(tab->composer());
    EXPECT_TRUE(tab->newReferralButton()->isVisibleTo(tab));
    EXPECT_EQ(tab->listHeading(), u"LAB REFERRALS · 1"_s);
    click(tab->newReferralButton());
    ASSERT_TRUE(tab->composer());
    click(tab->composer()->closeControl());
    labReferralListSettle();
    EXPECT_FALSE(tab->composer());

    // Read only: never a composer; a past visit without referrals: the empty state.
    delete tab;
    // No answer is needed here: the bloc belongs to the scope and outlived the first tab, so it
    // still holds referral 1. That one belongs to visit 5, and this tab shows past visit 4, which
    // leaves nothing to list.
    open(5, {}, 4, true);
    EXPECT_FALSE(tab->composer());
    EXPECT_FALSE(tab->newReferralButton()->isVisibleTo(tab));
    EXPECT_TRUE(tab->emptyState()->isVisibleTo(tab)) << "the patient's other referrals do not count";
}

// Ticked tests stay in the holder when the composer closes and come back
// with it: the lab slot stays dirty while they are kept, so leaving the
// visit or ending it warns, and it clears once they are unticked.
TEST_F(LabReferralListTest, TestsKeptAfterTheComposerClosesStayUnsentWork)
{
    VisitDraftRegistry registry;
    VisitDraftScope draftScope(&registry, &window);
    const LabTest cbc{501, u"CBC"_s, u"58410-2"_s};
    open(5, {}, std::nullopt, false);
    answerList({labReferralListReferral(1, 5, kNow)});
    labReferralListSettle();
    // This reference stays valid when the tab is deleted further down, because the scope owns the
    // bloc.
    LabReferralBloc& bloc = scope->bloc();
    auto closeComposer = [&] {
        click(tab->composer()->closeControl());
        labReferralListSettle();
        ASSERT_FALSE(tab->composer());
    };
    click(tab->newReferralButton());
    ASSERT_TRUE(tab->composer());
    // Choosing a lab makes the bloc ask for that lab's tests, which are answered next so that
    // there is something to tick.
    bloc.add(LabSelected{Lab{3, u"Central Lab"_s}});
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{cbc}));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab)) << "a lab alone is no work";
    bloc.add(LabDraftTestToggled{cbc});
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab));
    closeComposer();
    EXPECT_TRUE(bloc.state().hasDraft()) << "the holder keeps the ticked test";
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab)) << "kept, so not clean";
    click(tab->newReferralButton());
    ASSERT_TRUE(tab->composer());
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab));
    // The event is a toggle, so the same test sent a second time unticks it and leaves the draft
    // empty.
    bloc.add(LabDraftTestToggled{cbc});
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab));
    closeComposer();
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab)) << "nothing kept, nothing reported";

    // A past visit's read-only tab never speaks for the slot.
    bloc.add(LabDraftTestToggled{cbc});
    // The test was ticked again with the composer closed. The draft survives in the bloc, yet the
    // slot must clear, because the report to the registry ends with the tab.
    delete tab;
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab)) << "the page's tab is gone with the page";
    // The bloc still holds the ticked test, so a writable tab would have work to report here; the
    // read-only one must stay silent.
    open(5, {}, 4, true);
    labReferralListSettle();
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab));
}

TEST_F(LabReferralListTest, RefreshKeepsTheListAndAFailedReloadSaysNothing)
{
    open(5, {}, std::nullopt, false);
    // The tab was given no visits, so the referral of visit 4 cannot get a dated group and falls
    // under "Other referrals".
    answerList({labReferralListReferral(1, 5, kNow), labReferralListReferral(2, 4, kNow.addDays(-3))});
    EXPECT_EQ(tab->groupHeaders(), (QStringList{u"This visit"_s, u"Other referrals"_s}));
    click(tab->refreshControl());
    EXPECT_TRUE(tab->refreshSpinning());
    EXPECT_EQ(tab->cards().size(), 2) << "kept on screen while reloading";
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1102"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    labReferralListSettle();
    EXPECT_FALSE(tab->refreshSpinning());
    EXPECT_EQ(tab->cards().size(), 2);
    EXPECT_EQ(AppSnackbar::current(), nullptr);

    // History mode: one group without header.
    delete tab;
    // With visit 5 as the past visit, referral 2 of visit 4 is filtered out. One card remains, and
    // being read-only it has no row of actions even for a referral that is still open.
    open(5, {}, 5, true);
    EXPECT_TRUE(tab->groupHeaders().isEmpty());
    ASSERT_EQ(tab->cards().size(), 1);
    EXPECT_EQ(tab->cards()[0]->referral().id, 1);
    EXPECT_FALSE(tab->cards()[0]->actionsRow());
}

TEST_F(LabReferralListTest, ASendInsertsAboveWhileCardsKeepTheirExpansionAndOneSnackbarThenTheReset)
{
    open(5, {}, std::nullopt, false);
    LabReferral older = labReferralListReferral(1, 5, kNow.addDays(-1));
    answerList({older});
    // The pointer is kept to compare identity later. If the list rebuilt its cards after the send,
    // this one would be replaced and lose its expansion.
    LabReferralCard* first = tab->card(1);
    ASSERT_TRUE(first);
    first->setExpanded(true);
    click(tab->newReferralButton());
    LabComposer* composer = tab->composer();
    ASSERT_TRUE(composer);
    scope->bloc().add(LabSelected{Lab{3, u"Central Lab"_s}});
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{LabTest{500, u"CBC"_s, {}}}));
    scope->bloc().add(LabDraftTestToggled{LabTest{500, u"CBC"_s, {}}});
    composer->send();
    LabReferral sent = labReferralListReferral(2, 5, kNow);
    // The answer carries the finished referral, and the bloc adds it to the list without another
    // list request.
    ASSERT_TRUE(repo->answer<LabReferral>(u"createReferral"_s, sent));
    ASSERT_TRUE(AppSnackbar::current());
    EXPECT_EQ(AppSnackbar::current()->message(), u"Referral sent to Central Lab"_s);
    // Remembered so that the check after the settle can tell one lasting snackbar from a second
    // one with the same words, which the reset to idle could otherwise cause.
    AppSnackbarCard* shownCard = AppSnackbar::current();
    labReferralListSettle();
    EXPECT_EQ(scope->bloc().state().actionStatus, LabReferralActionStatus::idle) << "the reset follows";
    EXPECT_EQ(AppSnackbar::current(), shownCard) << "once";
    EXPECT_FALSE(tab->composer()) << "the composer closed after the send";
    ASSERT_EQ(tab->cards().size(), 2);
    EXPECT_EQ(tab->cards()[0]->referral().id, 2) << "the new one first in its group";
    EXPECT_EQ(tab->card(1), first);
    EXPECT_TRUE(first->isExpanded()) << "the expansion stays with its referral";
    EXPECT_FALSE(tab->cards()[0]->isExpanded());

    // Failures: a refresh's as a snackbar, a dialog's not.
    click(first->refreshButton());
    ASSERT_TRUE(repo->answer<LabReferral>(u"getReferral 1"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    ASSERT_TRUE(AppSnackbar::current());
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::error);
    labReferralListSettle();
    // Ten seconds on the virtual clock outlast the snackbar. The settle afterwards lets it
    // actually be removed.
    time.advance(10s);
    labReferralListSettle();
    EXPECT_EQ(AppSnackbar::current(), nullptr) << "gone in virtual time";
    // Sent straight to the bloc with no dialog open, so this checks that the tab itself ignores a
    // failed lab creation. The status must still return to idle.
    scope->bloc().add(LabCreateRequested{u"Dar Lab"_s, u"+9647701234567"_s});
    ASSERT_TRUE(repo->answer<Lab>(u"createLab Dar Lab +9647701234567"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    EXPECT_EQ(AppSnackbar::current(), nullptr) << "the dialog shows it";
    labReferralListSettle();
    EXPECT_EQ(scope->bloc().state().actionStatus, LabReferralActionStatus::idle);
}

// Uses three groups: the current visit, the dated visit 4 and the rest. Each starts 70 ms after
// the one before, so the third begins at 140 ms.
TEST_F(LabReferralListTest, GroupsFadeInOneAfterAnotherOnlyWhenNew)
{
    Motion::setEnabled(true);
    open(5, {visit(4, kNow.addDays(-10))}, std::nullopt, false);
    answerList({labReferralListReferral(1, 5, kNow), labReferralListReferral(2, 4, kNow.addDays(-9)), labReferralListReferral(3, std::nullopt, kNow.addDays(-20))});
    QList<double> o = tab->groupOpacities();
    ASSERT_EQ(o.size(), 3);
    EXPECT_EQ(o[1], 0.0);
    EXPECT_EQ(o[2], 0.0);
    time.advance(70ms);
    // Gives the event loop a turn without real waiting, so anything the clock released at 70 ms
    // has run before the opacity is read.
    QTest::qWait(0);
    EXPECT_EQ(tab->groupOpacities()[2], 0.0) << "the third waits 140 ms";
    time.advance(70ms);
    // Running now; a later rebuild replays nothing.
    scope->bloc().add(LabReferralListRefreshed{1102});
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1102"_s,
                                                 QList<LabReferral>{labReferralListReferral(1, 5, kNow), labReferralListReferral(2, 4, kNow.addDays(-9)),
                                                                    labReferralListReferral(3, std::nullopt, kNow.addDays(-20))}));
    Motion::setEnabled(false);

    // Reduced motion: every group at once.
    delete tab;
    // Set to null because the scope is replaced before the next tab is opened.
    tab = nullptr;
    // A new scope brings a new bloc with nothing loaded, so the groups appear for the first time
    // again. It may replace the old one only now that the tab using it is gone.
    scope = std::make_unique<LabReferralScope>(
        1102, std::nullopt, std::nullopt,
        LabReferralScope::Factories{
            [this] { return std::shared_ptr<LabReferralBloc>(test::labBloc(repo, std::make_shared<test::RecordingAnalytics>())); },
            [this] { return std::make_shared<LabTestSearchCubit>(std::make_shared<SearchLabTestsUseCase>(repo), time); }},
        LabReferralScope::Services{{}, &time});
    open(5, {visit(4, kNow.addDays(-10))}, std::nullopt, false);
    answerList({labReferralListReferral(1, 5, kNow), labReferralListReferral(2, 4, kNow.addDays(-9)), labReferralListReferral(3, std::nullopt, kNow.addDays(-20))});
    EXPECT_EQ(tab->groupOpacities(), (QList<double>{1.0, 1.0, 1.0}));
}

TEST_F(LabReferralListTest, CardsAndGroupsShowTheLocalDay)
{
    // 22:30 UTC on 31 December is already 1 January in Baghdad.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    // Baghdad is three hours ahead of UTC, so this is 01:30 on 1 January there. Thirty days later
    // is 30 January 22:30 UTC, which is 31 January locally and gives "Expires Jan 31".
    const QDateTime lateUtc(QDate(2025, 12, 31), QTime(22, 30), Qt::UTC);
    LabVisitGroup group{visit(2, lateUtc, u"Check-up"_s), false, {}};
    EXPECT_EQ(labVisitGroupLabel(group, QLocale(QLocale::English)), u"1 Jan • Check-up"_s);
    open(5, {}, std::nullopt, false);
    answerList({labReferralListReferral(1, 5, lateUtc)});
    EXPECT_EQ(tab->card(1)->metaTexts(), (QStringList{u"Sent Jan 1"_s, u"Expires Jan 31"_s}));
    // Repeats the check for moments at the edges of a local day; the expected label is built from
    // the day each one should fall on.
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        const QLocale en(QLocale::English);
        EXPECT_EQ(labVisitGroupLabel({visit(2, edge.instant(), u"Check-up"_s), false, {}}, en),
                  DateTimeLocalization::toLocalized(edge.day, en, u"d MMM") + u" • Check-up"_s);
    }
}

TEST_F(LabReferralListTest, CardBodiesAndActions)
{
    open(5, {}, std::nullopt, false);
    // Five cards that differ in one or two points each: number of tests, notes, status and
    // urgency. The last of these four tests loses its catalogue id, which marks it as custom.
    LabReferral four = labReferralListReferral(1, 5, kNow, 4);
    four.lineItems[3].labTestId.reset();
    four.notes = u"  fasting  "_s;
    LabReferral three = labReferralListReferral(2, 5, kNow, 3);
    three.notes = u"   "_s;
    LabReferral none = labReferralListReferral(3, 5, kNow, 0);
    none.status = LabReferralStatus::revoked;
    none.urgency = LabReferralUrgency::urgent;
    LabReferral expired = labReferralListReferral(4, 5, kNow, 1);
    expired.status = LabReferralStatus::expired;
    LabReferral urgent = labReferralListReferral(5, 5, kNow, 1);
    urgent.urgency = LabReferralUrgency::urgent;
    answerList({four, three, none, expired, urgent});

    LabReferralCard* c4 = tab->card(1);
    // A collapsed card shows three chips and counts the others: 4 - 3 gives "+1 more". Expanded,
    // it shows all four.
    EXPECT_EQ(c4->chipTexts(), (QStringList{u"Test 1"_s, u"Test 2"_s, u"Test 3"_s}));
    EXPECT_EQ(c4->moreChip(), u"+1 more"_s);
    EXPECT_EQ(c4->metaTexts(), (QStringList{u"Sent Jan 1"_s, u"Expires Jan 31"_s}));
    EXPECT_EQ(c4->hintText(), u"Waiting for the lab to open it"_s);
    click(c4);
    EXPECT_TRUE(c4->isExpanded()) << "a tap anywhere";
    EXPECT_EQ(c4->chipTexts().last(), u"Test 4 *"_s) << "a test without a catalogue id is custom";
    EXPECT_EQ(c4->doctorNote(), u"fasting"_s);
    EXPECT_EQ(c4->noResultsText(), u"No results yet. Refresh to check for updates."_s);
    ASSERT_TRUE(c4->refreshButton());
    ASSERT_TRUE(c4->cancelButton());

    LabReferralCard* c3 = tab->card(2);
    EXPECT_FALSE(c3->moreChip()) << "exactly three: no more chip";
    c3->setExpanded(true);
    EXPECT_FALSE(c3->doctorNote()) << "notes of spaces";
    c3->setLocale(QLocale(QLocale::Arabic));
    EXPECT_TRUE(c3->metaTexts()[0].contains(u'١'));

    LabReferralCard* revoked = tab->card(3);
    EXPECT_TRUE(revoked->chipTexts().isEmpty());
    EXPECT_DOUBLE_EQ(revoked->cardOpacity(), 0.72);
    EXPECT_FALSE(revoked->isHighlighted()) << "a revoked urgent referral has the plain border";
    EXPECT_EQ(revoked->hintText(), u"This referral was cancelled"_s);
    revoked->setExpanded(true);
    EXPECT_FALSE(revoked->cancelButton());
    EXPECT_TRUE(tab->card(5)->isHighlighted());
    LabReferralCard* ex = tab->card(4);
    // The same date as on card 1, which reads "Expires Jan 31". The status changes the wording,
    // since only the status differs between the two.
    EXPECT_EQ(ex->metaTexts()[1], u"Expired Jan 31"_s);
    ex->setExpanded(true);
    EXPECT_FALSE(ex->cancelButton());

    // Cancel: a tap outside sends nothing, "Keep" neither, "Cancel referral" does.
    click(c4->cancelButton());
    ASSERT_TRUE(shown<LabCancelReferralDialog>());
    // Four pixels from the modal's corner is outside the dialog's content, so this counts as a tap
    // beside it. The settle then removes the dialog before the next one is opened.
    QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(4, 4));
    labReferralListSettle();
    click(c4->cancelButton());
    click(shown<LabCancelReferralDialog>()->keepButton());
    labReferralListSettle();
    // Checked after both ways of backing out, so neither can have sent a request.
    EXPECT_TRUE(repo->log.filter(u"revoke"_s).isEmpty());
    click(c4->cancelButton());
    click(shown<LabCancelReferralDialog>()->confirmButton());
    labReferralListSettle();
    // The request is left open on purpose: the busy state exists between sending and the answer,
    // so the ring and the missing buttons must be checked before answering.
    ASSERT_TRUE(repo->isOpen(u"revoke 1"_s));
    EXPECT_TRUE(c4->busyRing()) << "busy: a ring in place of Refresh";
    EXPECT_FALSE(c4->refreshButton());
    EXPECT_FALSE(c4->cancelButton());
    ASSERT_TRUE(repo->answer<void>(u"revoke 1"_s, {}));
    labReferralListSettle();
}

} // namespace
} // namespace orv
