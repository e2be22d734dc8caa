// The patient list's state holder in virtual time over a repository whose
// list and search answers wait for the test: paging and the end rule, the
// sort changes, search, the two patches, and superseded answers dropped.
#include "patient_fakes.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/state/patients_bloc.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

using test::HeldPatientRepository;
using test::ids;
using test::pageOf;
using test::row;

// Drives the state holder by events and answers its requests by hand. An answer takes effect
// during the complete call, so a test can read the new state on the next line.
class PatientsBlocTest : public ::testing::Test {
protected:
    PatientsBlocTest()
        : repo(std::make_shared<HeldPatientRepository>()),
          bloc(std::make_shared<GetPatientsUseCase>(repo), std::make_shared<SearchPatientProfilesUseCase>(repo), time)
    {
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { ++emits; });
    }
    // The last test has closed the state holder already, so close has to bear a second call.
    ~PatientsBlocTest() override { bloc.close(); }

    // Reads the state afresh at each call. When no list is loaded it records a failure and returns
    // an empty one, so the test goes on to report instead of following a null pointer. Call it
    // again after an event rather than keeping the reference.
    const PatientsLoaded& list() const
    {
        const auto* l = bloc.state().loaded();
        EXPECT_NE(l, nullptr);
        static const PatientsLoaded none;
        return l ? *l : none;
    }
    // Starts and answers the first page.
    void start(PatientsPage first)
    {
        bloc.add(PatientsStarted{});
        repo->pages.complete(std::move(first));
    }
    // The order matters: text typed outside search mode does not enter it, and no search is
    // waiting to be answered until the 300 ms pause has passed.
    void searchMode(const QString& query, QList<PatientProfile> results)
    {
        bloc.add(PatientsSearchModeEntered{});
        bloc.add(PatientsSearchChanged{query});
        time.advance(300ms);
        repo->searches.complete(std::move(results));
    }

    // Members are built in this order and the state holder's constructor takes the clock and the
    // repository, so both have to stand before it.
    test::VirtualTime time;
    std::shared_ptr<HeldPatientRepository> repo;
    PatientsBloc bloc;
    // Counts state changes, for checks that an event or a late answer caused none.
    int emits = 0;
};

TEST_F(PatientsBlocTest, PagesAppendUntilTheAnswersOwnPageSizeReachesTheTotal)
{
    struct Case {
        const char* name;
        qint64 total;
        qint64 pageSize;
        int pagesAsked;
    };
    // The last two cases show that the size in the answer counts. For 45 rows at 25 a page, 2 × 25
    // = 50 covers the total after two pages, where 20 a page would need three. For 25 rows at 10 a
    // page it takes three, where 20 would need two.
    const Case cases[] = {{"no patients", 0, 20, 1}, {"exactly one page", 20, 20, 1}, {"one more", 21, 20, 2},
                          {"an answer echoing 25 rows a page", 45, 25, 2}, {"an answer echoing 10", 25, 10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own repository and state holder, so the request log starts empty; the
        // fixture's pair stays unused here.
        auto r = std::make_shared<HeldPatientRepository>();
        PatientsBloc b(std::make_shared<GetPatientsUseCase>(r), std::make_shared<SearchPatientProfilesUseCase>(r), time);
        b.add(PatientsStarted{});
        EXPECT_TRUE(b.state().is<PatientsLoading>());
        qint64 page = 1;
        r->pages.complete(pageOf(1, c.total, int(std::min(c.total, c.pageSize)), 1, c.pageSize));
        // The limit of ten ends the loop if the end is never recognised, and the page count below
        // then reports it.
        while (!b.state().loaded()->hasReachedEnd && page < 10) {
            b.add(PatientsNextPageRequested{});
            b.add(PatientsNextPageRequested{}); // refused while one loads
            // Two requests were added, yet one waits: the second was dropped, not queued. An
            // assertion, because the answer below is meant for exactly that request.
            ASSERT_EQ(r->pages.waiting(), 1u);
            ++page;
            // Later pages carry a full page of rows even where fewer remain, as with 21 patients.
            // The end is therefore found from page, size and total, not from a short page.
            r->pages.complete(pageOf(page, c.total, int(c.pageSize), 1 + (page - 1) * c.pageSize, c.pageSize));
        }
        EXPECT_EQ(page, c.pagesAsked);
        EXPECT_EQ(b.state().loaded()->page, c.pagesAsked);
        b.add(PatientsNextPageRequested{});
        EXPECT_EQ(r->pages.waiting(), 0u) << "nothing is asked after the end";
        EXPECT_EQ(r->pages.log.size(), c.pagesAsked);
        b.close();
    }
}

TEST_F(PatientsBlocTest, AFailedNextPageKeepsTheRowsAndAsksForTheSamePageAgain)
{
    start(pageOf(1, 60, 20, 1));
    bloc.add(PatientsNextPageRequested{});
    EXPECT_TRUE(list().isLoadingMore);
    repo->pages.complete(fail(Failure::network()));
    EXPECT_FALSE(list().isLoadingMore);
    // The error is kept beside the rows, not in place of them, so the list stays usable while the
    // user decides to ask again.
    EXPECT_EQ(list().loadMoreError, Failure::network());
    EXPECT_EQ(list().patients.size(), 20);

    bloc.add(PatientsNextPageRequested{});
    EXPECT_FALSE(list().loadMoreError) << "cleared when asked again";
    repo->pages.complete(pageOf(2, 60, 20, 21));
    // A log entry is the page number, then the sort field and direction, with dashes for the
    // default order. Page 2 appears twice: the failure did not move the page counter on.
    EXPECT_EQ(repo->pages.log, (QStringList{QStringLiteral("1 - -"), QStringLiteral("2 - -"), QStringLiteral("2 - -")}));
    EXPECT_EQ(list().patients.size(), 40);

    // A failed first page: the error, and Retry goes back to the default order.
    bloc.add(PatientsSortChanged{PatientsSort::ageDesc});
    // Outside search mode a sort change replaces the list with the loading view, so there are no
    // rows to fall back on and the failure becomes the whole state.
    repo->pages.complete(fail(Failure::invalidResponse()));
    ASSERT_TRUE(bloc.state().is<PatientsError>());
    EXPECT_EQ(std::get<PatientsError>(bloc.state().value).failure, Failure::invalidResponse());
    // Starting anew drops the age order that was asked for: the request carries dashes again.
    bloc.add(PatientsStarted{});
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("1 - -"));
}

TEST_F(PatientsBlocTest, SortChangesReloadOrStayQuietByStateAndMode)
{
    // Not loaded: the same sort still loads.
    bloc.add(PatientsSortChanged{PatientsSort::defaultOrder});
    EXPECT_EQ(repo->pages.log, QStringList{QStringLiteral("1 - -")});
    repo->pages.complete(pageOf(1, 40, 20, 1));

    // Loaded, the same sort: nothing.
    bloc.add(PatientsSortChanged{PatientsSort::defaultOrder});
    EXPECT_EQ(repo->pages.waiting(), 0u);

    // Loaded, search mode off: the loading view, then the new order.
    bloc.add(PatientsSortChanged{PatientsSort::nameAsc});
    EXPECT_TRUE(bloc.state().is<PatientsLoading>());
    // First ids of 101, and later 201, mark which answer the rows came from.
    repo->pages.complete(pageOf(1, 40, 20, 101));
    EXPECT_EQ(list().sort, PatientsSort::nameAsc);
    bloc.add(PatientsRefreshRequested{});
    EXPECT_EQ(repo->pages.log.last(), QStringLiteral("1 full_name asc")) << "refresh keeps the sort";
    repo->pages.complete(pageOf(1, 40, 20, 101));

    // Search mode on: the shown results are re-sorted at once, the list
    // reloads quietly underneath.
    searchMode(QStringLiteral("a"), {row(1, QStringLiteral("b"), 30), row(2, QStringLiteral("A"), std::nullopt),
                                     row(3, QStringLiteral("c"), 60)});
    // A function and not a stored value, since the state changes between the checks.
    const auto results = [this] { return ids(std::get<PatientsSearchResults>(list().search).results); };
    // The answer came as 1, 2, 3, so the list's current name order was applied to the results when
    // they arrived: "A", "b", "c".
    EXPECT_EQ(results(), (QList<qint64>{2, 1, 3})) << "by name, lower-cased";
    bloc.add(PatientsSortChanged{PatientsSort::ageDesc});
    EXPECT_TRUE(bloc.state().loaded()) << "no loading view";
    EXPECT_EQ(list().sort, PatientsSort::ageDesc);
    EXPECT_EQ(results(), (QList<qint64>{3, 1, 2})) << "oldest first, no age last";
    // The former rows stay until the reload is answered, although the sort already names the new
    // order.
    EXPECT_EQ(ids(list().patients).first(), 101);
    repo->pages.complete(pageOf(1, 40, 20, 201));
    EXPECT_EQ(ids(list().patients).first(), 201);
    EXPECT_TRUE(list().searchMode);

    // A failed quiet reload changes nothing.
    bloc.add(PatientsSortChanged{PatientsSort::lastVisitNewest});
    repo->pages.complete(fail(Failure::network()));
    EXPECT_EQ(ids(list().patients).first(), 201);
    // The sort was set when the change was requested, so it stands after the failure while the
    // rows of the last good answer remain.
    EXPECT_EQ(list().sort, PatientsSort::lastVisitNewest);
}

TEST_F(PatientsBlocTest, SearchWaitsForAPauseTrimsAndKeepsTheListUnderneath)
{
    start(pageOf(1, 40, 20, 1));
    bloc.add(PatientsSearchChanged{QStringLiteral("x")});
    EXPECT_FALSE(list().searchMode) << "typing alone does not enter search mode";
    bloc.add(PatientsSearchModeEntered{});
    ASSERT_TRUE(list().searchMode);

    bloc.add(PatientsSearchChanged{QStringLiteral("   ")});
    EXPECT_TRUE(std::holds_alternative<PatientsSearchIdle>(list().search));
    // Well beyond the 300 ms pause, so a search that was merely delayed would have been sent by
    // now.
    time.advance(1s);
    EXPECT_EQ(repo->searches.log.size(), 0) << "blanks send nothing";

    // The texts follow each other by 100 ms, and each restarts the pause. Without the restart a
    // search for "a" would go out 300 ms after the first one.
    for (const char* typed : {" a", " al", " ali "}) {
        bloc.add(PatientsSearchChanged{QString::fromLatin1(typed)});
        EXPECT_TRUE(std::holds_alternative<PatientsSearchLoading>(list().search));
        time.advance(100ms);
    }
    // With the 100 ms at the end of the loop this makes 399 ms since the last text, past the 300
    // ms pause.
    time.advance(299ms);
    EXPECT_EQ(repo->searches.log, QStringList{QStringLiteral("ali")}) << "one search, for the whole trimmed text";
    repo->searches.complete(QList<PatientProfile>{row(7)});
    const auto& found = std::get<PatientsSearchResults>(list().search);
    EXPECT_EQ(found.query, QStringLiteral("ali"));
    EXPECT_EQ(ids(found.results), QList<qint64>{7});

    // A failure keeps its query for Retry.
    bloc.add(PatientsSearchChanged{QStringLiteral("zz")});
    time.advance(300ms);
    repo->searches.complete(fail(Failure::network()));
    EXPECT_EQ(std::get<PatientsSearchFailure>(list().search).query, QStringLiteral("zz"));

    // An answer after search mode was left lands without turning it on again.
    bloc.add(PatientsSearchChanged{QStringLiteral("late")});
    time.advance(300ms);
    bloc.add(PatientsSearchModeExited{});
    repo->searches.complete(QList<PatientProfile>{row(9)});
    EXPECT_FALSE(list().searchMode);
    EXPECT_EQ(list().patients.size(), 20);
    bloc.add(PatientsSearchModeEntered{});
    // Entering again starts from idle, so the results that landed in the meantime are not shown as
    // if they belonged to the new search.
    EXPECT_TRUE(std::holds_alternative<PatientsSearchIdle>(list().search));

    bloc.add(PatientsSearchChanged{QStringLiteral("al")});
    bloc.add(PatientsSearchCleared{});
    // Cleared before the pause ran out. Clearing empties the search but stays in search mode;
    // leaving it takes the separate exit event.
    EXPECT_TRUE(std::holds_alternative<PatientsSearchIdle>(list().search));
    EXPECT_TRUE(list().searchMode);
}

TEST_F(PatientsBlocTest, EditsPatchTheListAndVisitsPatchBothListsWithoutReSorting)
{
    // Three rows with ids 1 to 3, kept in a variable because the same page answers the reload
    // further down.
    PatientsPage first = pageOf(1, 3, 3, 1);
    start(first);
    // The results are in the order 3, 2, unlike the list, so a patch has to find its row by id and
    // not by position.
    searchMode(QStringLiteral("p"), {row(3), row(2)});

    PatientProfile edited = row(2, QStringLiteral("Renamed"));
    bloc.add(PatientsPatientUpdated{edited});
    EXPECT_EQ(list().patients[1].fullName, QStringLiteral("Renamed"));
    EXPECT_EQ(std::get<PatientsSearchResults>(list().search).results[1].fullName, QStringLiteral("Patient 2"))
        << "search results keep their former values";
    // An edit of a patient outside the loaded pages must not cause a state change, so the count is
    // compared around it.
    const int before = emits;
    bloc.add(PatientsPatientUpdated{row(99)});
    EXPECT_EQ(emits, before) << "no such row: nothing";

    bloc.add(PatientsSortChanged{PatientsSort::lastVisitNewest});
    repo->pages.complete(first);
    const QDateTime now(QDate(2026, 6, 1), QTime(10, 30));
    bloc.add(PatientsVisitRecorded{3, now});
    // The row keeps its place at index 2 although the order is now newest visit first and this
    // visit is the latest: a patch changes the value, and the order waits for a reload.
    EXPECT_EQ(list().patients[2].lastVisitAt, now);
    const auto& results = std::get<PatientsSearchResults>(list().search);
    EXPECT_EQ(results.query, QStringLiteral("p"));
    EXPECT_EQ(ids(results.results), (QList<qint64>{3, 2}));
    // Unlike an edit, a recorded visit also reaches the search results, with their query and order
    // kept.
    EXPECT_EQ(results.results[0].lastVisitAt, now);
}

TEST_F(PatientsBlocTest, AnAnswerOfASupersededListNeverLands)
{
    start(pageOf(1, 60, 20, 1));

    // Two sort changes answered in reverse order.
    bloc.add(PatientsSortChanged{PatientsSort::nameAsc});
    bloc.add(PatientsSortChanged{PatientsSort::ageAsc});
    // Index 1 is the second waiting request, the age order; the plain complete then answers the
    // name order, which is left over. The newer request is thus answered first.
    repo->pages.completeAt(1, pageOf(1, 60, 20, 301));
    repo->pages.complete(pageOf(1, 60, 20, 201));
    EXPECT_EQ(list().sort, PatientsSort::ageAsc);
    EXPECT_EQ(ids(list().patients).first(), 301) << "the name order's late answer is dropped";

    // A refresh overtaking a next page.
    bloc.add(PatientsNextPageRequested{});
    bloc.add(PatientsRefreshRequested{});
    // The refresh was sent second and is answered first. The page of the former list comes after
    // it, and appending that would mix rows 321 onwards into the list starting at 401.
    repo->pages.completeAt(1, pageOf(1, 60, 20, 401));
    repo->pages.complete(pageOf(2, 60, 20, 321));
    EXPECT_EQ(list().patients.size(), 20) << "rows of the former list are not appended";
    EXPECT_EQ(ids(list().patients).first(), 401);
    EXPECT_EQ(list().page, 1);
    EXPECT_FALSE(list().isLoadingMore);

    // A quiet reload in search mode while a next page runs.
    bloc.add(PatientsSearchModeEntered{});
    bloc.add(PatientsNextPageRequested{});
    bloc.add(PatientsSortChanged{PatientsSort::nameDesc});
    repo->pages.completeAt(1, pageOf(1, 60, 20, 501));
    // The overtaken page request will not clear this flag, since its answer is dropped, so the
    // reload has to. Otherwise further page requests would be refused as still loading.
    EXPECT_FALSE(list().isLoadingMore) << "the new list can page again";
    repo->pages.complete(pageOf(2, 60, 20, 421));
    EXPECT_EQ(list().patients.size(), 20);
    EXPECT_EQ(ids(list().patients).first(), 501);

    // Answers after close are dropped.
    bloc.add(PatientsNextPageRequested{});
    // Counted after the page request, whose loading flag is itself a state change, so that the
    // comparison covers just the closing and the late answer.
    const int before = emits;
    bloc.close();
    repo->pages.complete(pageOf(2, 60, 20, 521));
    EXPECT_EQ(emits, before);
}

} // namespace
} // namespace orv
