/*
 * Drives the queue bloc over scripted repositories and a virtual clock, so the order of live
 * states, answers and timers is written out step by step. A test adds an event, reads the request
 * lines it caused, answers them by hand and checks the state right away; no real time passes.
 * Table-driven tests call SetUp again for each row that needs a new bloc and empty logs, while
 * tables without that call run on one bloc and depend on row order. The scenarios lead from
 * merging live states through payments, removal, reordering and search to check-ins and walk-ins.
 */
#include "features/queue/presentation/state/queue_v2_bloc.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/queue_bloc_doubles.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"

#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Fields follow from the id, so expectations can be read off it: entry(3) is "Patient 3", call
// order 3, patient 7003. A patient of 0 asks for that default, std::nullopt means no patient, and
// other values are kept.
QueueEntry entry(qint64 id, QueueEntryState state = QueueEntryState::waiting, std::optional<qint64> patient = 0,
                 qint64 callOrder = 0)
{
    QueueEntry e;
    e.id = id;
    e.state = state;
    e.patientId = patient && *patient == 0 ? std::optional<qint64>(7000 + id) : patient;
    // 0 stands for not given, so an order of 0 cannot be asked for.
    e.callOrder = callOrder ? callOrder : id;
    e.fullName = QStringLiteral("Patient %1").arg(id);
    // One digit keeps the length fixed. Ids ten apart share a phone, as 1 and 11 do, but not a
    // name.
    e.phone = QStringLiteral("+96477000000%1").arg(id % 10);
    e.age = QStringLiteral("34");
    e.gender = QStringLiteral("female");
    return e;
}

Failure serverFailure(const char* code) { return Failure{FailureKind::Server, QString::fromLatin1(code)}; }

// The page's holder over scripted use cases whose answers the test gives.
class QueueBlocTest : public ::testing::Test {
protected:
    // Runs before each test and again, called by hand, for each row of some tables. It replaces
    // the doubles and the bloc but not time, which stays at the moment it has reached.
    void SetUp() override
    {
        queue = std::make_shared<test::ScriptedQueue>();
        patients = std::make_shared<test::ScriptedPatients>();
        bookings = std::make_shared<test::ScriptedBookings>();
        analytics = std::make_shared<test::CapturingAnalytics>();
        emits = 0;
        bloc = test::makeScriptedBloc(queue, patients, bookings, analytics, time);
        // Connected once the bloc exists, so emits counts notifications after construction. A
        // repeated equal state counts as well if it is announced.
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, [this] { ++emits; });
    }

    void start(QList<QueueEntry> entries, qint64 total = -1)
    {
        // Has to come before the push: it makes the bloc watch the queue, and that creates the
        // controller without which a push is dropped.
        bloc->add(QueueV2Started{});
        queue->push(std::move(entries), total);
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_TRUE(loaded());
    }
    const QueueV2Loaded* loaded() const { return std::get_if<QueueV2Loaded>(&bloc->state()); }
    // Dereferences without a check, so use it where the page is known to be loaded.
    const QueueV2Loaded& now() const { return *loaded(); }
    QList<qint64> ids(const QList<QueueEntry>& list) const
    {
        QList<qint64> out;
        for (const auto& e : list)
            out << e.id;
        return out;
    }
    // Grouped by result type and not by time: entry operations first, then page loads and
    // removals, then reorders.
    QStringList sent() const { return queue->entries.lines() + queue->voids.lines() + queue->lists.lines(); }

    std::shared_ptr<test::ScriptedQueue> queue;
    std::shared_ptr<test::ScriptedPatients> patients;
    std::shared_ptr<test::ScriptedBookings> bookings;
    std::shared_ptr<test::CapturingAnalytics> analytics;
    // Its date is the one a walk-in booking carries, 2026-03-02. Declared before bloc, so it is
    // still there while the bloc is destroyed.
    test::VirtualTime time{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<QueueV2Bloc> bloc;
    int emits = 0;
};

TEST_F(QueueBlocTest, StreamStatesMergeIntoTheLoadedPageAndErrorsOrForbiddenReplaceIt)
{
    bloc->add(QueueV2Started{});
    EXPECT_TRUE(std::holds_alternative<QueueV2Loading>(bloc->state()));
    // The same single value again changes nothing.
    const int before = emits;
    bloc->add(QueueV2Started{});
    EXPECT_EQ(emits, before);
    // The second start changed no state but did subscribe again.
    EXPECT_EQ(queue->watches, 2);

    queue->push({}, 0);
    // 0 of 0 entries is a complete list, so the request for a next page below sends nothing.
    EXPECT_TRUE(now().hasReachedEnd);
    bloc->add(QueueV2NextPageRequested{});
    EXPECT_TRUE(queue->voids.lines().isEmpty());

    queue->push({entry(1), entry(2)}, 5);
    bloc->add(QueueV2CompletedToggled{});
    bloc->add(QueueV2SearchChanged{QStringLiteral("ali")});
    // Merged: the page's own fields stay; a loaded state equal in content still reaches the views.
    int n = emits;
    queue->push({entry(1), entry(2)}, 2, QueueConnectionStatus::reconnecting);
    queue->push({entry(1), entry(2)}, 2, QueueConnectionStatus::reconnecting);
    EXPECT_EQ(emits, n + 2);
    EXPECT_TRUE(now().isCompletedExpanded);
    EXPECT_TRUE(std::holds_alternative<QueueSearchLoading>(now().search));
    // Worked out anew from each live state: 2 of 5 was not the end, 2 of 2 is.
    EXPECT_TRUE(now().hasReachedEnd);
    EXPECT_EQ(now().connectionStatus, QueueConnectionStatus::reconnecting);

    // expect runs right after input. The repeated forbidden row stores emits in n within its
    // input, so its expect compares with the count from before the push.
    struct Case {
        const char* what;
        std::function<void()> input;
        std::function<bool()> expect;
    };
    // The rows share one bloc, each starting from the state the row before left, so they cannot be
    // reordered or run alone.
    const std::vector<Case> cases = {
        {"a failure", [&] { queue->pushError(std::make_exception_ptr(Failure::network())); },
         [&] {
             const auto* e = std::get_if<QueueV2Error>(&bloc->state());
             return e && e->failure == Failure::network();
         }},
        {"anything else", [&] { queue->pushError(std::make_exception_ptr(std::runtime_error("x"))); },
         [&] {
             const auto* e = std::get_if<QueueV2Error>(&bloc->state());
             return e && e->failure == Failure::unexpected();
         }},
        {"fresh after an error", [&] { queue->push({entry(3)}, 4); },
         [&] {
             // A page built after an error starts over: the expanded section and the typed search
             // are gone, and 1 entry of 4 is not the end.
             return loaded() && !now().isCompletedExpanded && std::holds_alternative<QueueSearchIdle>(now().search) &&
                    now().page == 1 && !now().hasReachedEnd && ids(now().entries) == QList<qint64>{3};
         }},
        {"forbidden from loaded", [&] { queue->push({}, 0, QueueConnectionStatus::forbidden); },
         [&] { return std::holds_alternative<QueueV2ClinicForbidden>(bloc->state()); }},
        {"forbidden again", [&] { n = emits; queue->push({}, 0, QueueConnectionStatus::forbidden); },
         [&] { return emits == n; }},
        {"fresh after forbidden", [&] { queue->push({entry(4)}); }, [&] { return loaded() != nullptr; }},
    };
    for (const auto& c : cases) {
        c.input();
        EXPECT_TRUE(c.expect()) << c.what;
    }
    // The timer started by typing "ali" has outlived the error and forbidden states, so the
    // request goes out although the page now shows an idle search.
    time.advance(300ms); // the search waits for its answer
    EXPECT_EQ(patients->searches.lines(), QStringList{QStringLiteral("search ali")});
}

TEST_F(QueueBlocTest, NextPageRunsOnceAtATimeAndItsFailureKeepsThePage)
{
    QList<QueueEntry> first;
    for (int i = 1; i <= 20; ++i)
        first << entry(i);
    // 20 of 30 leaves one more page to ask for.
    start(first, 30);
    bloc->add(QueueV2NextPageRequested{});
    bloc->add(QueueV2NextPageRequested{});
    // Two events, one line: the second meets a page that is already loading.
    EXPECT_EQ(queue->voids.lines(), QStringList{QStringLiteral("loadMore 2")});
    // A stream state meanwhile keeps the request's flag.
    queue->push(first, 30);
    EXPECT_TRUE(now().isLoadingMore);
    queue->voids.answerLast(fail(Failure::network()));
    EXPECT_TRUE(now().loadMoreError);
    EXPECT_FALSE(now().isLoadingMore);
    // The page number moves on success alone, so the retry asks for page 2 again and skips
    // nothing.
    EXPECT_EQ(now().page, 1);

    bloc->add(QueueV2NextPageRequested{});
    EXPECT_FALSE(now().loadMoreError);
    EXPECT_EQ(queue->voids.lines().last(), QStringLiteral("loadMore 2"));
    QList<QueueEntry> all = first;
    for (int i = 21; i <= 30; ++i)
        all << entry(i);
    // The new entries arrive through the stream. The answer to loadMore carries no data; it
    // settles the request and moves the page number.
    queue->push(all, 30);
    queue->voids.answerLast({});
    EXPECT_EQ(now().page, 2);
    EXPECT_TRUE(now().hasReachedEnd);
}

TEST_F(QueueBlocTest, OperationsOnDifferentEntriesOverlapAndABusyEntryTakesNoSecondRequest)
{
    start({entry(1), entry(2), entry(3)});
    bloc->add(QueueV2PayRequested{1, 25000, QString(), PaymentMethod::cash});
    bloc->add(QueueV2PayRequested{1, 25000, QString(), PaymentMethod::cash});
    bloc->add(QueueV2RefundRequested{2, 5000, QString(), PaymentMethod::card});
    bloc->add(QueueV2EntryActionRequested{1, QueueV2Action::call});
    // An entry the page does not list gets nothing sent.
    bloc->add(QueueV2PayRequested{424242, 1000, QString(), PaymentMethod::cash});
    bloc->add(QueueV2EntryRemoveRequested{424242});
    // Of six events two send something: the second payment and the call meet entry 1 while it is
    // busy, entry 2 is free, and 424242 is not listed.
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("pay 1 25000"), QStringLiteral("refund 2 5000")}));
    EXPECT_EQ(now().mutatingIds, (QSet<qint64>{1, 2}));
    // A live state while both wait keeps both busy.
    queue->push({entry(1), entry(2), entry(3)});
    EXPECT_EQ(now().mutatingIds, (QSet<qint64>{1, 2}));

    QueueEntry paid = entry(1);
    paid.payment = Payment{25000, 0, PaymentMethod::cash};
    // Answered in reverse order: index 1 is the refund, index 0 the payment. Each answer releases
    // its own entry and leaves the other busy.
    queue->entries.answer(1, fail(Failure::network()));
    EXPECT_EQ(now().mutatingIds, QSet<qint64>{1});
    // Refund and payment errors have separate fields, so this failure does not show on the
    // payment, which is checked below.
    EXPECT_EQ(now().refundError, Failure::network());
    queue->entries.answer(0, paid);
    EXPECT_TRUE(now().mutatingIds.isEmpty());
    // The answered entry takes the place of the listed one, so the payment shows without a live
    // state.
    EXPECT_EQ(now().entries.first().payment->collected, 25000);
    EXPECT_FALSE(now().payError);

    // Call captures the answered patient; complete without a patient does not; a failure is the action error.
    QueueEntry called = entry(3, QueueEntryState::inProgress);
    called.age = QStringLiteral("34.6");
    bloc->add(QueueV2EntryActionRequested{3, QueueV2Action::call});
    queue->entries.answerLast(called);
    ASSERT_EQ(analytics->captured.size(), 1);
    EXPECT_EQ(analytics->captured[0].first, QStringLiteral("patient_called"));
    // Which patient, never their age or gender.
    EXPECT_EQ(analytics->captured[0].second, Json({{"patient_id", 7003}}));
    bloc->add(QueueV2EntryActionRequested{2, QueueV2Action::complete});
    queue->entries.answerLast(entry(2, QueueEntryState::done, std::nullopt));
    EXPECT_EQ(analytics->captured.size(), 1);
    bloc->add(QueueV2EntryActionRequested{2, QueueV2Action::call});
    queue->entries.answerLast(fail(serverFailure("RESERVATION_INVALID_STATE")));
    EXPECT_EQ(now().actionError, serverFailure("RESERVATION_INVALID_STATE"));
}

TEST_F(QueueBlocTest, ARebuiltPageKeepsRequestsInFlightAndTheirLaterErrors)
{
    start({entry(1), entry(2)});
    bloc->add(QueueV2PayRequested{1, 25000, QString(), PaymentMethod::cash});
    queue->pushError(std::make_exception_ptr(Failure::network()));
    queue->push({entry(1), entry(2)});
    // The error state held no page to copy the busy mark from, so the bloc itself has to remember
    // requests in flight across pages.
    EXPECT_EQ(now().mutatingIds, QSet<qint64>{1});
    // A second Confirm on the rebuilt page sends nothing.
    bloc->add(QueueV2PayRequested{1, 25000, QString(), PaymentMethod::cash});
    EXPECT_EQ(queue->entries.size(), 1);

    // The request ends while there is no page: released, its error kept for the next one.
    bloc->add(QueueV2RefreshRequested{});
    EXPECT_TRUE(std::holds_alternative<QueueV2Loading>(bloc->state()));
    queue->entries.answerLast(fail(Failure::network()));
    queue->push({entry(1), entry(2)});
    EXPECT_TRUE(now().mutatingIds.isEmpty());
    EXPECT_EQ(now().payError, Failure::network());
    bloc->add(QueueV2PayErrorDismissed{});
    EXPECT_FALSE(now().payError);
}

TEST_F(QueueBlocTest, RemovalCountsAMissingEntryAsDoneAndLowersTheTotalOnlyWhenTheListShrank)
{
    struct Case {
        const char* what;
        // False lets the channel drop the entry while its removal is still waiting.
        bool listed;
        Result<void> answer;
        QList<qint64> ids;
        qint64 total;
        std::optional<Failure> error;
    };
    // "Not found" ends like a success, with the entry gone, the total lowered and no error.
    // Another failure leaves the list and the total as they were and shows in removeError.
    const std::vector<Case> cases = {
        {"removed", true, {}, {2}, 1, std::nullopt},
        {"already gone on the service", true, fail(serverFailure("QUEUE_ENTRY_NOT_FOUND")), {2}, 1, std::nullopt},
        {"refused", true, fail(Failure::network()), {1, 2}, 2, Failure::network()},
        {"dropped by the channel meanwhile", false, {}, {2}, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        // Gives the row its own bloc and logs, so each starts from two entries and a total of 2.
        SetUp();
        start({entry(1), entry(2)});
        bloc->add(QueueV2EntryRemoveRequested{1});
        // This state has already dropped entry 1 and brings a total of 2 of its own. The later
        // success finds nothing to take out of the list and must leave that 2 alone, or one entry
        // would be subtracted twice.
        if (!c.listed)
            queue->push({entry(2)}, 2);
        queue->voids.answerLast(c.answer);
        EXPECT_EQ(ids(now().entries), c.ids) << c.what;
        EXPECT_EQ(now().total, c.total) << c.what;
        EXPECT_EQ(now().removeError, c.error) << c.what;
        EXPECT_TRUE(now().mutatingIds.isEmpty()) << c.what;
    }
}

TEST_F(QueueBlocTest, ReorderRenumbersTheWaitingGroupAtOnceAndAFailureReloads)
{
    struct Ignored {
        int from;
        int to;
    };
    // The waiting group is 1, 3 and 4, at indices 0 to 2. Entry 2 is in progress and not part of
    // it, so the indices in the events below do not count it.
    start({entry(1, QueueEntryState::waiting, 0, 1), entry(2, QueueEntryState::inProgress, 0, 2),
           entry(3, QueueEntryState::pending, 0, 3), entry(4, QueueEntryState::present, 0, 4)});
    // In turn: no move at all, a start below the range, a target one past the last index 2, and a
    // start past it.
    for (const Ignored& c : {Ignored{0, 0}, Ignored{-1, 0}, Ignored{0, 3}, Ignored{3, 1}}) {
        bloc->add(QueueV2WaitingReordered{c.from, c.to});
        EXPECT_TRUE(queue->lists.lines().isEmpty()) << c.from << "→" << c.to;
    }
    bloc->add(QueueV2PayRequested{4, 1000, QString(), PaymentMethod::cash});
    // Index 2 is entry 4, whose payment is still in flight, and a busy entry is not moved.
    bloc->add(QueueV2WaitingReordered{2, 0});
    EXPECT_TRUE(queue->lists.lines().isEmpty());
    // Frees entry 4 and keeps its order, so the same move goes through next.
    queue->entries.answerLast(entry(4, QueueEntryState::present, 0, 4));

    // The third waiting entry to the top.
    bloc->add(QueueV2WaitingReordered{2, 0});
    // The line gives the moved entry and its new order, which counts from 1: index 0 becomes order
    // 1.
    EXPECT_EQ(queue->lists.lines(), QStringList{QStringLiteral("reorder 4 1")});
    EXPECT_EQ(ids(now().waitingEntries()), (QList<qint64>{4, 1, 3}));
    QList<qint64> orders;
    for (const auto& e : now().waitingEntries())
        orders << e.callOrder;
    // The group is numbered by place, so 4, 1 and 3 get 1, 2 and 3. Entry 2 keeps its own 2, so an
    // order can occur both inside and outside the group.
    EXPECT_EQ(orders, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(now().entry(2)->callOrder, 2);
    // Only the moved entry is busy, though its neighbours were renumbered too.
    EXPECT_EQ(now().mutatingIds, QSet<qint64>{4});

    queue->lists.answerLast(fail(Failure::network()));
    // The page showed the new order before the service had agreed. On failure the bloc does not
    // undo the move; it disconnects, watches again and goes back to loading, so the order comes
    // from the service.
    EXPECT_EQ(queue->disconnects, 1);
    EXPECT_EQ(queue->watches, 2);
    EXPECT_TRUE(std::holds_alternative<QueueV2Loading>(bloc->state()));
}

TEST_F(QueueBlocTest, SearchWaitsForTheLastTextAndClosingStopsEverything)
{
    start({entry(1)});
    // Blank text counts as no text, so no search starts.
    bloc->add(QueueV2SearchChanged{QStringLiteral("   ")});
    EXPECT_TRUE(std::holds_alternative<QueueSearchIdle>(now().search));
    bloc->add(QueueV2SearchChanged{QStringLiteral("al")});
    time.advance(200ms);
    // Restarts the 300 ms wait. "al" was due at 300 ms, but at 499 ms nothing has been sent; the
    // request goes out at 500 ms, 300 ms after the last text and without the outer spaces.
    bloc->add(QueueV2SearchChanged{QStringLiteral(" ali ")});
    time.advance(299ms);
    EXPECT_TRUE(patients->searches.lines().isEmpty());
    time.advance(1ms);
    EXPECT_EQ(patients->searches.lines(), QStringList{QStringLiteral("search ali")});
    // Cleared while the search runs, or while it waits: its answer is dropped.
    bloc->add(QueueV2SearchCleared{});
    EXPECT_TRUE(std::holds_alternative<QueueSearchIdle>(now().search));
    patients->searches.answerLast(QList<Patient>{Patient{9, QStringLiteral("Ali"), QStringLiteral("07701"), QStringLiteral("male")}});
    EXPECT_TRUE(std::holds_alternative<QueueSearchIdle>(now().search));
    bloc->add(QueueV2SearchChanged{QStringLiteral("zainab")});
    time.advance(100ms);
    bloc->add(QueueV2SearchCleared{});
    // "zainab" would have been due 200 ms into this step. The list still holds one line, so
    // clearing also stopped the waiting timer.
    time.advance(300ms);
    EXPECT_EQ(patients->searches.lines(), QStringList{QStringLiteral("search ali")});
    EXPECT_TRUE(std::holds_alternative<QueueSearchIdle>(now().search));
    // A search after the clear runs as usual.
    bloc->add(QueueV2SearchChanged{QStringLiteral("ali")});
    time.advance(300ms);
    patients->searches.answerLast(QList<Patient>{Patient{9, QStringLiteral("Ali"), QStringLiteral("07701"), QStringLiteral("male")}});
    const auto* results = std::get_if<QueueSearchResults>(&now().search);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->query, QStringLiteral("ali"));

    // Leaves a running search and, with the next steps, a waiting payment behind when the bloc
    // closes.
    bloc->add(QueueV2SearchChanged{QStringLiteral("omar")});
    time.advance(300ms);
    bloc->add(QueueV2PayRequested{1, 1000, QString(), PaymentMethod::cash});
    bloc->close();
    EXPECT_EQ(queue->disconnects, 1);
    const int before = emits;
    // Late answers still resume the coroutines that wait for them, and those must leave the closed
    // bloc's state alone.
    patients->searches.answerLast(fail(Failure::network()));
    queue->entries.answerLast(entry(1));
    // Goes nowhere: disconnect has taken the controller away.
    queue->push({entry(1)});
    EXPECT_EQ(emits, before);
}

TEST_F(QueueBlocTest, PatchesTogglesAndDismissalsActOnlyOnALoadedPage)
{
    // No state is pushed yet, so the bloc is loading and there is no page for the next four events
    // to act on.
    bloc->add(QueueV2Started{});
    const int before = emits;
    bloc->add(QueueV2CompletedToggled{});
    bloc->add(QueueV2ActionErrorDismissed{});
    bloc->add(QueueV2PatientInfoPatched{7001, QStringLiteral("X"), QStringLiteral("0"), 3, QStringLiteral("male")});
    bloc->add(QueueV2PayRequested{1, 1, QString(), PaymentMethod::cash});
    EXPECT_EQ(emits, before);
    EXPECT_TRUE(sent().isEmpty());

    queue->push({entry(1), entry(2)});
    // Matched by patient id and not by entry id: 7001 is the patient of entry 1, so entry 2 with
    // 7002 keeps its name.
    bloc->add(QueueV2PatientInfoPatched{7001, QStringLiteral("Zainab Ali"), QStringLiteral("07712223344"), std::nullopt,
                                        QStringLiteral("female")});
    EXPECT_EQ(now().entry(1)->fullName, QStringLiteral("Zainab Ali"));
    // A patch without an age empties the text; the earlier "34" is not kept.
    EXPECT_EQ(now().entry(1)->age, QString());
    EXPECT_EQ(now().entry(2)->fullName, QStringLiteral("Patient 2"));
    bloc->add(QueueV2PatientInfoPatched{7002, QStringLiteral("B"), QStringLiteral("0"), 41, QStringLiteral("male")});
    EXPECT_EQ(now().entry(2)->age, QStringLiteral("41"));
}

// ---- check-in ---------------------------------------------------------------

TEST_F(QueueBlocTest, ACheckInCreatesTheBookingsPatientOnceWhateverFailsAfter)
{
    // No patient on the booking, so the check-in has to create one first.
    QueueEntry booked = entry(1, QueueEntryState::pending, std::nullopt);
    booked.age = QStringLiteral("34.6");
    start({booked, entry(2, QueueEntryState::pending, std::nullopt)});
    bloc->add(QueueV2ArriveRequested{424242});
    bloc->add(QueueV2ArriveRequested{1});
    bloc->add(QueueV2ArriveRequested{1});
    // One create from three events: 424242 is not listed and the repeated Confirm meets a busy
    // entry. The age text "34.6" is sent as the whole number 35.
    EXPECT_EQ(patients->creates.lines(), QStringList{QStringLiteral("create Patient 1|female|%1|35").arg(booked.phone)});
    patients->creates.answerLast(Patient{8100, booked.fullName, booked.phone, QStringLiteral("female")});
    // The id from the create answer goes straight into the check-in, without another event.
    EXPECT_EQ(queue->entries.lines(), QStringList{QStringLiteral("arrive 1 8100")});
    queue->entries.answerLast(fail(Failure::network()));
    EXPECT_EQ(now().actionError, Failure::network());
    // A failed check-in frees the entry, otherwise Confirm could not be used again.
    EXPECT_TRUE(now().mutatingIds.isEmpty());

    // Confirm again: the same patient, no second record.
    bloc->add(QueueV2ArriveRequested{1});
    EXPECT_FALSE(now().actionError);
    EXPECT_EQ(patients->creates.size(), 1);
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("arrive 1 8100"));
    queue->entries.answerLast(entry(1, QueueEntryState::present, 8100));
    EXPECT_EQ(now().entry(1)->state, QueueEntryState::present);

    // The details form sends no age; linking a known patient links before it arrives.
    bloc->add(QueueV2ArriveWithDetailsSubmitted{2, QStringLiteral("male")});
    // The gender from the form goes out in place of the entry's own "female".
    EXPECT_EQ(patients->creates.lines().last(), QStringLiteral("create Patient 2|male|%1|-").arg(now().entry(2)->phone));
    patients->creates.answerLast(fail(Failure::network()));
    EXPECT_EQ(now().actionError, Failure::network());
    // The failed create made no patient, so the booking is free to be linked to 7777.
    bloc->add(QueueV2LinkExistingPatientAndArrive{2, 7777});
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("assign 2 7777"));
    queue->entries.answerLast(entry(2, QueueEntryState::pending, 7777));
    // The second step follows from the answer to the first.
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("arrive 2 7777"));
    // Removed by the channel meanwhile: nothing comes back, the id is released.
    queue->push({entry(1, QueueEntryState::present, 8100)});
    queue->entries.answerLast(entry(2, QueueEntryState::present, 7777));
    EXPECT_EQ(ids(now().entries), QList<qint64>{1});
    EXPECT_TRUE(now().mutatingIds.isEmpty());
}

TEST_F(QueueBlocTest, ARetryClearsItsFailureWhenTheEntryMovedOnOrTheServiceSaysSo)
{
    struct Case {
        const char* what;
        QueueEntryState state;
        std::optional<Failure> failure; // none: no request expected
        // Whether the retry still shows a failure once its request, if there was one, has been
        // answered.
        bool failureKept;
    };
    const std::vector<Case> cases = {
        {"already present", QueueEntryState::present, std::nullopt, false},
        {"invalid state", QueueEntryState::pending, serverFailure("RESERVATION_INVALID_STATE"), false},
        {"network", QueueEntryState::pending, Failure::network(), true},
    };
    for (const auto& c : cases) {
        SetUp();
        start({entry(1, QueueEntryState::pending, std::nullopt)});
        // A walk-in whose check-in failed leaves the retry.
        bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Omar"), QStringLiteral("+9647801112233"),
                                             QStringLiteral("male"), 9});
        // Brings the walk-in to a failed last step: the booking makes entry 2 without a patient,
        // the known patient 9 is linked, then the check-in fails.
        bookings->creates.answerLast(entry(2, QueueEntryState::pending, std::nullopt));
        queue->entries.answerLast(entry(2, QueueEntryState::pending, 9)); // assign
        queue->entries.answerLast(fail(Failure::network()));              // arrive
        ASSERT_TRUE(now().arriveRetry) << c.what;
        EXPECT_EQ(now().arriveRetry->failure, Failure::network());
        EXPECT_FALSE(now().isCreatingNewPatient);

        // This live state sets the row apart: an entry already present needs no request, a pending
        // one is checked in again.
        queue->push({entry(1, QueueEntryState::pending, std::nullopt), entry(2, c.state, 9)});
        const auto requests = queue->entries.size();
        bloc->add(QueueV2ArriveRetryRequested{2, 9});
        // The old failure goes as soon as the retry is asked for, before an answer.
        EXPECT_FALSE(now().arriveRetry->failure) << c.what;
        if (c.failure) {
            EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("arrive 2 9"));
            queue->entries.answerLast(fail(*c.failure));
        } else {
            EXPECT_EQ(queue->entries.size(), requests) << c.what;
        }
        // An invalid state is the service saying that the entry has moved on, so there is nothing
        // left to retry and the failure is dropped. After a network failure the outcome is open,
        // so it stays.
        EXPECT_EQ(now().arriveRetry->failure.has_value(), c.failureKept) << c.what;
        bloc->add(QueueV2ArriveRetryDismissed{});
        EXPECT_FALSE(now().arriveRetry);
    }
}

TEST_F(QueueBlocTest, ArrivedPatientWaitsForThisCheckInsOwnOutcome)
{
    start({entry(1, QueueEntryState::pending, 7001), entry(2, QueueEntryState::pending, 7002),
           entry(3, QueueEntryState::present, 7003)});
    // The outer optional tells whether the wait has ended, the inner one which patient it gave. A
    // set got with an empty *got means it ended without a patient.
    std::optional<std::optional<qint64>> got;
    // Kept as a named variable because a lambda's coroutine reads its captures from the lambda
    // object, which has to exist for as long as a task is suspended.
    auto run = [&](qint64 id) -> QCoro::Task<> { got = co_await awaitArrivedPatient(bloc.get(), id); };

    // Nothing of the entry in flight: nothing to wait for.
    auto idle = run(1);
    // Set within the call: the task starts eagerly and, with no request in flight, ends without
    // suspending.
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);

    // Live states, a slow answer and another entry's error do not end the wait.
    got.reset();
    // The index the check-in of entry 1 is about to get. The call of entry 3 takes the next one,
    // so the two can be answered in either order.
    const auto arrival = queue->entries.size();
    bloc->add(QueueV2ArriveRequested{1});
    auto waiting = run(1);
    bloc->add(QueueV2EntryActionRequested{3, QueueV2Action::call});
    queue->push({entry(1, QueueEntryState::pending, 7001), entry(2), entry(3, QueueEntryState::present, 7003)});
    queue->entries.answer(arrival + 1, fail(Failure::network())); // calling entry 3 in
    EXPECT_TRUE(now().actionError);
    // A minute of virtual time does not end the wait, so it is not bound by a time limit of that
    // length.
    time.advance(60s);
    EXPECT_FALSE(got);
    queue->entries.answer(arrival, entry(1, QueueEntryState::present, 7001));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 7001);

    // Its own failure: none, whatever the state shows.
    got.reset();
    bloc->add(QueueV2ArriveRequested{2});
    auto failed = run(2);
    queue->entries.answerLast(fail(Failure::network()));
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);

    // The holder closes first: none.
    got.reset();
    bloc->add(QueueV2ArriveRequested{2});
    auto closing = run(2);
    // The check-in stays unanswered; closing alone must end the wait, or the waiting coroutine
    // would hang.
    bloc->close();
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
}

// ---- walk-ins -------------------------------------------------------------------

TEST(QueueWalkInMatchTest, NationalDigitsAndNamesDecideADuplicate)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Country code 964, a leading 0 and spaces do not matter, so "+964 770 123 4567" equals
    // "07701234567". That holds for 964 alone: "+44 7700 900123" differs from "07700900123" but
    // equals its own digits without the plus sign. Two empty phones compare equal.
    for (const Case& c : {Case{"+964 770 123 4567", "07701234567", true}, Case{"9647701234567", "7701234567", true},
                          Case{"+44 7700 900123", "07700900123", false}, Case{"+44 7700 900123", "447700900123", true},
                          Case{"0964770", "964770", false}, Case{"", "", true}})
        EXPECT_EQ(QueueV2Bloc::samePhone(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " / " << c.b;
    // Letter case, outer spaces and the width of a gap, tabs included, are ignored. Whether there
    // is a gap counts, so "ZainabAli" is another name.
    for (const Case& c : {Case{"  Zainab   ALI ", "zainab ali", true}, Case{"Zainab\tAli", "zainab ali", true},
                          Case{"Zainab Ali", "Zainab Alia", false}, Case{"ZainabAli", "zainab ali", false}})
        EXPECT_EQ(QueueV2Bloc::sameName(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " / " << c.b;
}

TEST_F(QueueBlocTest, AWalkInIsRefusedAsADuplicateOnlyWhileTheSamePersonIsStillQueued)
{
    // Name and phone are written differently from the submission below, in case, spacing and phone
    // form, yet mean the same person.
    QueueEntry waiting = entry(1, QueueEntryState::waiting);
    waiting.fullName = QStringLiteral("zainab ali");
    waiting.phone = QStringLiteral("07701234567");
    QueueEntry done = entry(2, QueueEntryState::done);
    done.fullName = QStringLiteral("omar faisal");
    done.phone = QStringLiteral("07801112233");
    start({waiting, done});
    bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("  Zainab  ALI"), QStringLiteral("+9647701234567"),
                                         QStringLiteral("female"), std::nullopt});
    EXPECT_EQ(now().newPatientError, Failure::patientAlreadyInQueue());
    EXPECT_FALSE(now().isCreatingNewPatient);
    // The duplicate is found in the loaded list, before a booking is made.
    EXPECT_EQ(bookings->creates.size(), 0);
    // Matches entry 2 in name and phone, but that visit is done, so the person may queue again.
    bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Omar Faisal"), QStringLiteral("+9647801112233"),
                                         std::nullopt, std::nullopt});
    EXPECT_FALSE(now().newPatientError);
    EXPECT_EQ(bookings->creates.lines(),
              QStringList{QStringLiteral("book walk_in 2026-03-02 501 Omar Faisal|-|+9647801112233")});
    // Another submission while this one runs is ignored.
    bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Noor"), QStringLiteral("+9647501112233"), std::nullopt,
                                         std::nullopt});
    EXPECT_EQ(bookings->creates.size(), 1);
}

TEST_F(QueueBlocTest, WalkInRoadsFromBookingToCheckIn)
{
    const QString phone = QStringLiteral("+9647801112233");
    const auto submit = [&](std::optional<qint64> known = std::nullopt) {
        bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Omar Faisal"), phone, QStringLiteral("male"), known});
    };
    // Entry 50 as the service answers the booking, with or without a patient. The phone is set to
    // the submitted one, since entry() would derive another from the id.
    const auto booked = [&](std::optional<qint64> patient) {
        QueueEntry e = entry(50, QueueEntryState::pending, patient);
        e.phone = phone;
        return e;
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList requests; // patients, then the queue
        std::function<bool(const QueueV2Loaded&)> outcome;
    };
    // Has the submitted number in national form, while the next patient differs from it in the
    // last two digits.
    const Patient same{61, QStringLiteral("Omar F."), QStringLiteral("07801112233"), QStringLiteral("male")};
    const Patient other{62, QStringLiteral("Other"), QStringLiteral("07801112299"), QStringLiteral("male")};
    const std::vector<Case> cases = {
        {"the booking names a patient",
         [&] {
             submit(5);
             // The booking names 40 although 5 was submitted. The booking's own patient wins, so
             // the check-in follows at once with no linking step.
             bookings->creates.answerLast(booked(40));
             queue->entries.answerLast(booked(40));
         },
         {QStringLiteral("arrive 50 40")},
         [](const QueueV2Loaded& s) { return s.newPatientEntryId == 50 && s.total == 2; }},
        {"a known patient is linked",
         [&] {
             submit(5);
             bookings->creates.answerLast(booked(std::nullopt));
             // Answers the linking step, and this answer sets off the check-in that the next line
             // answers.
             queue->entries.answerLast(booked(5));
             queue->entries.answerLast(booked(5));
         },
         {QStringLiteral("assign 50 5"), QStringLiteral("arrive 50 5")}, [](const QueueV2Loaded&) { return true; }},
        {"the chooser is needed",
         [&] {
             submit();
             bookings->creates.answerLast(booked(std::nullopt));
             // Two patients come back from the search, but the phones are compared again and one
             // is left for the chooser.
             patients->searches.answerLast(QList<Patient>{other, same});
         },
         {QStringLiteral("search 9647801112233")},
         [&](const QueueV2Loaded& s) {
             return s.walkInDisambiguation && s.walkInDisambiguation->candidates.size() == 1 &&
                    s.walkInDisambiguation->candidates[0].id == 61 && !s.walkInDisambiguation->lookupFailed;
         }},
        {"the search failed",
         [&] {
             submit();
             bookings->creates.answerLast(booked(std::nullopt));
             // A failed search must not pass for an empty one: creating a patient here could
             // double a stored one. The chooser opens with lookupFailed set.
             patients->searches.answerLast(fail(Failure::network()));
         },
         {QStringLiteral("search 9647801112233")},
         [](const QueueV2Loaded& s) { return s.walkInDisambiguation && s.walkInDisambiguation->lookupFailed; }},
        {"created and checked in",
         [&] {
             submit();
             bookings->creates.answerLast(booked(std::nullopt));
             // A result whose phone does not match counts as nobody found, so the road goes on to
             // create a patient.
             patients->searches.answerLast(QList<Patient>{other});
             patients->creates.answerLast(Patient{63, QStringLiteral("Omar Faisal"), phone, QStringLiteral("male")});
             queue->entries.answerLast(booked(63));
         },
         {QStringLiteral("search 9647801112233"), QStringLiteral("create Omar Faisal|male|+9647801112233|-"),
          QStringLiteral("arrive 50 63")},
         [](const QueueV2Loaded& s) { return !s.walkInDisambiguation && s.entries.first().patientId == 63; }},
        {"the booking failed",
         [&] {
             submit();
             bookings->creates.answerLast(fail(Failure::network()));
         },
         {}, [](const QueueV2Loaded& s) { return s.newPatientError == Failure::network() && s.total == 1; }},
        {"the check-in failed with the entry pending",
         [&] {
             submit(5);
             bookings->creates.answerLast(booked(40));
             // The booking exists but its check-in does not, so the page offers a retry for entry
             // 50 with patient 40 and reports no walk-in error.
             queue->entries.answerLast(fail(Failure::network()));
         },
         {QStringLiteral("arrive 50 40")},
         [](const QueueV2Loaded& s) {
             return s.arriveRetry && s.arriveRetry->entryId == 50 && s.arriveRetry->patientId == 40 &&
                    !s.newPatientError;
         }},
        {"the check-in failed after the channel showed it present",
         [&] {
             submit();
             bookings->creates.answerLast(booked(40));
             // The channel shows the entry present before the check-in's answer is in. The failure
             // that follows no longer matters, so neither a retry nor an error is left.
             queue->push({entry(1), entry(50, QueueEntryState::present, 40)});
             queue->entries.answerLast(fail(Failure::network()));
         },
         {QStringLiteral("arrive 50 40")},
         [](const QueueV2Loaded& s) { return !s.arriveRetry && !s.newPatientError && s.total == 2; }},
    };
    for (const auto& c : cases) {
        SetUp();
        start({entry(1)});
        c.run();
        EXPECT_EQ(patients->searches.lines() + patients->creates.lines() + queue->entries.lines(), c.requests) << c.what;
        // Has to stop the test here, since now() below would dereference a null pointer.
        ASSERT_TRUE(loaded()) << c.what;
        EXPECT_FALSE(now().isCreatingNewPatient) << c.what;
        EXPECT_TRUE(c.outcome(now())) << c.what;
    }
}

} // namespace
} // namespace orv
