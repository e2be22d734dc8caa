/*
 * Runs the prescription bloc against scripted services in virtual time and compares the requests
 * that went out, the state left behind and what was handed to the page. A Harness holds the bloc
 * with its fake services; a test seeds a held prescription, queues failure codes by request name,
 * adds events and reads h.state(), h.rx->log and h.saved. Holding a gate freezes an action between
 * two requests, so events can be added in the middle of it. Interaction checks follow a separate
 * path through h.medicine and run after a 400ms quiet period.
 */
#include "features/prescribing/presentation/entry/prescription_bloc.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "features/prescribing/prescription_harness.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Status = PrescriptionActionStatus;
using Op = PrescriptionOp;
using test::Harness;

constexpr qint64 kPrescriptionBlocPatient = 1101;
constexpr qint64 kPrescriptionBlocVisit = 11010;
constexpr qint64 kOtherVisit = 11011;

// Gives one line for drug 31. The name tells the sources apart: "Held" for a seeded prescription,
// "Amoxil" for an edit, "Zithromax" for an amendment.
QList<PrescriptionLineItem> lines(const char* name = "Amoxil")
{
    PrescriptionLineItem line;
    line.drugId = 31;
    line.drugName = QString::fromLatin1(name);
    line.dose = QStringLiteral("1 capsule");
    return {line};
}

// No status is set directly; it follows from the timestamps, and the tests read it back through
// status(). A signed one has signedAt, a token and an expiry, and a revoked one keeps those and
// adds revokedAt. With creation at 10:00, Revoked gets 10:01 for the signing and 10:02 for the
// revocation.
Prescription stored(qint64 id, PrescriptionStatus status, qint64 visitId = kPrescriptionBlocVisit)
{
    Prescription p;
    p.id = id;
    p.visitId = visitId;
    p.createdAt = QDateTime(QDate(2025, 12, 30), QTime(10, 0), Qt::UTC);
    p.lineItems = lines("Held");
    if (status != PrescriptionStatus::Draft) {
        p.signedAt = p.createdAt.addSecs(60);
        p.token = QStringLiteral("held");
        p.expiresAt = p.createdAt.addDays(30);
    }
    if (status == PrescriptionStatus::Revoked)
        p.revokedAt = p.createdAt.addSecs(120);
    return p;
}

const PrescriptionEvent kSave = PrescriptionDraftSaved{kPrescriptionBlocPatient, kPrescriptionBlocVisit, lines()};
const PrescriptionEvent kPrescriptionBlocSign = PrescriptionSigned{kPrescriptionBlocPatient, kPrescriptionBlocVisit, lines(), 42, QStringLiteral("female")};
const PrescriptionEvent kAmendStart = PrescriptionAmendStarted{};
const PrescriptionEvent kAmendCancel = PrescriptionAmendCancelled{};
const PrescriptionEvent kAmend = PrescriptionAmended{kPrescriptionBlocPatient, kPrescriptionBlocVisit, lines("Zithromax"), 42, QStringLiteral("female")};
const PrescriptionEvent kRevoke = PrescriptionRevoked{kPrescriptionBlocPatient, kPrescriptionBlocVisit};
const PrescriptionEvent kSend = PrescriptionSendRequested{kPrescriptionBlocPatient, kPrescriptionBlocVisit, 42, QStringLiteral("female")};

// One row of the table below: what is held and which requests fail, the events to add, and the
// requests and state expected afterwards. The defaults at the end describe an action that leaves
// no amendment open, so a row spells them out only when one stays open.
struct Scenario {
    const char* name;
    std::optional<PrescriptionStatus> held; // seeded as #7
    // Codes by request name, taken one per request: with a single code under "sign" the first
    // signing is refused and the second goes through.
    QHash<QString, QStringList> failures;
    std::vector<PrescriptionEvent> events;
    QStringList requests;
    Status status;
    std::optional<Op> lastOp;
    std::optional<QString> errorCode;
    std::optional<std::pair<qint64, PrescriptionStatus>> prescription;
    // amending stays true after a failed amend so that it can be retried; amendVoided says the old
    // prescription is already revoked at the service, and amendCreated holds the id of its
    // unsigned replacement.
    bool amending = false;
    bool amendVoided = false;
    std::optional<qint64> amendCreated;
};

TEST(PrescriptionBloc, ActionSequencesMakeTheirRequestsAndEndInTheirStates)
{
    using S = PrescriptionStatus;
    const QStringList none;
    // A held prescription is #7 and the first one the service creates is #100. A retry reuses what
    // an earlier attempt achieved: a refused sign followed by another gives create, sign #100,
    // update #100, sign #100, with no second create. An amend keeps showing #7 as signed until its
    // replacement is signed, even once the void has gone through.
    const std::vector<Scenario> scenarios = {
        {"sign without a held prescription creates then signs", std::nullopt, {}, {kPrescriptionBlocSign},
         {u"create"_s, u"sign #100"_s}, Status::success, Op::sign, std::nullopt, {{100, S::Signed}}},
        {"sign of a held draft updates it then signs", S::Draft, {}, {kPrescriptionBlocSign},
         {u"update #7"_s, u"sign #7"_s}, Status::success, Op::sign, std::nullopt, {{7, S::Signed}}},
        {"a failing signing keeps the saved draft", std::nullopt, {{u"sign"_s, {u"DOCTOR_REQUIRED"_s}}}, {kPrescriptionBlocSign},
         {u"create"_s, u"sign #100"_s}, Status::error, Op::sign, u"DOCTOR_REQUIRED"_s, {{100, S::Draft}}},
        {"a repeated sign updates the draft the failed one saved", std::nullopt, {{u"sign"_s, {u"DOCTOR_REQUIRED"_s}}},
         {kPrescriptionBlocSign, kPrescriptionBlocSign}, {u"create"_s, u"sign #100"_s, u"update #100"_s, u"sign #100"_s}, Status::success, Op::sign,
         std::nullopt, {{100, S::Signed}}},
        {"a failing save holds nothing", std::nullopt, {{u"create"_s, {u"invalid_response"_s}}}, {kSave},
         {u"create"_s}, Status::error, Op::save, u"invalid_response"_s, std::nullopt},
        {"save of a held draft updates it", S::Draft, {}, {kSave},
         {u"update #7"_s}, Status::success, Op::save, std::nullopt, {{7, S::Draft}}},
        {"amend voids, creates and signs", S::Signed, {}, {kAmendStart, kAmend},
         {u"revoke #7"_s, u"create"_s, u"sign #100"_s}, Status::success, Op::amend, std::nullopt, {{100, S::Signed}}},
        {"amend whose void fails on the network ends there", S::Signed, {{u"revoke"_s, {u"network_error"_s}}},
         {kAmendStart, kAmend}, {u"revoke #7"_s}, Status::error, Op::amend, u"network_error"_s, {{7, S::Signed}}, true},
        {"amend whose create fails keeps the void", S::Signed, {{u"create"_s, {u"VALIDATION_ERROR"_s}}},
         {kAmendStart, kAmend}, {u"revoke #7"_s, u"create"_s}, Status::error, Op::amend, u"VALIDATION_ERROR"_s,
         {{7, S::Signed}}, true, true},
        {"a retried amend passes the done void and creates", S::Signed, {{u"create"_s, {u"VALIDATION_ERROR"_s}}},
         {kAmendStart, kAmend, kAmend}, {u"revoke #7"_s, u"create"_s, u"revoke #7"_s, u"create"_s, u"sign #100"_s},
         Status::success, Op::amend, std::nullopt, {{100, S::Signed}}},
        {"amend whose signing fails keeps what it created", S::Signed, {{u"sign"_s, {u"DOCTOR_REQUIRED"_s}}},
         {kAmendStart, kAmend}, {u"revoke #7"_s, u"create"_s, u"sign #100"_s}, Status::error, Op::amend,
         u"DOCTOR_REQUIRED"_s, {{7, S::Signed}}, true, true, 100},
        {"a retried amend brings what the failed one created up to date, then signs it", S::Signed,
         {{u"sign"_s, {u"DOCTOR_REQUIRED"_s}}}, {kAmendStart, kAmend, kAmend},
         {u"revoke #7"_s, u"create"_s, u"sign #100"_s, u"revoke #7"_s, u"update #100"_s, u"sign #100"_s},
         Status::success, Op::amend, std::nullopt, {{100, S::Signed}}},
        {"amend start on a draft or a revoked one changes nothing", S::Draft, {}, {kAmendStart},
         none, Status::idle, std::nullopt, std::nullopt, {{7, S::Draft}}},
        {"revoke answers the revoked prescription", S::Signed, {}, {kRevoke},
         {u"revoke #7"_s}, Status::success, Op::revoke, std::nullopt, {{7, S::Revoked}}},
        {"a failing revoke keeps the prescription", S::Signed, {{u"revoke"_s, {u"PERMISSION_DENIED"_s}}}, {kRevoke},
         {u"revoke #7"_s}, Status::error, Op::revoke, u"PERMISSION_DENIED"_s, {{7, S::Signed}}},
        {"a sign whose draft the service already signed shows it signed", S::Draft,
         {{u"update"_s, {u"PRESCRIPTION_ALREADY_SIGNED"_s}}}, {kPrescriptionBlocSign}, {u"update #7"_s},
         Status::success, Op::sign, std::nullopt, {{7, S::Signed}}},
        {"a save whose draft the service already signed shows it signed", S::Draft,
         {{u"update"_s, {u"PRESCRIPTION_ALREADY_SIGNED"_s}}}, {kSave}, {u"update #7"_s},
         Status::success, Op::save, std::nullopt, {{7, S::Signed}}},
        {"an already signed refusal the service cannot confirm stays an error", std::nullopt,
         {{u"sign"_s, {u"PRESCRIPTION_ALREADY_SIGNED"_s}}}, {kPrescriptionBlocSign}, {u"create"_s, u"sign #100"_s},
         Status::error, Op::sign, u"PRESCRIPTION_ALREADY_SIGNED"_s, {{100, S::Draft}}},
        {"actions on no prescription change nothing", std::nullopt, {}, {kRevoke, kSend, kAmendStart, kAmend},
         none, Status::idle, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Scenario& c : scenarios) {
        SCOPED_TRACE(c.name);
        Harness h(c.held ? std::optional(stored(7, *c.held)) : std::nullopt);
        h.rx->failures = c.failures;
        // An earlier sign whose answer was lost: the service's copy is signed.
        if (c.failures.value(u"update"_s).contains(u"PRESCRIPTION_ALREADY_SIGNED"_s))
            h.rx->seed(stored(7, S::Signed));
        h.run(c.events);
        const auto& s = h.state();
        // Comparing the whole log fixes the order and also shows that no further request was made
        // after a failure.
        EXPECT_EQ(h.rx->log, c.requests);
        EXPECT_EQ(s.actionStatus, c.status);
        EXPECT_EQ(s.lastOp, c.lastOp);
        EXPECT_EQ(s.actionError ? std::optional(s.actionError->code) : std::nullopt, c.errorCode);
        ASSERT_EQ(s.prescription.has_value(), c.prescription.has_value());
        if (c.prescription) {
            EXPECT_EQ(s.prescription->id, c.prescription->first);
            EXPECT_EQ(s.status(), c.prescription->second);
        }
        EXPECT_EQ(s.amending, c.amending);
        EXPECT_EQ(s.amendVoided, c.amendVoided);
        EXPECT_EQ(s.amendCreated ? std::optional(s.amendCreated->id) : std::nullopt, c.amendCreated);
    }
}

// The failed signing left #100 stored with the Zithromax line. The retry has to update it before
// signing, so that the service's copy and the bloc's prescription both carry the corrected name.
TEST(PrescriptionBloc, ARetriedAmendSignsTheLinesTheEditorShowsNow)
{
    Harness h(stored(7, PrescriptionStatus::Signed));
    h.rx->failures = {{u"sign"_s, {u"network_error"_s}}};
    h.run({kAmendStart, kAmend});
    ASSERT_EQ(h.state().amendCreated->id, 100);
    // The doctor corrects the line and signs again.
    h.run({PrescriptionAmended{kPrescriptionBlocPatient, kPrescriptionBlocVisit, lines("Azithromycin"), 42,
                               QStringLiteral("female")}});
    EXPECT_EQ(h.state().actionStatus, Status::success);
    EXPECT_EQ(h.state().status(), PrescriptionStatus::Signed);
    ASSERT_EQ(h.rx->stored(100).lineItems.size(), 1);
    EXPECT_EQ(h.rx->stored(100).lineItems.first().drugName, u"Azithromycin"_s) << "signed as shown";
    EXPECT_EQ(h.state().prescription->lineItems, h.rx->stored(100).lineItems);
}

// A network error leaves open whether the service did the work, so the next attempt repeats the
// same key; a refusal is a definite answer and the next attempt gets a new one. Updates add no
// key, which is why seven requests leave five.
TEST(PrescriptionBloc, CreateAndSignKeepTheirKeyAcrossARetryAfterAnUnknownOutcome)
{
    Harness h;
    h.rx->failures = {{u"create"_s, {u"network_error"_s}}, {u"sign"_s, {u"network_error"_s, u"DOCTOR_REQUIRED"_s}}};
    h.run({kPrescriptionBlocSign, kPrescriptionBlocSign, kPrescriptionBlocSign, kPrescriptionBlocSign});
    // create (lost), create, sign (lost), update, sign (refused), update, sign.
    ASSERT_EQ(h.rx->keys.size(), 5);
    for (const QString& key : h.rx->keys)
        EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(h.rx->keys[0], h.rx->keys[1]) << "the create after a lost answer";
    EXPECT_EQ(h.rx->keys[2], h.rx->keys[3]) << "the sign after a lost answer";
    EXPECT_NE(h.rx->keys[3], h.rx->keys[4]) << "a refusal ends the action: the next sign is another";
    EXPECT_EQ(h.state().status(), PrescriptionStatus::Signed);
}

// Signing a held draft makes two requests, update then sign, and each is held by the gate. The
// events added meanwhile have to vanish and not queue up, so the log stays at one entry and the
// state equal to its earlier copy.
TEST(PrescriptionBloc, AnActionInProgressDropsEveryOtherActionUntilItEnds)
{
    Harness h(stored(7, PrescriptionStatus::Draft));
    h.rx->gate.holding = true;
    h.bloc.add(kPrescriptionBlocSign);
    // Set before the first answer arrives.
    EXPECT_EQ(h.state().actionStatus, Status::inProgress);
    EXPECT_EQ(h.state().lastOp, Op::sign);
    const PrescriptionState during = h.state();
    h.run({kSave, kPrescriptionBlocSign, kAmendStart, kAmendCancel, kAmend, kRevoke, kSend});
    // Dismissing while nothing has failed does not free the guard either.
    h.bloc.add(PrescriptionActionErrorDismissed{});
    EXPECT_EQ(h.state(), during);
    EXPECT_EQ(h.rx->log, QStringList{u"update #7"_s});

    // holding is still set, so this lets the update finish and the signing that follows is stopped
    // in turn; it takes the second release.
    h.rx->gate.release();
    EXPECT_EQ(h.rx->log, (QStringList{u"update #7"_s, u"sign #7"_s}));
    EXPECT_EQ(h.state().actionStatus, Status::inProgress);
    h.rx->gate.release();
    EXPECT_EQ(h.state().actionStatus, Status::success);
    EXPECT_EQ(h.state().status(), PrescriptionStatus::Signed);
    // Free again: the next action runs.
    h.rx->gate.holding = false;
    h.bloc.add(kSend);
    EXPECT_EQ(h.rx->log.last(), QStringLiteral("send #7"));
}

// A send that went through and one refused for its rate both set lastSentAt to the present; the
// other two failures leave the earlier time. Each case starts with a successful send to have such
// a time.
TEST(PrescriptionBloc, OnlyAnAcceptedOrRateLimitedSendMovesTheLastSendTime)
{
    struct Case {
        const char* failure;
        bool moves;
    };
    for (const Case c : {Case{nullptr, true}, Case{"PRESCRIPTION_SEND_RATE_LIMITED", true},
                         Case{"MESSAGING_WINDOW_CLOSED", false}, Case{"network_error", false}}) {
        SCOPED_TRACE(c.failure ? c.failure : "accepted");
        Harness h(stored(7, PrescriptionStatus::Signed));
        h.bloc.add(kSend);
        const QDateTime first = h.time.now();
        ASSERT_EQ(h.state().lastSentAt, first);
        h.time.advance(90s);
        if (c.failure)
            h.rx->failures[QStringLiteral("send")] = {QString::fromLatin1(c.failure)};
        h.bloc.add(kSend);
        EXPECT_EQ(h.state().lastSentAt, c.moves ? h.time.now() : first);
        EXPECT_EQ(h.state().actionStatus, c.failure ? Status::error : Status::success);
        EXPECT_EQ(h.state().lastOp, Op::send);
        EXPECT_EQ(h.state().status(), PrescriptionStatus::Signed);
    }
}

// Fills the state first: a send sets lastSentAt, an interaction check leaves a result, and an
// amend whose revoke fails leaves amending and an error. The state after a load must then equal
// one that has the prescription alone.
TEST(PrescriptionBloc, ALoadResetsEverythingButThePrescriptionItBrings)
{
    Harness h(stored(7, PrescriptionStatus::Signed));
    h.bloc.add(kSend);
    h.bloc.add(PrescriptionInteractionsRequested{{1, 2}});
    h.time.advance(400ms);
    h.rx->failures[QStringLiteral("revoke")] = {QStringLiteral("network_error")};
    h.run({kAmendStart, kAmend});
    ASSERT_TRUE(h.state().amending && h.state().lastSentAt && h.state().actionError);
    ASSERT_FALSE(h.state().interactions.isEmpty());

    const Prescription other = stored(8, PrescriptionStatus::Draft, kOtherVisit);
    h.bloc.add(PrescriptionLoaded{other});
    EXPECT_EQ(h.state(), PrescriptionState{.prescription = other});
    h.bloc.add(PrescriptionLoaded{});
    EXPECT_EQ(h.state(), PrescriptionState{});
}

// The signing was started for another visit than the one now loaded. Its busy status carries over
// the load to keep the guard, but its result belongs to the old visit: it goes to h.saved and not
// into the state.
TEST(PrescriptionBloc, ALoadDuringAnActionStaysBusyUntilItEndsAndOnlyThePageHearsItsAnswer)
{
    Harness h;
    h.rx->gate.holding = true;
    h.bloc.add(kPrescriptionBlocSign);
    const Prescription other = stored(8, PrescriptionStatus::Signed, kOtherVisit);
    h.rx->seed(other);
    h.bloc.add(PrescriptionLoaded{other});
    // The signing still runs: nothing starts beside it.
    EXPECT_EQ(h.state().prescription, other);
    EXPECT_EQ(h.state().actionStatus, Status::inProgress);
    EXPECT_EQ(h.state().lastOp, Op::sign);
    h.bloc.add(PrescriptionRevoked{kPrescriptionBlocPatient, kOtherVisit});
    h.bloc.add(PrescriptionActionErrorDismissed{});
    EXPECT_EQ(h.state().actionStatus, Status::inProgress);
    EXPECT_EQ(h.rx->log, QStringList{u"create"_s});

    // Answers the create alone. The log further down shows that no sign request was made after it:
    // create is followed directly by revoke #8.
    h.rx->gate.releaseOne();
    // The stale draft goes to the page, and that run stops there: no signing,
    // and its outcome is not shown over the other prescription.
    ASSERT_EQ(h.saved.size(), 1);
    EXPECT_EQ(h.saved[0].id, 100);
    EXPECT_EQ(h.saved[0].visitId, kPrescriptionBlocVisit);
    EXPECT_EQ(h.state(), PrescriptionState{.prescription = other});

    h.rx->gate.holding = false;
    h.bloc.add(PrescriptionRevoked{kPrescriptionBlocPatient, kOtherVisit});
    EXPECT_EQ(h.rx->log, (QStringList{u"create"_s, u"revoke #8"_s}));
    EXPECT_EQ(h.state().status(), PrescriptionStatus::Revoked);
    EXPECT_EQ(h.state().actionStatus, Status::success);
    ASSERT_EQ(h.saved.size(), 2);
    EXPECT_EQ(h.saved[1].id, 8);
    // Neither the abandoned signing nor a revoke is captured.
    EXPECT_TRUE(h.analytics->calls.isEmpty());
}

// After the void the bloc still shows #7 as signed, because the amend can be retried. Ending the
// amend by a cancel or a load has to settle that: #7 is first shown and saved as revoked, then the
// ending takes effect.
TEST(PrescriptionBloc, AnAmendEndingAfterItsVoidShowsTheOldPrescriptionRevoked)
{
    struct Case {
        const char* name;
        bool revokedElsewhere;
        PrescriptionEvent ending;
    };
    const Prescription other = stored(8, PrescriptionStatus::Draft, kOtherVisit);
    for (const Case& c : {Case{"cancel", false, kAmendCancel}, Case{"load", false, PrescriptionLoaded{other}},
                          Case{"cancel after a void elsewhere", true, kAmendCancel}}) {
        SCOPED_TRACE(c.name);
        Harness h(stored(7, PrescriptionStatus::Signed));
        // With #7 already revoked at the service, the amend still counts as voided and goes on to
        // its create. The bloc then dates the revocation by its own clock, which is why revokedAt
        // is compared with now and not with the stored time.
        if (c.revokedElsewhere)
            h.rx->seed(stored(7, PrescriptionStatus::Revoked));
        h.rx->failures[QStringLiteral("create")] = {QStringLiteral("VALIDATION_ERROR")};
        h.run({kAmendStart, kAmend});
        ASSERT_TRUE(h.state().amendVoided);
        ASSERT_EQ(h.state().status(), PrescriptionStatus::Signed);
        ASSERT_TRUE(h.saved.isEmpty());
        // Drops the states seen so far, so states.first() below is the first one the ending
        // produced.
        h.states.clear();

        h.bloc.add(c.ending);
        ASSERT_EQ(h.saved.size(), 1);
        EXPECT_EQ(h.saved[0].id, 7);
        EXPECT_EQ(h.saved[0].status(), PrescriptionStatus::Revoked);
        EXPECT_EQ(h.saved[0].revokedAt, c.revokedElsewhere ? h.time.now() : h.rx->stored(7).revokedAt);
        // Two states at least: the revoked prescription as a finished revoke, then the outcome of
        // the cancel or load.
        ASSERT_GE(h.states.size(), 2);
        const PrescriptionState& shown = h.states.first();
        EXPECT_EQ(shown.prescription, h.saved[0]);
        EXPECT_EQ(shown.actionStatus, Status::success);
        EXPECT_EQ(shown.lastOp, Op::revoke);
        EXPECT_FALSE(shown.actionError);
        if (std::holds_alternative<PrescriptionLoaded>(c.ending)) {
            EXPECT_EQ(h.state(), PrescriptionState{.prescription = other});
        } else {
            EXPECT_EQ(h.state().prescription, h.saved[0]);
            EXPECT_EQ(h.state().actionStatus, Status::idle);
            EXPECT_FALSE(h.state().amending || h.state().amendVoided || h.state().amendCreated);
        }
    }
}

TEST(PrescriptionBloc, OnlySigningAmendingAndSendingAreCapturedWithThePatient)
{
    Harness h;
    h.rx->failures[QStringLiteral("sign")] = {QStringLiteral("DOCTOR_REQUIRED")};
    h.run({kSave, kPrescriptionBlocSign, kPrescriptionBlocSign, kAmendStart, kAmend, kSend, kRevoke});
    // Ten requests: save creates (1), the refused sign updates and signs (3), the repeated one
    // does the same (5), amend revokes, creates and signs (8), then send and revoke (10). Three
    // captures remain, as the save, the refused sign and the revoke leave none.
    ASSERT_EQ(h.rx->log.size(), 10);
    const QString patient = QStringLiteral(R"({"patient_id":1101})");
    EXPECT_EQ(h.analytics->calls, (QStringList{u"capture prescription_signed "_s + patient,
                                               u"capture prescription_amended "_s + patient,
                                               u"capture prescription_shared "_s + patient}));
}

// Follows one bloc through successive requests, so the count of checks runs on: {3, 5}, {1, 2, 4},
// {1, 2} and {6, 7} make four, and the last steps must add none.
TEST(PrescriptionBloc, InteractionsAreCheckedForTheSortedDistinctIdsAfterTheQuietPeriod)
{
    Harness h;
    h.bloc.add(PrescriptionInteractionsRequested{{5, 3, 5}});
    EXPECT_TRUE(h.state().ddiLoading);
    h.time.advance(399ms);
    EXPECT_TRUE(h.medicine->checks.isEmpty());
    h.time.advance(1ms);
    EXPECT_EQ(h.medicine->checks, (QList<QList<qint64>>{{3, 5}}));
    EXPECT_EQ(h.state().interactions, QList{test::ScriptedMedicine::between(3, 5)});
    EXPECT_FALSE(h.state().ddiLoading);

    // A second request within the wait replaces the first.
    h.bloc.add(PrescriptionInteractionsRequested{{1, 2}});
    h.time.advance(100ms);
    h.bloc.add(PrescriptionInteractionsRequested{{4, 1, 2}});
    h.time.advance(1s);
    EXPECT_EQ(h.medicine->checks.last(), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(h.medicine->checks.size(), 2);
    EXPECT_EQ(h.state().interactions.size(), 3);

    // So does one while the check is with the service.
    h.medicine->gate.holding = true;
    h.bloc.add(PrescriptionInteractionsRequested{{1, 2}});
    h.time.advance(400ms);
    h.bloc.add(PrescriptionInteractionsRequested{{6, 7}});
    h.time.advance(400ms);
    // Both checks are released together, and the answer for {1, 2} comes too late to count: the
    // state keeps the pair of the newer request.
    h.medicine->gate.release();
    EXPECT_EQ(h.medicine->checks.size(), 4);
    EXPECT_EQ(h.state().interactions, QList{test::ScriptedMedicine::between(6, 7)});
    EXPECT_FALSE(h.state().ddiLoading);

    // Fewer than two drugs: cleared, nothing asked, also while a check waits.
    h.medicine->gate.holding = false;
    h.bloc.add(PrescriptionInteractionsRequested{{1, 2}});
    // 9 twice is a single drug, so this cancels the waiting {1, 2} as well.
    h.bloc.add(PrescriptionInteractionsRequested{{9, 9}});
    h.time.advance(1s);
    EXPECT_EQ(h.medicine->checks.size(), 4);
    EXPECT_TRUE(h.state().interactions.isEmpty());
    EXPECT_FALSE(h.state().ddiLoading);
}

// Earlier findings survive a failed check only if it was for the same set of drugs: {2, 1} matches
// {1, 2} whatever the order, while {1, 2, 3} does not and leaves an empty list, so old findings
// are not shown for a changed set.
TEST(PrescriptionBloc, AFailedCheckIsReportedAndKeepsOnlyWhatWasFoundForTheSameDrugs)
{
    struct Case {
        const char* name;
        QList<qint64> failedFor;
        bool keeps;
    };
    for (const Case& c : {Case{"same drugs", {2, 1}, true}, Case{"other drugs", {1, 2, 3}, false}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.bloc.add(PrescriptionInteractionsRequested{{1, 2}});
        h.time.advance(400ms);
        const auto found = h.state().interactions;
        ASSERT_EQ(found.size(), 1);

        // A single code, so the retry further down succeeds.
        h.medicine->failures = {QStringLiteral("network_error")};
        h.bloc.add(PrescriptionInteractionsRequested{c.failedFor});
        EXPECT_FALSE(h.state().ddiFailed);
        h.time.advance(400ms);
        EXPECT_TRUE(h.state().ddiFailed);
        EXPECT_FALSE(h.state().ddiLoading);
        EXPECT_EQ(h.state().interactions, c.keeps ? found : QList<DrugInteraction>());

        // A retry checks the same drugs again; the flag goes while it runs.
        h.bloc.add(PrescriptionInteractionsRetried{});
        EXPECT_FALSE(h.state().ddiFailed);
        EXPECT_TRUE(h.state().ddiLoading);
        h.time.advance(400ms);
        // checks.at(1) is the failed check, after the successful one at 0; the retry makes a third
        // with the same ids.
        EXPECT_EQ(h.medicine->checks.last(), h.medicine->checks.at(1));
        EXPECT_FALSE(h.state().ddiFailed);
        // Two drugs give one pair, three give three.
        EXPECT_EQ(h.state().interactions.size(), c.failedFor.size() == 2 ? 1 : 3);
    }

    // Dropping below two drugs clears the failure too.
    Harness h;
    h.medicine->failures = {QStringLiteral("network_error")};
    h.bloc.add(PrescriptionInteractionsRequested{{1, 2}});
    h.time.advance(400ms);
    ASSERT_TRUE(h.state().ddiFailed);
    // The flag goes at once, with no wait: one drug leaves nothing to check.
    h.bloc.add(PrescriptionInteractionsRequested{{1}});
    EXPECT_FALSE(h.state().ddiFailed);
}

} // namespace
} // namespace orv
