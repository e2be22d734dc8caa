// The Patients tab offscreen over its real state holder, with held list and
// search answers, virtual time and a recording router: the body by state
// and the count line, paging near the end, pull to refresh, the ways out of
// search mode, the search views with their header and sort, and a patient
// file that comes back with a visit open.
#include "patient_fakes.h"

#include "core/navigation/back_intercept_registry.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/widgets/patient_card_list.h"
#include "features/patients/presentation/widgets/patient_row_card.h"
#include "features/patients/presentation/widgets/patients_search_bar.h"
#include "features/patients/presentation/widgets/patients_search_body.h"
#include "features/patients/presentation/widgets/patients_search_mode_scope.h"
#include "features/patients/presentation/widgets/patients_sort_menu.h"
#include "features/patients/presentation/widgets/patients_tab_reset.h"
#include "features/patients/presentation/pages/patients_tab_page.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using test::pageOf;
using test::row;

// Without the direction marks that isolate Arabic numbers.
QString plain(QString text) { return text.remove(QChar(0x200E)); }

// Fixture for one page at a time: open() builds it over a real PatientsBloc whose use cases reach
// a held repository, so each request stays pending until the test completes it. The usual order is
// open(), answer() for the list, then user input; a search needs time.advance(300ms) and
// repo->searches.complete() followed by settle().
class PatientsTabPageTest : public ::testing::Test {
protected:
    // The motion switch is process-wide, so it is turned off before each test and back on in
    // TearDown; otherwise the setting would leak into whatever runs next in the same process.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override
    {
        // Destroys the page, a child of the window, while the clock, the timers and the repository
        // it uses are still alive and motion is still off.
        window.reset();
        Motion::setEnabled(true);
    }

    // May be called several times in one test. Each call replaces the window, and with it the page
    // and its widgets, so pointers taken from an earlier page dangle afterwards. The request log
    // starts empty again because the repository is new too.
    PatientsTabPage& open(bool canReadProfile = true, QLocale::Language language = QLocale::English, int height = 800,
                          bool dark = false)
    {
        window = std::make_unique<QWidget>();
        // A new page asks a new service: calls the last one left waiting stay unanswered.
        repo = std::make_shared<test::HeldPatientRepository>();
        // Locale and direction are set before the page is created as a child, so it is built with
        // the right language and side from the start.
        window->setLocale(QLocale(language));
        window->setLayoutDirection(language == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        PatientsPageDeps deps;
        // The lambda reads repo when the page calls it, so the bloc gets the repository made just
        // above and not the one of an earlier open().
        deps.bloc = [this] {
            return std::make_shared<PatientsBloc>(std::make_shared<GetPatientsUseCase>(repo),
                                                  std::make_shared<SearchPatientProfilesUseCase>(repo), time);
        };
        // The set without the right still holds another permission, queue.read, so the page has to
        // look for patient.read_profile itself and cannot pass by testing for an empty set.
        deps.capabilities = [canReadProfile] {
            return canReadProfile ? ClinicCapabilities({QStringLiteral("patient.read_profile")}, true)
                                  : ClinicCapabilities({QStringLiteral("queue.read")}, false);
        };
        // Stands in for the router: it records the location and hands back a future that stays
        // unfinished until returnFromPush(). The deque shares ownership of the promise because a
        // QPromise destroyed unfinished cancels its future.
        deps.push = [this](const QString& location) {
            auto promise = std::make_shared<QPromise<std::any>>();
            promise->start();
            pushes.push_back({location, promise});
            return promise->future();
        };
        // The clock is a member of the fixture, so this shared pointer has a deleter that does
        // nothing; the default one would delete an object that is not on the heap.
        deps.clock = std::shared_ptr<const Clock>(&time, [](const Clock*) {});
        deps.timers = &time;
        // The window owns the page through Qt's parent link; the fixture keeps a plain pointer and
        // must not delete it.
        page = new PatientsTabPage(dark, std::move(deps), window.get());
        window->resize(1000, height);
        // No layout is set on the window here, so the page needs its size given as well as the
        // window.
        page->resize(1000, height);
        window->show();
        settle();
        return *page;
    }
    // Runs the event loop three times because handling one round of events can post more, such as
    // layout requests or queued calls, which are picked up in the next round.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Completes a held list request with a page or a failure, then lets the widgets catch up.
    // Search answers do not come through here but through repo->searches.
    void answer(Result<PatientsPage> first)
    {
        repo->pages.complete(std::move(first));
        settle();
    }
    // Valid only while a list is loaded, since the result of loaded() is dereferenced unchecked;
    // during loading or after a failed first page use bloc().state() instead.
    const PatientsLoaded& list() const { return *page->bloc().state().loaded(); }
    // Only clicks the field and does not check that search mode began, so tests can also use it
    // where the click must have no effect.
    void enterSearch()
    {
        QTest::mouseClick(page->searchBar()->field(), Qt::LeftButton);
        settle();
    }
    // Replaces the whole text at once and leaves the virtual clock alone, so the query is not sent
    // until the test advances time past the pause.
    void type(const QString& text)
    {
        page->searchBar()->field()->setText(text);
        settle();
    }
    // Completes the oldest route pushed, as the router does: always with a
    // value, empty when the page handed nothing back.
    void returnFromPush(std::any result)
    {
        // Copies the pair, so the promise outlives pop_front() on the next line. There must be a
        // push waiting: front() on an empty deque is undefined.
        auto [location, promise] = pushes.front();
        pushes.pop_front();
        promise->addResult(std::move(result));
        promise->finish();
        settle();
    }

    // Noon on 10 June 2026 is today for the page. It moves only by time.advance(), which makes
    // pauses, the pull spinner and the Today label exact.
    test::VirtualTime time{QDateTime(QDate(2026, 6, 10), QTime(12, 0))};
    std::shared_ptr<test::HeldPatientRepository> repo = std::make_shared<test::HeldPatientRepository>();
    // Routes pushed and not yet returned from, oldest first, each with the promise that
    // returnFromPush() will finish.
    std::deque<std::pair<QString, std::shared_ptr<QPromise<std::any>>>> pushes;
    std::unique_ptr<QWidget> window;
    PatientsTabPage* page = nullptr;
};

TEST_F(PatientsTabPageTest, TheBodyAndTheCountLineFollowTheState)
{
    open();
    EXPECT_EQ(page->body(), PatientsTabPage::Body::skeletons);
    EXPECT_EQ(page->skeletons().size(), 6);
    EXPECT_EQ(page->countLabel()->text(), QString());

    // The arguments are page number, total, rows on this page and the id of the first row: here
    // page 1 of 45 patients with ids 1 to 20. The count line must show the total, 45, and not the
    // 20 rows loaded.
    answer(pageOf(1, 45, 20, 1));
    EXPECT_EQ(page->body(), PatientsTabPage::Body::rows);
    EXPECT_EQ(page->rows().size(), 20);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("45 patients"));

    // A refresh empties the line; a failed one leaves it empty.
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    // There is no settle() after the click, so the skeletons have to appear and the count has to
    // go within the click itself, with the request still pending.
    EXPECT_EQ(page->body(), PatientsTabPage::Body::skeletons);
    EXPECT_EQ(page->countLabel()->text(), QString());
    answer(fail(Failure::network()));
    EXPECT_EQ(page->body(), PatientsTabPage::Body::error);
    EXPECT_EQ(page->countLabel()->text(), QString());
    ASSERT_NE(page->errorState(), nullptr);
    EXPECT_EQ(page->errorState()->titleLabel()->text(), QStringLiteral("Couldn't load patients"));
    EXPECT_FALSE(page->errorState()->messageLabel()->text().isEmpty());

    // Retry starts over in the service's own order.
    QTest::mouseClick(page->errorState()->retryButton(), Qt::LeftButton);
    // A log entry reads page, sort field, direction, with dashes when no sort is set; a sorted
    // request reads like "1 age desc".
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("1 - -"));
    // A loaded but empty list differs from a failed one: the count line says 0 patients here,
    // while after the failure it was blank.
    answer(pageOf(1, 0, 0, 1));
    EXPECT_EQ(page->body(), PatientsTabPage::Body::empty);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("0 patients"));
}

TEST_F(PatientsTabPageTest, TheCountLineHasNoSingularAndLocalizedDigits)
{
    struct Case {
        QLocale::Language language;
        qint64 total;
        QString text;
    };
    // A total of 1 would reveal a singular form, and 45 in Arabic shows that both digits are
    // localized.
    const Case cases[] = {{QLocale::English, 1, QStringLiteral("1 patients")},
                          {QLocale::Arabic, 1, QStringLiteral("١ مريض")},
                          {QLocale::Arabic, 45, QStringLiteral("٤٥ مريض")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        open(true, c.language);
        // As many rows as the total, so the whole list is on one page.
        answer(pageOf(1, c.total, int(c.total), 1));
        EXPECT_EQ(plain(page->countLabel()->text()), c.text);
    }
}

TEST_F(PatientsTabPageTest, ScrollingNearTheEndAsksForTheNextPageAndAListThatFitsAsksNothing)
{
    // Three of 60 patients are loaded, so there are more to fetch, but in a window 900 high they
    // leave no scroll range. Such a list always sits at its end, and that alone must not start
    // paging.
    open(true, QLocale::English, 900);
    answer(pageOf(1, 60, 3, 1));
    EXPECT_EQ(page->listScroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(repo->pages.log.size(), 1) << "a list that fits asks for nothing";

    // A fresh page and repository, so the counts of waiting and logged requests below start from
    // zero.
    open(true, QLocale::English, 700);
    answer(pageOf(1, 60, 20, 1));
    QScrollBar* bar = page->listScroll()->verticalScrollBar();
    // Makes sure the scroll range is long enough for both positions below to be real places in the
    // list and not clamped at the top.
    ASSERT_GT(bar->maximum(), 400);
    bar->setValue(bar->maximum() - 250);
    EXPECT_EQ(repo->pages.waiting(), 0u) << "250 from the end is not near it";
    // The two positions bracket the trigger: 250 pixels from the end must not ask and 150 must.
    // The request has to be waiting as soon as the value changes, before any settle().
    bar->setValue(bar->maximum() - 150);
    ASSERT_EQ(repo->pages.waiting(), 1u);
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("2 - -"));
    settle();
    EXPECT_NE(page->footerSpinner(), nullptr);

    // A failed page keeps the rows and offers Retry for the same page.
    answer(fail(Failure::network()));
    EXPECT_EQ(page->footerSpinner(), nullptr);
    ASSERT_NE(page->footerRetry(), nullptr);
    EXPECT_EQ(page->rows().size(), 20);
    QTest::mouseClick(page->footerRetry(), Qt::LeftButton);
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("2 - -"));
    // Holds the card pointers from before page 2 arrives; comparing them afterwards proves the
    // first 20 cards are the same objects and were not rebuilt with equal content.
    const QList<PatientRowCard*> before = page->rows();
    answer(pageOf(2, 60, 20, 21));
    EXPECT_EQ(page->rows().size(), 40);
    EXPECT_EQ(page->rows().mid(0, 20), before) << "the first page's cards are kept";
    EXPECT_EQ(page->footerRetry(), nullptr);
}

TEST_F(PatientsTabPageTest, OnlyCardsNearTheViewAreBuiltAndScrollingBuildsTheRestInTheirPlaces)
{
    open(true, QLocale::English, 700);
    // All there is, so reaching the end asks for nothing and adds no footer.
    answer(pageOf(1, 40, 20, 1));
    // Asks for page 2 through the bloc instead of scrolling, so the view stays at the top and the
    // rows far below are still unbuilt when counted.
    page->bloc().add(PatientsNextPageRequested{});
    answer(pageOf(2, 40, 20, 21));
    auto* list = page->listScroll()->findChild<PatientCardList*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 40);
    // Counts the cards that exist. builtCard() gives null for a row not built yet and does not
    // build it, so counting leaves the list as it was.
    const auto built = [list] {
        int n = 0;
        for (qsizetype i = 0; i < list->count(); ++i)
            n += list->builtCard(i) != nullptr;
        return n;
    };
    EXPECT_GT(built(), 3);
    EXPECT_LT(built(), 30) << "the rows far below the view wait";
    // Kept to check at the end that building the other rows did not replace this card.
    PatientRowCard* first = list->builtCard(0);
    // A screen reader finds every row all the same: one far below is built
    // as it is reached.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(tree->childCount(), 40);
    ASSERT_EQ(list->builtCard(35), nullptr);
    // Asking the accessibility tree for child 35 is what builds that card: it was null on the line
    // before, and afterwards the child's object is the card itself.
    QAccessibleInterface* far = tree->child(35);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->object(), list->builtCard(35));
    EXPECT_EQ(far->role(), QAccessible::ListItem);
    settle();

    // Scrolled to the end: the last card is there before anything is painted,
    // inside the view, and the range did not move under the scroll.
    QScrollBar* bar = page->listScroll()->verticalScrollBar();
    // The range already covers rows without a card. If it changed as cards were built, the view
    // would move away from the end the user had scrolled to.
    const int range = bar->maximum();
    bar->setValue(range);
    // Checked straight after setValue(), without settle(), so the card must be built while the
    // scroll is handled; a later turn of the event loop would be too late for the first paint.
    PatientRowCard* last = list->builtCard(39);
    ASSERT_NE(last, nullptr);
    const QRect view = page->listScroll()->viewport()->rect();
    EXPECT_TRUE(view.contains(last->mapTo(page->listScroll()->viewport(), last->rect().bottomLeft())));
    EXPECT_EQ(last->profile().id, 40);
    settle();
    EXPECT_EQ(bar->maximum(), range);

    // Every card built: each where its place was, the range the same, the
    // first card the one built at the start.
    const QList<PatientRowCard*> cards = list->cards();
    settle();
    EXPECT_EQ(bar->maximum(), range);
    EXPECT_EQ(cards.first(), first);
    // All rows here have the same height, so one step is a card plus its gap and row i must start
    // at i times that, with row 0 at the top.
    const int step = cards[1]->y() - cards[0]->y();
    for (qsizetype i = 0; i < cards.size(); ++i)
        EXPECT_EQ(cards[i]->y(), i * step) << "row " << i;
}

TEST_F(PatientsTabPageTest, CardsOfDifferentHeightsStackEdgeToEdgeAsScrollingBuildsThemAndPagesArrive)
{
    // Arabic and Latin names give cards of different heights.
    const auto mixedPage = [](qint64 number, qint64 total) {
        // Page 2 starts at id 21 and page 3 at 41. Ids divisible by three get the Arabic name, so
        // page 1 has six of them (3, 6, up to 18) and each page mixes both heights.
        PatientsPage p = pageOf(number, total, 20, (number - 1) * 20 + 1);
        for (auto& r : p.results) {
            if (r.id % 3 == 0)
                r.fullName = QStringLiteral("زينب كاظم %1").arg(r.id);
        }
        return p;
    };
    // In the app's fonts, where the two scripts' lines differ in height.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
    open(true, QLocale::English, 700);
    answer(mixedPage(1, 60));
    auto* list = page->listScroll()->findChild<PatientCardList*>();
    ASSERT_NE(list, nullptr);
    // As painted after each step, before the event loop runs again.
    QSet<int> heights;
    // Compares each card with the one above it, where both are built: the top must be the upper
    // card's bottom plus a gap of 10. Pairs with an unbuilt row are skipped, since there is no
    // card to measure.
    const auto expectStacked = [&](const std::string& when) {
        for (qsizetype i = 1; i < list->count(); ++i) {
            const PatientRowCard* above = list->builtCard(i - 1);
            const PatientRowCard* card = list->builtCard(i);
            if (!above || !card)
                continue;
            heights.insert(card->height());
            ASSERT_EQ(card->y(), above->y() + above->height() + 10) << when << ", row " << i;
        }
    };
    QScrollBar* bar = page->listScroll()->verticalScrollBar();
    // Moves down in steps of 40 so that rows come into view gradually. The maximum is read afresh
    // each round because appended pages lengthen the list; the loop ends when y has reached it and
    // no page is waiting.
    for (int y = 0; y < bar->maximum() || repo->pages.waiting() > 0; y = std::min(y + 40, bar->maximum())) {
        bar->setValue(y);
        expectStacked("scrolled to " + std::to_string(y));
        if (repo->pages.waiting() > 0) {
            // The next page follows from the rows held: 20 rows give 20 / 20 + 1 = 2, and 40 give
            // 3.
            const qint64 next = list->count() / 20 + 1;
            repo->pages.complete(mixedPage(next, 60));
            // Checked before settle(), so the new rows must be in place as soon as the page is
            // appended.
            expectStacked("page " + std::to_string(next) + " appended");
            settle();
        }
    }
    ASSERT_EQ(list->count(), 60);
    for (qsizetype i = 0; i < list->count(); ++i)
        ASSERT_NE(list->builtCard(i), nullptr) << "row " << i << " was scrolled past";
    // Guards the test itself: with a single height, the stacking checks would pass even if each
    // row were placed by a fixed step.
    EXPECT_GT(heights.size(), 1) << "the names should give two heights";
    // QRect::bottom() is y + height - 1, so adding 1 gives the edge just below the last card. The
    // list ends there, with no gap after it.
    EXPECT_EQ(list->sizeHint().height(), list->builtCard(59)->geometry().bottom() + 1);
}

TEST_F(PatientsTabPageTest, ALongNameIsCutToItsLabelAndFollowsTheListsWidth)
{
    const QString name = QStringLiteral("Sara Ali Hassan Mohammed Abdulrahman Al-Baghdadi ").repeated(4).trimmed();
    PatientsPage first = pageOf(1, 2, 2, 1);
    first.results[0].fullName = name;
    open();
    answer(first);
    auto* list = page->listScroll()->findChild<PatientCardList*>();
    ASSERT_NE(list, nullptr);
    QString before;
    // At 1000 the comparison with the empty string in before passes trivially; at 700 it proves
    // that the name was cut again for the narrower label and not left as it was.
    for (const int width : {1000, 700}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        page->resize(width, 800);
        settle();
        const QLabel* label = list->builtCard(0)->nameLabel();
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        // Measures the cut text in the label's own font, so an ellipsis alone is not enough: what
        // is shown must also fit. The tooltip still carries the whole name.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_NE(label->text(), before);
        EXPECT_EQ(label->toolTip(), name);
        before = label->text();
        EXPECT_EQ(list->builtCard(1)->nameLabel()->text(), QStringLiteral("Patient 2")) << "a short name stays whole";
    }
}

TEST_F(PatientsTabPageTest, ScrollingOnPastTheTopRefreshesWithASpinnerFor600ms)
{
    open();
    // The empty body has nothing to scroll, so a wheel step up is already past the top.
    answer(pageOf(1, 0, 0, 1));
    QWidget* empty = page->findChild<QWidget*>(QStringLiteral("patientsEmpty"));
    ASSERT_NE(empty, nullptr);
    // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user. The
    // event goes straight to the empty view because there is no real pointer offscreen.
    QWheelEvent up(QPointF(50, 50), empty->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(empty, &up);
    EXPECT_TRUE(page->bloc().state().is<PatientsLoading>());
    EXPECT_FALSE(page->pullSpinner()->isHidden());
    // The refresh is never answered in this test, so the spinner goes by the clock alone: still
    // there at 599 ms and hidden at 600 ms, whatever the request does.
    time.advance(599ms);
    EXPECT_FALSE(page->pullSpinner()->isHidden());
    time.advance(1ms);
    EXPECT_TRUE(page->pullSpinner()->isHidden());
}

TEST_F(PatientsTabPageTest, EveryWayOutOfSearchModeLeavesItAndClearsTheField)
{
    struct Case {
        const char* name;
        std::function<void(PatientsTabPage&)> leave;
    };
    // Each entry leaves search mode by a different route, and the loop below holds them all to the
    // same end state.
    const Case cases[] = {
        {"back button", [](PatientsTabPage& p) { QTest::mouseClick(p.searchBar()->backButton(), Qt::LeftButton); }},
        {"Escape", [](PatientsTabPage& p) { QTest::keyClick(p.searchBar()->field(), Qt::Key_Escape); }},
        {"Alt+Left", [](PatientsTabPage& p) { QTest::keyClick(p.searchBar()->field(), Qt::Key_Left, Qt::AltModifier); }},
        {"mouse back button",
         [](PatientsTabPage& p) {
             QWidget* target = p.searchBody();
             // A press reports the back button as held and a release reports no buttons, as Qt
             // does for real events. They go to the search body, so the button must work away from
             // the field too.
             for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent e(type, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                               type == QEvent::MouseButtonPress ? Qt::BackButton : Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(target, &e);
             }
         }},
        {"the registry's back action", [](PatientsTabPage&) { EXPECT_TRUE(BackInterceptRegistry::runLatest()); }},
        {"a tab switch", [](PatientsTabPage&) { requestPatientsTabReset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        answer(pageOf(1, 3, 3, 1));
        // Counted after open() and compared relatively: entering search must add exactly one back
        // action, and leaving must remove it, or a later back action would still be caught by a
        // search that is over.
        const std::size_t intercepts = BackInterceptRegistry::size();
        enterSearch();
        ASSERT_TRUE(list().searchMode);
        EXPECT_TRUE(page->topBar()->isHidden());
        EXPECT_FALSE(page->searchBody()->isHidden());
        EXPECT_EQ(BackInterceptRegistry::size(), intercepts + 1);
        // Gives the field text to lose. Time is not advanced, so the way out is also taken while
        // the query is still in its pause.
        type(QStringLiteral("sa"));
        c.leave(*page);
        settle();
        EXPECT_FALSE(list().searchMode);
        EXPECT_FALSE(page->topBar()->isHidden());
        EXPECT_EQ(page->searchBar()->field()->text(), QString());
        // Outside search mode the field is read-only again and serves only as the button that
        // enters it.
        EXPECT_TRUE(page->searchBar()->field()->isReadOnly());
        EXPECT_EQ(BackInterceptRegistry::size(), intercepts);
        EXPECT_FALSE(page->searchBar()->field()->hasFocus());
    }
}

TEST_F(PatientsTabPageTest, TheFieldOnlyEntersSearchModeOnALoadedListAndEscapeOutsideDoesNothing)
{
    open();
    enterSearch();
    EXPECT_TRUE(page->searchBar()->field()->isReadOnly()) << "nothing while the first page loads";
    answer(fail(Failure::network()));
    enterSearch();
    EXPECT_TRUE(page->searchBar()->field()->isReadOnly()) << "nor after it failed";

    QTest::mouseClick(page->errorState()->retryButton(), Qt::LeftButton);
    answer(pageOf(1, 3, 3, 1));
    // Both keys go to the field directly while the list is loaded but not in search mode, the one
    // case where they could be mistaken for a way out.
    QTest::keyClick(page->searchBar()->field(), Qt::Key_Escape);
    QTest::keyClick(page->searchBar()->field(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_FALSE(list().searchMode);
    EXPECT_TRUE(page->searchBar()->sortShown());
    EXPECT_FALSE(page->searchBar()->backShown());

    enterSearch();
    EXPECT_FALSE(page->searchBar()->field()->isReadOnly());
    EXPECT_TRUE(page->searchBar()->backShown());
    EXPECT_FALSE(page->searchBar()->sortShown()) << "no sort menu in the search row";
}

TEST_F(PatientsTabPageTest, TheSearchBodyShowsEachSearchState)
{
    open();
    answer(pageOf(1, 3, 3, 1));
    enterSearch();
    PatientsSearchBody* body = page->searchBody();
    EXPECT_EQ(body->view(), PatientsSearchBody::View::hint);

    // The spaces around the query are there to be trimmed: the empty message further down quotes
    // just "nobody".
    type(QStringLiteral("  nobody "));
    EXPECT_EQ(body->view(), PatientsSearchBody::View::spinner) << "at once, before the pause";
    EXPECT_FALSE(page->searchBar()->clearButton()->isHidden());
    // The query goes out only after a pause of 300 ms, so there is nothing to complete before
    // this.
    time.advance(300ms);
    repo->searches.complete(QList<PatientProfile>{});
    settle();
    EXPECT_EQ(body->view(), PatientsSearchBody::View::empty);
    // The message and the quoted query are two labels, so their texts are joined to check the
    // sentence as it is read.
    EXPECT_EQ(body->messageLabel()->text() + body->queryLabel()->text(), QStringLiteral("No patients found \"nobody\""));

    type(QStringLiteral("<b>x</b>"));
    time.advance(300ms);
    repo->searches.complete(fail(Failure::network()));
    settle();
    EXPECT_EQ(body->view(), PatientsSearchBody::View::failure);
    QTest::mouseClick(body->retryButton(), Qt::LeftButton);
    time.advance(300ms);
    EXPECT_EQ(repo->searches.log.last(), QStringLiteral("<b>x</b>")) << "Retry sends the failed query again";
    // The patient's name is the same markup as the query. Its label must use plain text, or the
    // tags would be interpreted and vanish from the name.
    repo->searches.complete(QList<PatientProfile>{row(7, QStringLiteral("<b>x</b>"))});
    settle();
    ASSERT_EQ(body->view(), PatientsSearchBody::View::results);
    EXPECT_EQ(body->results()->cards().first()->nameLabel()->textFormat(), Qt::PlainText);

    // The clear button goes back to the hint and stays in search mode.
    QTest::mouseClick(page->searchBar()->clearButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(body->view(), PatientsSearchBody::View::hint);
    EXPECT_TRUE(list().searchMode);
    EXPECT_EQ(page->searchBar()->field()->text(), QString());
}

TEST_F(PatientsTabPageTest, TheResultsHeaderCountsInBothLanguages)
{
    struct Case {
        QLocale::Language language;
        int count;
        QString text;
    };
    // Covers the plural forms: English splits at one, while Arabic has whole words without a digit
    // for one and two, a plural noun from three and a singular noun from eleven.
    const Case cases[] = {{QLocale::English, 1, QStringLiteral("1 result")},
                          {QLocale::English, 2, QStringLiteral("2 results")},
                          {QLocale::Arabic, 1, QStringLiteral("نتيجة واحدة")},
                          {QLocale::Arabic, 2, QStringLiteral("نتيجتان")},
                          {QLocale::Arabic, 3, QStringLiteral("٣ نتائج")},
                          {QLocale::Arabic, 11, QStringLiteral("١١ نتيجة")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        open(true, c.language);
        answer(pageOf(1, 3, 3, 1));
        enterSearch();
        type(QStringLiteral("a"));
        time.advance(300ms);
        QList<PatientProfile> found;
        for (int i = 0; i < c.count; ++i)
            found << row(100 + i);
        repo->searches.complete(found);
        settle();
        ASSERT_NE(page->searchBody()->countLabel(), nullptr);
        EXPECT_EQ(plain(page->searchBody()->countLabel()->text()), c.text);
    }
}

TEST_F(PatientsTabPageTest, TheSortMenusReadTheirOrderAndTheResultsHeaderReSortsAtOnce)
{
    open();
    answer(pageOf(1, 3, 3, 1));
    PatientsSortMenu* menu = page->searchBar()->sortMenu();
    EXPECT_EQ(menu->faceText(), QStringLiteral("Sort"));
    EXPECT_FALSE(menu->active());
    QWidget* popup = menu->openPopup();
    ASSERT_NE(popup, nullptr);
    // The menu rows are found by object name, so all seven options must keep the "sort-" prefix.
    QList<Qv2HoverBox*> rows = popup->findChildren<Qv2HoverBox*>(QRegularExpression(QStringLiteral("^sort-")));
    EXPECT_EQ(rows.size(), 7);
    menu->choose(PatientsSort::ageDesc);
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("1 age desc"));
    answer(pageOf(1, 3, 3, 1));
    EXPECT_EQ(menu->faceText(), QStringLiteral("Age: oldest first"));
    EXPECT_TRUE(menu->active());

    enterSearch();
    type(QStringLiteral("a"));
    time.advance(300ms);
    // The ids are out of name order on purpose: Zed is 1, Amy 2 and Bob 3, so sorting by name has
    // to give 2, 3, 1.
    repo->searches.complete(QList<PatientProfile>{row(1, QStringLiteral("Zed"), 20), row(2, QStringLiteral("Amy"), 60),
                                                  row(3, QStringLiteral("Bob"))});
    settle();
    PatientsSortMenu* header = page->searchBody()->sortMenu();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 44);
    // The results header takes over the order chosen for the list before search began.
    EXPECT_EQ(header->faceText(), QStringLiteral("Age: oldest first"));
    header->choose(PatientsSort::nameAsc);
    settle();
    // No second search answer is given, so the new order can only come from sorting the results
    // already held. Both the state and the cards drawn from it are checked.
    EXPECT_EQ(test::ids(std::get<PatientsSearchResults>(list().search).results), (QList<qint64>{2, 3, 1}));
    QStringList names;
    for (PatientRowCard* card : page->searchBody()->results()->cards())
        names << card->profile().fullName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Amy"), QStringLiteral("Bob"), QStringLiteral("Zed")}));
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("1 full_name asc")) << "the list underneath reloads";
}

TEST_F(PatientsTabPageTest, APatientFileLeftWithAVisitOpenMovesTheLastVisitToTodayInBothLists)
{
    open();
    PatientsPage first = pageOf(1, 3, 3, 1);
    // Row index 1 is patient 2, which is why the route below ends in /2. The old date of 1 May
    // makes a change to today visible.
    first.results[1].lastVisitAt = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    answer(first);
    enterSearch();
    type(QStringLiteral("patient"));
    time.advance(300ms);
    // The same patient is now in the list and in the results, so one returned value has to update
    // both.
    repo->searches.complete(QList<PatientProfile>{first.results[1]});
    settle();
    PatientRowCard* found = page->searchBody()->results()->cards().first();
    ASSERT_NE(found->fileButton(), nullptr);

    // No result and false change nothing.
    for (std::any result : {std::any(), std::any(false)}) {
        QTest::mouseClick(found->fileButton(), Qt::LeftButton);
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_EQ(pushes.front().first, QStringLiteral("/patient-visits/2"));
        returnFromPush(result);
        EXPECT_EQ(list().patients[1].lastVisitAt, first.results[1].lastVisitAt);
    }
    QTest::mouseClick(found->fileButton(), Qt::LeftButton);
    returnFromPush(true);
    // Today comes from the virtual clock, not the machine's, so the date is fixed at 10 June 2026.
    EXPECT_EQ(list().patients[1].lastVisitAt->date(), QDate(2026, 6, 10));
    // The card is fetched again because the results may have been rebuilt after the change, which
    // would leave the old pointer dangling.
    found = page->searchBody()->results()->cards().first();
    EXPECT_EQ(found->lastVisit()->valueText(), QStringLiteral("Today"));
    EXPECT_EQ(page->rows()[1]->lastVisit()->valueText(), QStringLiteral("Today"));
}

TEST_F(PatientsTabPageTest, WithoutTheRightToOpenFilesNoRowOffersThem)
{
    open(false);
    answer(pageOf(1, 3, 3, 1));
    for (PatientRowCard* card : page->rows())
        EXPECT_EQ(card->fileButton(), nullptr);
    enterSearch();
    type(QStringLiteral("p"));
    time.advance(300ms);
    repo->searches.complete(QList<PatientProfile>{row(1), row(2)});
    settle();
    for (PatientRowCard* card : page->searchBody()->results()->cards())
        EXPECT_EQ(card->fileButton(), nullptr);
}

TEST_F(PatientsTabPageTest, AThemeChangeRedrawsInPlaceAndKeepsTheListAndSearch)
{
    open();
    answer(pageOf(1, 3, 3, 1));
    PatientRowCard* card = page->rows().first();
    // Sends a made-up enter event to put the hover state on a part of the card; it would be lost
    // if the theme change rebuilt the card.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(card->lastVisit(), &enter);
    enterSearch();
    type(QStringLiteral("pat"));
    page->setDark(true);
    EXPECT_TRUE(page->dark());
    EXPECT_EQ(page->rows().first(), card) << "the cards stay, with their hover";
    EXPECT_TRUE(card->lastVisit()->hovered());
    EXPECT_TRUE(list().searchMode);
    EXPECT_EQ(page->searchBar()->field()->text(), QStringLiteral("pat"));
    // Still only the first page's request: changing the theme must not reload anything.
    EXPECT_EQ(repo->pages.log.size(), 1);
}

// The list, the search results and the other bodies laid out whole in the
// four looks.
TEST_F(PatientsTabPageTest, ThePageLaysOutInItsLooks)
{
    PatientsPage first = pageOf(1, 45, 20, 1);
    const QString names[] = {QStringLiteral("Sara Ali Hassan"), QStringLiteral("زينب كاظم جواد"),
                             QStringLiteral("Omar Khalid"), QStringLiteral("<b>Not bold</b>")};
    // The fields cycle at different lengths, names by four, gender by three and visits by two, so
    // rows combine them in many ways. Row 4 has its last visit 4 * 5 = 20 days back, on 21 May,
    // and every fourth row has no age.
    for (int i = 0; i < first.results.size(); ++i) {
        auto& r = first.results[i];
        r.fullName = names[i % 4];
        // The last part is padded to two digits so that all numbers have the same length: row 7
        // ends in 07, and row 13 in 03.
        r.phone = QStringLiteral("+96477012345%1").arg(i % 10, 2, 10, QLatin1Char('0'));
        r.gender = i % 3 == 0 ? QStringLiteral("male") : i % 3 == 1 ? QStringLiteral("female") : QString();
        if (i % 4 != 3)
            r.age = 20 + i;
        if (i % 2 == 0)
            r.lastVisitAt = QDateTime(QDate(2026, 6, 10).addDays(-i * 5), QTime(9, 0));
    }
    for (const bool dark : {false, true}) {
        for (const bool arabic : {false, true}) {
            const QLocale::Language language = arabic ? QLocale::Arabic : QLocale::English;
            // Applied before open(), so the page is built under the theme and language it is
            // checked in.
            AppTheme::apply(AppTheme::of(dark, QLocale(language)), qApp);
            const QString look = QString::fromLatin1(arabic ? "ar" : "en") + (dark ? u"-dark" : u"-light");
            // Settles, then checks the whole window for layout and for controls that accessibility
            // can find, under a name such as patients-page-list-ar-dark that tells which look
            // failed.
            const auto save = [&](const QString& what) {
                settle();
                test::expectSoundLayout(*window, QStringLiteral("patients-page-") + what + u'-' + look);
                test::expectEveryControlFound(*window, QStringLiteral("patients-page-") + what + u'-' + look);
            };
            open(true, language, 760, dark);
            save(QStringLiteral("loading"));
            answer(first);
            // A new sort loads the list again, so the same page is answered twice; the list is
            // then laid out with a chosen order on the sort menu.
            page->bloc().add(PatientsSortChanged{PatientsSort::ageDesc});
            answer(first);
            // Only 20 of 45 rows are loaded, so going to the end asks for page 2. It is left
            // unanswered, and the list is checked with its loading footer.
            page->listScroll()->verticalScrollBar()->setValue(page->listScroll()->verticalScrollBar()->maximum());
            save(QStringLiteral("list"));
            enterSearch();
            save(QStringLiteral("search-hint"));
            type(QStringLiteral("sa"));
            time.advance(300ms);
            repo->searches.complete(first.results.mid(0, 5));
            save(QStringLiteral("search-results"));
            type(QStringLiteral("nobody"));
            time.advance(300ms);
            repo->searches.complete(QList<PatientProfile>{});
            save(QStringLiteral("search-empty"));
            // The error body needs a first load that fails, so this starts over with a new page;
            // its Retry then leads on to the empty body.
            open(true, language, 760, dark);
            answer(fail(Failure::network()));
            save(QStringLiteral("error"));
            QTest::mouseClick(page->errorState()->retryButton(), Qt::LeftButton);
            answer(pageOf(1, 0, 0, 1));
            save(QStringLiteral("empty"));
        }
    }
    // The theme is set on the application, not on the window, so the English light one is put back
    // for the tests that follow.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
