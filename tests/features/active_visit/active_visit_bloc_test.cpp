/*
 * Drives the visit page's state holder with events and checks the states, analytics calls and
 * repository calls that follow. A test scripts the answers of the fake repositories, calls
 * start(), adds further events and moves virtual time forward, then reads the result through
 * page(). Scripts have to be in place before the load is answered, because a scripted file is
 * taken off its queue when used. Several tests start the same holder again for the next case, so
 * they clear what was recorded or compare counts with a number taken just before.
 */
#include "features/active_visit/active_visit_fakes.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"

#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "features/patients/patient_fakes.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

#include <deque>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;
using ActiveVisitBlocTest = ActiveVisitFixture;

// A refused load falls back to the seed for DOCTOR_REQUIRED alone; a network failure ends in the
// failed state even when a seed was given. The seeded page has the queue's data but no visits,
// doctor or permissions, and the failed state keeps both ids it was started with.
TEST_F(ActiveVisitBlocTest, StartPathsByTheFileAnswerAndTheSeed)
{
    struct Case {
        const char* name;
        std::optional<Failure> refusal;
        bool withSeed;
        bool seededPage;
    };
    const Case cases[] = {
        {"doctor required with a seed", failure("DOCTOR_REQUIRED"), true, true},
        {"doctor required without a seed", failure("DOCTOR_REQUIRED"), false, false},
        {"network failure with a seed", Failure::network(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue of scripted files is empty throughout this test, so the fallback answers every
        // load.
        patients->fallback = fail(*c.refusal);
        // One holder serves all three cases, so the earlier records have to go; otherwise
        // states.first() would still be the first case's loading state.
        analytics->calls.clear();
        states.clear();
        start(false, c.withSeed ? std::optional(kSeed) : std::nullopt);
        // The loading state and the outcome make at least two; the assert also keeps first() from
        // reading an empty list.
        ASSERT_GE(states.size(), 2);
        EXPECT_TRUE(states.first().is<ActiveVisitLoading>());
        if (c.seededPage) {
            const auto& s = page();
            EXPECT_TRUE(s.seeded);
            EXPECT_EQ(s.patient.fullName, QStringLiteral("Sara (queue)"));
            EXPECT_EQ(s.patient.age, 34);
            EXPECT_EQ(s.queueEntryId, 57);
            EXPECT_TRUE(s.patient.visits.isEmpty());
            EXPECT_FALSE(s.currentVisitId);
            EXPECT_FALSE(s.doctorId);
            EXPECT_TRUE(s.capabilities.permissions().isEmpty());
        } else {
            const auto* failed = bloc.state().get<ActiveVisitLoadFailed>();
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(failed->failure, *c.refusal);
            EXPECT_EQ(failed->patientId, kPatient);
            EXPECT_EQ(failed->queueEntryId, 57);
        }
        EXPECT_TRUE(analytics->calls.isEmpty());
    }
}

// The current visit is the open one with the latest creation time, and a load selects it. In the
// first case visit 3 is newest but closed, so visit 2, made an hour after visit 1, wins. In the
// second both open visits share nine o'clock and the first listed, 4, stays. With all visits
// closed there is neither a current nor a selected one.
TEST_F(ActiveVisitBlocTest, ALoadedPageChoosesTheNewestOpenVisitAndPrescription)
{
    struct Case {
        const char* name;
        QList<Visit> visits;
        std::optional<qint64> current;
    };
    const Case cases[] = {
        {"later open visit wins", {visit(1, kNine), visit(2, kNine.addSecs(3600)), visit(3, kNine.addDays(1), true)}, 2},
        {"equal times: first in list", {visit(4, kNine), visit(5, kNine)}, 4},
        {"all closed", {visit(6, kNine, true)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        patients->files = {file(c.visits)};
        start(true, std::nullopt);
        const auto& s = page();
        EXPECT_EQ(s.currentVisitId, c.current);
        EXPECT_EQ(s.selectedVisitId, c.current);
        // visit() gives each visit one file, so a single attachment means that the page shows the
        // files of the current visit and not those of all visits together.
        EXPECT_EQ(s.attachments.size(), c.current ? 1 : 0);
        EXPECT_EQ(s.doctorId, 5);
        EXPECT_TRUE(s.canReadHistory());
        EXPECT_FALSE(s.seeded);
        // This start comes from the patient's visits, without a queue entry; the plain start()
        // further down comes from the queue and captures visit_page_opened instead.
        EXPECT_TRUE(analytics->calls.last().startsWith(QStringLiteral("capture patient_profile_opened")));
    }

    // Newest prescription per visit; of equal times the first listed.
    const QList<Prescription> list{rx(1, 2, kNine), rx(2, 2, kNine.addSecs(60), true), rx(3, 9, kNine),
                                   rx(4, 9, kNine)};
    // Visit 2 has prescriptions at 9:00 and 9:01, so id 2 is kept. Visit 9 has two of the same
    // time, so id 3 stays and 4 does not replace it.
    const auto byVisit = indexLatestByVisit(list);
    EXPECT_EQ(byVisit.value(2).id, 2);
    EXPECT_EQ(byVisit.value(9).id, 3);

    prescriptions->list = list;
    patients->files = {file({visit(2, kNine), visit(9, kNine.addDays(-30), true)})};
    start();
    const auto& s = page();
    EXPECT_TRUE(analytics->calls.last().startsWith(QStringLiteral("capture visit_page_opened")));
    // The status comes from the indexed prescription: id 2 has a signing time, id 3 has none.
    EXPECT_EQ(s.visitRxStatus().value(2), PrescriptionStatus::Signed);
    EXPECT_EQ(s.visitRxStatus().value(9), PrescriptionStatus::Draft);
    const auto drugs = s.currentVisitDrugs();
    ASSERT_EQ(drugs.size(), 3);
    // rx() sets an id, 7, on its first line alone. The other two are expected as 1 and 2, equal to
    // their zero-based places in the list, so that lines without an id can still be told apart.
    EXPECT_EQ((QList<qint64>{drugs[0].id, drugs[1].id, drugs[2].id}), (QList<qint64>{7, 1, 2}));
    EXPECT_EQ(drugs[1].name, QStringLiteral("Honey syrup"));
    // The history values stay empty while the selected visit is the current one.
    EXPECT_TRUE(s.historyDrugs().isEmpty());
    EXPECT_FALSE(s.historyDate(QLocale(QLocale::English)));

    bloc.add(ActiveVisitHistoryViewed{9});
    // Visit 9 was created thirty days before 5 January 2026, which gives the 6 December 2025
    // expected below.
    EXPECT_EQ(page().selectedVisitId, 9);
    // In the interface's language: the month's name and the digits.
    EXPECT_EQ(page().historyDate(QLocale(QLocale::English)), QStringLiteral("6 Dec 2025"));
    const QString arabic = *page().historyDate(QLocale(QLocale::Arabic));
    EXPECT_FALSE(arabic.contains(QStringLiteral("Dec")));
    // Arabic locales differ in their month names, so either word for December passes; the year
    // must be in Arabic-Indic digits.
    EXPECT_TRUE(arabic.contains(QStringLiteral("ديسمبر")) || arabic.contains(QStringLiteral("كانون")));
    EXPECT_TRUE(arabic.contains(QStringLiteral("٢٠٢٥")));
    EXPECT_EQ(page().historyLoadStatus(), HistoryLoadStatus::loaded);
    EXPECT_EQ(page().historyDrugs().size(), 3);
    // The history list holds the current visit too, ahead of the older one.
    EXPECT_EQ(page().visitHistory().first().id, 2);

    // A failing prescriptions list leaves none, silently.
    prescriptions->list = fail(Failure::network());
    patients->files = {file({visit(2, kNine)})};
    start();
    EXPECT_TRUE(page().prescriptionsByVisit.isEmpty());
}

// A waiting count that arrives during the load must not be lost: the file takes 500 ms, the count
// 4 comes before that time has passed, and the page shows it as soon as it is loaded.
TEST_F(ActiveVisitBlocTest, WaitingCountAndDocumentsArriveAroundTheLoad)
{
    patients->files = {file({visit(1, kNine)})};
    patients->fileDelay = 500ms;
    patients->documents = QList<PatientAttachment>{PatientAttachment{.id = 1, .uuid = QStringLiteral("u1")}};
    start();
    queue->waiting.add(4);
    time.advance(500ms);
    ASSERT_TRUE(bloc.state().is<ActiveVisitLoaded>());
    EXPECT_EQ(page().queueRemaining, 4);
    EXPECT_EQ(page().patientAttachments.size(), 1);
    // A count equal to the one shown emits nothing, while the change from 4 to 3 emits exactly
    // once.
    const int before = emits();
    queue->waiting.add(4);
    EXPECT_EQ(emits(), before);
    queue->waiting.add(3);
    EXPECT_EQ(page().queueRemaining, 3);
    EXPECT_EQ(emits(), before + 1);

    // A failing documents list leaves none, silently.
    patients->files = {file({visit(1, kNine)})};
    patients->fileDelay = 0ms;
    patients->documents = fail(Failure::network());
    start();
    EXPECT_TRUE(page().patientAttachments.isEmpty());
    // No new count was added for this second start; the last one, 3, still shows.
    EXPECT_EQ(page().queueRemaining, 3);
}

TEST_F(ActiveVisitBlocTest, TabsHistoryAndReturnChangeOnlyWhatTheyName)
{
    patients->files = {file({visit(1, kNine), visit(2, kNine.addDays(-3), true)})};
    start();
    analytics->calls.clear();
    int before = emits();
    bloc.add(ActiveVisitTabChanged{VisitTab::clinical});
    // The clinical tab is already the active one, so choosing it is no change: no emit and no
    // analytics call.
    EXPECT_EQ(emits(), before);
    EXPECT_TRUE(analytics->calls.isEmpty());
    bloc.add(ActiveVisitTabChanged{VisitTab::prescription});
    EXPECT_EQ(page().activeTab, VisitTab::prescription);
    ASSERT_EQ(analytics->calls.size(), 1);
    EXPECT_TRUE(analytics->calls.first().contains(QStringLiteral("\"action\":\"prescription\"")));
    EXPECT_TRUE(analytics->calls.first().contains(QStringLiteral("\"patient_id\":12")));

    // Visit 99 is not in the file, so viewing it is ignored. Retrying visit 2 selects it, as
    // viewing it would.
    before = emits();
    bloc.add(ActiveVisitHistoryViewed{99});
    EXPECT_EQ(emits(), before);
    bloc.add(ActiveVisitHistoryRetried{2});
    EXPECT_EQ(page().selectedVisitId, 2);
    bloc.add(ActiveVisitReturnedToCurrent{});
    EXPECT_EQ(page().selectedVisitId, 1);

    // Every emit reaches the page, even one equal to the last.
    before = emits();
    bloc.add(ActiveVisitReturnedToCurrent{});
    EXPECT_EQ(emits(), before + 1);

    bloc.add(ActiveVisitPrescriptionUpserted{rx(40, 2, kNine)});
    bloc.add(ActiveVisitPrescriptionUpserted{rx(41, 2, kNine.addSecs(5))});
    // Both prescriptions belong to visit 2, and the one made five seconds later takes the place of
    // the first.
    EXPECT_EQ(page().prescriptionsByVisit.value(2).id, 41);

    // Closing the current visit: no current visit, the selection stays on the closed one.
    bloc.add(ActiveVisitVisitClosed{1});
    EXPECT_FALSE(page().currentVisitId);
    EXPECT_EQ(page().selectedVisitId, 1);
    EXPECT_TRUE(page().patient.visits.first().closedAt);
    bloc.add(ActiveVisitReturnedToCurrent{});
    // With no current visit to go back to, returning empties the selection.
    EXPECT_FALSE(page().selectedVisitId);
}

TEST_F(ActiveVisitBlocTest, AcceptedWritesOfThisPatientRefreshTheVisits)
{
    patients->files = {file({visit(1, kNine, true)})};
    start();
    patients->files = {file({visit(1, kNine, true), visit(8, kNine.addDays(1))})};
    const int loads = patients->fileLoads;
    writes.add({3, 99, QStringLiteral("presenting_complaint")});
    // The write names patient 99 while the page shows patient 12, so it starts no load.
    EXPECT_EQ(patients->fileLoads, loads);
    writes.add({3, kPatient, QStringLiteral("weight_v1")});
    time.flush();
    EXPECT_EQ(patients->fileLoads, loads + 1);
    // The page had no open visit, so the write made it load the file again; visit 8 is open there
    // and becomes both current and selected.
    EXPECT_EQ(page().currentVisitId, 8);
    EXPECT_EQ(page().selectedVisitId, 8);
    EXPECT_EQ(page().visitsRefreshStatus, VisitsRefreshStatus::idle);
    // With a current visit a refresh does nothing; the complaint reloads the titles once.
    writes.add({3, kPatient, QStringLiteral("presenting_complaint")});
    time.flush();
    // The scripted file is used up, so the fallback network failure answers this load. The refresh
    // status stays idle all the same.
    EXPECT_EQ(patients->fileLoads, loads + 2);
    EXPECT_EQ(page().visitsRefreshStatus, VisitsRefreshStatus::idle);
}

// A refresh loads at once, again after 1 s and for the last time 3 s after that, which makes the 4
// s of the table. When the third load fails too, the status ends as failed.
TEST_F(ActiveVisitBlocTest, ARefreshTriesThreeTimesWithItsWaits)
{
    struct Case {
        const char* name;
        int failures;
        VisitsRefreshStatus end;
        std::chrono::milliseconds waited;
    };
    const Case cases[] = {
        {"third try succeeds", 2, VisitsRefreshStatus::idle, 4s},
        {"three failures", 3, VisitsRefreshStatus::failed, 4s},
        {"first try succeeds", 0, VisitsRefreshStatus::idle, 0s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        patients->files = {file({visit(1, kNine, true)})};
        start();
        // The failures stand in the queue ahead of the good file: after two of them the third load
        // gets it, after three it is not reached.
        for (int i = 0; i < c.failures; ++i)
            patients->files.push_back(fail(Failure::network()));
        patients->files.push_back(file({visit(1, kNine, true), visit(2, kNine.addDays(1))}));
        const int loads = patients->fileLoads;
        bloc.add(ActiveVisitVisitsRefreshed{});
        EXPECT_EQ(page().visitsRefreshStatus, VisitsRefreshStatus::refreshing);
        // A second refresh while one runs does nothing.
        bloc.add(ActiveVisitVisitsRefreshed{});
        time.flush();
        EXPECT_EQ(patients->fileLoads, loads + 1);
        // The value of waited only tells whether retries are expected. The steps below pin the
        // waits: nothing new at 999 ms, the second load at 1000 ms, the third within the next 3 s.
        if (c.waited > 0s) {
            time.advance(999ms);
            EXPECT_EQ(patients->fileLoads, loads + 1);
            time.advance(1ms);
            EXPECT_EQ(patients->fileLoads, loads + 2);
            time.advance(3s);
        }
        // Two failures give three loads, three failures also give three because of the limit, and
        // none gives one.
        EXPECT_EQ(patients->fileLoads, loads + std::min(c.failures + 1, 3));
        EXPECT_EQ(page().visitsRefreshStatus, c.end);
        // The good file adds open visit 2, so a current visit appears exactly when the refresh
        // succeeded.
        EXPECT_EQ(page().currentVisitId.has_value(), c.end == VisitsRefreshStatus::idle);
        // After three failures the good file is still queued. Anything left here would be answered
        // before the fallback, on which the seeded start below relies.
        patients->files.clear();
    }

    // A seeded page never refreshes.
    patients->fallback = fail(failure("DOCTOR_REQUIRED"));
    start();
    const int loads = patients->fileLoads;
    bloc.add(ActiveVisitVisitsRefreshed{});
    time.advance(5s);
    EXPECT_EQ(patients->fileLoads, loads);
}

// Deleting the selected visit moves the selection to the current visit, or to the newest remaining
// one when no current visit is left. Of equal times the later in the list wins here, so 3 is
// chosen over 2, whereas a load picks the first listed. Deleting a visit that isn't selected
// leaves the selection alone, and deleting the last one empties it.
TEST_F(ActiveVisitBlocTest, DeletingAVisitMovesTheSelectionByItsRules)
{
    struct Case {
        const char* name;
        QList<Visit> visits;
        qint64 select;
        qint64 remove;
        std::optional<qint64> current;
        std::optional<qint64> selected;
    };
    const Case cases[] = {
        {"selected past visit, current kept", {visit(1, kNine), visit(2, kNine.addDays(-2), true)}, 2, 2, 1, 1},
        {"the current visit: newest remaining",
         {visit(1, kNine), visit(2, kNine.addDays(-2), true), visit(3, kNine.addDays(-1), true)}, 1, 1,
         std::nullopt, 3},
        {"equal times: the later in the list",
         {visit(1, kNine), visit(2, kNine.addDays(-2), true), visit(3, kNine.addDays(-2), true)}, 1, 1,
         std::nullopt, 3},
        {"the only visit", {visit(1, kNine)}, 1, 1, std::nullopt, std::nullopt},
        {"another past visit: selection stays", {visit(1, kNine), visit(2, kNine.addDays(-2), true)}, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        patients->files = {file(c.visits)};
        start();
        bloc.add(ActiveVisitHistoryViewed{c.select});
        bloc.add(ActiveVisitVisitDeleted{c.remove});
        time.flush();
        EXPECT_EQ(page().currentVisitId, c.current);
        EXPECT_EQ(page().selectedVisitId, c.selected);
        EXPECT_EQ(page().patient.visits.size(), c.visits.size() - 1);
        EXPECT_EQ(page().visitDeleteStatus, VisitDeleteStatus::idle);
    }

    // One deletion at a time; a refusal keeps the visits and says why.
    patients->files = {file({visit(1, kNine), visit(2, kNine.addDays(-2), true)})};
    start();
    patients->deleteDelay = 1s;
    patients->deletions = {fail(failure("VISIT_HAS_RESOURCES"))};
    // The cases above recorded their deletions in the same list, so it is emptied before the
    // comparison below.
    patients->deleted.clear();
    bloc.add(ActiveVisitVisitDeleted{2});
    EXPECT_EQ(page().visitDeleteStatus, VisitDeleteStatus::deleting);
    // The first deletion is still asleep in virtual time, so this one is dropped and only id 2
    // reaches the repository.
    bloc.add(ActiveVisitVisitDeleted{1});
    time.advance(1s);
    EXPECT_EQ(patients->deleted, QList<qint64>{2});
    EXPECT_EQ(page().visitDeleteStatus, VisitDeleteStatus::error);
    EXPECT_EQ(page().visitDeleteFailure, failure("VISIT_HAS_RESOURCES"));
    EXPECT_EQ(page().patient.visits.size(), 2);
}

// The holder is closed while its load is asleep. When the load wakes during the first advance, and
// when a count and a write arrive later, the state has to stay as it was at closing. The fixture's
// destructor closes the holder once more, so close() must bear a second call.
TEST_F(ActiveVisitBlocTest, NothingIsEmittedAfterClose)
{
    patients->files = {file({visit(1, kNine, true)})};
    patients->fileDelay = 1s;
    start();
    ASSERT_TRUE(bloc.state().is<ActiveVisitLoading>());
    bloc.close();
    const int before = emits();
    time.advance(2s);
    queue->waiting.add(9);
    writes.add({3, kPatient, QStringLiteral("weight_v1")});
    time.advance(5s);
    EXPECT_EQ(emits(), before);
    EXPECT_TRUE(bloc.state().is<ActiveVisitLoading>());
}

} // namespace
} // namespace orv
