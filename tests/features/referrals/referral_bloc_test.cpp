// The referral tab's state holder over use cases whose answers the test
// hands in one by one: the start order, the one-action gate, each action's
// outcome, the reset during an action and the accepted cancel.
#include "features/referrals/presentation/state/referral_bloc.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"

#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"
#include "support/recording_analytics.h"
#include "features/patients/patient_fakes.h"
#include "support/held_calls.h"
#include "support/task_runner.h"
#include "referral_fakes.h"

#include <gtest/gtest.h>

using namespace orv;
using test::HeldCalls;
using test::HeldContacts;
using test::HeldPatients;
using test::HeldReferrals;

namespace {

// Builds a referral whose doctor's name follows from its id, so id 9 gives "Dr. 9". By default it
// is sent and has no token, so a test that needs a link must pass one.
Referral referral(qint64 id, ReferralState state = ReferralState::sent, std::optional<QString> token = std::nullopt)
{
    Referral r;
    r.id = id;
    r.state = state;
    r.token = std::move(token);
    r.contactName = QStringLiteral("Dr. %1").arg(id);
    return r;
}

// Phone and name follow from the id: contact 10 has "+9647700000010" and "Dr. 10". Different ids
// therefore never share a number.
Contact contact(qint64 id, ContactSource source = ContactSource::clinic)
{
    return Contact{.id = id, .phone = QStringLiteral("+96477000000%1").arg(id), .name = QStringLiteral("Dr. %1").arg(id),
                   .specialty = {}, .notes = {}, .source = source};
}

// The file belongs to patient 5, the patient the tests start the holder for. The holder's referral
// list comes out of this file.
PatientFullProfile fileWith(QList<Referral> referrals)
{
    PatientFullProfile file;
    file.id = 5;
    file.referrals = std::move(referrals);
    return file;
}

// Keeps order and duplicates, so comparing ids also checks where a referral stands and whether it
// is listed twice.
QList<qint64> idsOf(const QList<Referral>& list)
{
    QList<qint64> out;
    for (const Referral& r : list)
        out << r.id;
    return out;
}

const Failure kOffline = Failure::network();

// Real use cases run over held repositories. A call is written to a log and waits until the test
// completes it, so each test decides in which order answers arrive. The fixture shares ownership
// of the repositories with the use cases, to read the logs and hand in the answers.
class ReferralBlocTest : public ::testing::Test {
protected:
    std::shared_ptr<HeldPatients> patients;
    std::shared_ptr<HeldContacts> contacts;
    std::shared_ptr<HeldReferrals> referrals;
    // Declared before the preferences and the holder, so it is destroyed after them; the
    // preferences service is built on this store.
    std::unique_ptr<MemoryPreferenceStore> store;
    std::shared_ptr<ClinicPreferencesService> preferences;
    std::shared_ptr<test::RecordingAnalytics> analytics;
    std::unique_ptr<ReferralBloc> bloc;
    // Counts state changes since the last fresh(), so a test can tell one combined change from
    // several, or show that nothing changed.
    int emits = 0;

    void SetUp() override { fresh(); }

    // A new holder over new use cases, for each case of a table.
    void fresh()
    {
        // The old holder goes first, so it is never alive while the store and the services under
        // it are replaced.
        bloc.reset();
        patients = std::make_shared<HeldPatients>();
        contacts = std::make_shared<HeldContacts>();
        referrals = std::make_shared<HeldReferrals>();
        store = std::make_unique<MemoryPreferenceStore>();
        preferences = std::make_shared<ClinicPreferencesService>(*store);
        analytics = std::make_shared<test::RecordingAnalytics>();
        bloc = std::make_unique<ReferralBloc>(
            std::make_shared<GetPatientProfileUseCase>(patients), std::make_shared<GetContactsUseCase>(contacts),
            std::make_shared<CreateContactUseCase>(contacts), std::make_shared<CreateReferralUseCase>(referrals),
            ListedDoctorReferrals{std::make_shared<GetReferralUseCase>(referrals),
                                  std::make_shared<RevokeReferralUseCase>(referrals),
                                  std::make_shared<GetReferralAttachmentUrlUseCase>(referrals)},
            preferences, std::make_shared<GetVisitAttachmentUrlUseCase>(patients),
            std::make_shared<GenerateReferralLetterDraftUseCase>(referrals), analytics, SecureRandom::instance());
        // Counting starts once the holder is built, so nothing it does while being constructed is
        // included.
        emits = 0;
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, [this] { ++emits; });
    }

    const ReferralTabState& state() const { return bloc->state(); }

    // Started for patient 5 (41, male) with the file's list and the contacts.
    void startLoaded(QList<Referral> list = {referral(1), referral(2)}, QList<Contact> doctors = {contact(10)})
    {
        // The order matters: the contacts are asked for only after the list has been answered, so
        // completing them first would find no call waiting.
        bloc->add(ReferralStarted{5, 41, QStringLiteral("male")});
        patients->profile.complete(fileWith(std::move(list)));
        contacts->list.complete(std::move(doctors));
    }

    // Every call any use case has made so far.
    QStringList calls() const
    {
        // The logs are joined by use case, not by time. The result shows whether new calls were
        // made between two moments, but not their order across use cases.
        return patients->profile.log + patients->fileUrl.log + contacts->list.log + contacts->created.log
            + referrals->created.log + referrals->read.log + referrals->revoked.log + referrals->letter.log
            + referrals->replyUrl.log;
    }
};

TEST_F(ReferralBlocTest, StartReadsTheDeliveryThenLoadsTheListAndOnlyThenTheContacts)
{
    (void)store->setString(QStringLiteral("referralAccessMode"), QStringLiteral("link"));
    bloc->add(ReferralStarted{5, std::nullopt, std::nullopt});
    EXPECT_EQ(state().listStatus, ReferralLoadStatus::loading);
    EXPECT_EQ(state().contactsStatus, ReferralLoadStatus::loading);
    // The older stored value "link" is read as a printed QR code, and the delivery is known before
    // any answer arrives.
    EXPECT_EQ(state().delivery, ReferralDelivery::printedQr);
    // The contacts already show as loading, yet only the profile has been asked for.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("profile 5")});

    patients->profile.complete(fileWith({referral(2), referral(1)}));
    EXPECT_EQ(state().listStatus, ReferralLoadStatus::success);
    // The list keeps the order of the file, 2 before 1; it is not sorted by id.
    EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{2, 1}));
    EXPECT_EQ(state().contactsStatus, ReferralLoadStatus::loading);
    // The answered list has now set off the contacts request, which is still open.
    EXPECT_EQ(contacts->list.waiting(), 1u);

    contacts->list.complete(QList<Contact>{contact(10), contact(11, ContactSource::personal)});
    EXPECT_EQ(state().contactsStatus, ReferralLoadStatus::success);
    ASSERT_EQ(state().contacts.size(), 2);
    EXPECT_EQ(state().contacts[1].source, ContactSource::personal);
}

TEST_F(ReferralBlocTest, ListAndContactsFailApart)
{
    struct Case {
        bool listLoads;
        bool contactsLoad;
    };
    // In the first case the list fails and the contacts load, so a failed list must still lead to
    // the contacts request.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.listLoads);
        fresh();
        bloc->add(ReferralStarted{5, {}, {}});
        if (c.listLoads)
            patients->profile.complete(fileWith({referral(1)}));
        else
            patients->profile.complete(fail(kOffline));
        if (c.contactsLoad)
            contacts->list.complete(QList<Contact>{contact(10)});
        else
            contacts->list.complete(fail(kOffline));
        EXPECT_EQ(state().listStatus, c.listLoads ? ReferralLoadStatus::success : ReferralLoadStatus::failure);
        // The list's error is set only when the list itself failed; failed contacts must not show
        // up as a list error.
        EXPECT_EQ(state().listError.has_value(), !c.listLoads);
        EXPECT_EQ(state().contactsStatus, c.contactsLoad ? ReferralLoadStatus::success : ReferralLoadStatus::failure);
    }
}

TEST_F(ReferralBlocTest, ARefreshKeepsTheOldListWhileLoadingAndNeverReloadsTheContacts)
{
    startLoaded();
    bloc->add(ReferralListRefreshed{5});
    EXPECT_EQ(state().listStatus, ReferralLoadStatus::loading);
    // The old rows stay through the loading and through the failure below, so a refresh without a
    // network does not empty the tab.
    EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{1, 2}));
    patients->profile.complete(fail(kOffline));
    EXPECT_EQ(state().listStatus, ReferralLoadStatus::failure);
    EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{1, 2}));

    bloc->add(ReferralListRefreshed{5});
    // Asking again clears the earlier error at once, before the new answer is there.
    EXPECT_FALSE(state().listError.has_value());
    patients->profile.complete(fileWith({referral(3)}));
    EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{3}));
    // The single entry is the request from the start; neither refresh added another.
    EXPECT_EQ(contacts->list.log.size(), 1);
}

TEST_F(ReferralBlocTest, EveryGatedEventIsDroppedWhileAnotherActionRuns)
{
    startLoaded();
    // A doctor is chosen first, so the send below cannot be dropped for want of one. Only the
    // running action can stop it.
    bloc->add(ReferralContactSelected{contact(10)});
    // This cancel is never answered, so the action stays in progress for the rest of the test.
    bloc->add(ReferralRevokeRequested{1});
    ASSERT_EQ(state().actionStatus, ReferralActionStatus::inProgress);
    const QStringList before = calls();
    const int emitted = emits;

    const ReferralEvent gated[] = {
        ReferralContactCreated{QStringLiteral("Dr. New"), QStringLiteral("+9647700000099"), QString()},
        ReferralCreateRequested{5, ReferralUrgency::normal, QStringLiteral("letter"), {}, {}},
        ReferralRefreshed{2},
        ReferralRevokeRequested{2},
        ReferralLetterDraftRequested{5, 70, QStringLiteral("reason")},
    };
    for (const ReferralEvent& event : gated)
        bloc->add(event);
    EXPECT_EQ(calls(), before);
    EXPECT_EQ(emits, emitted);
    // The dropped events must not overwrite what the running action is or which referral it works
    // on, as the tab still shows that one as busy.
    EXPECT_EQ(state().lastOp, ReferralOp::revoke);
    EXPECT_EQ(state().busyReferralId, 1);

    // Ungated events still go through.
    bloc->add(ReferralContactSelectionCleared{});
    EXPECT_FALSE(state().selectedContact.has_value());
}

TEST_F(ReferralBlocTest, ASendWithoutAChosenDoctorIsDroppedSilently)
{
    startLoaded();
    // Neither a state change nor an error tells of the dropped send, so the caller has to ask for
    // a doctor itself.
    const int emitted = emits;
    bloc->add(ReferralCreateRequested{5, ReferralUrgency::urgent, QStringLiteral("x"), {70}, {}});
    EXPECT_EQ(emits, emitted);
    EXPECT_TRUE(referrals->created.log.isEmpty());
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::idle);
}

TEST_F(ReferralBlocTest, ASendEndsInOneStateOnTheCurrentListAndCapturesThePatient)
{
    struct Case {
        std::optional<int> age;
        std::optional<QString> gender;
        const char* captured;
    };
    // Age and gender differ while the captured line stays the same: only the patient's id goes to
    // analytics.
    const Case cases[] = {
        {41, QStringLiteral("male"), R"(capture referral_created {"patient_id":5})"},
        {std::nullopt, std::nullopt, R"(capture referral_created {"patient_id":5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captured);
        fresh();
        bloc->add(ReferralStarted{5, c.age, c.gender});
        patients->profile.complete(fileWith({referral(1)}));
        contacts->list.complete(QList<Contact>{contact(10, ContactSource::personal)});
        bloc->add(ReferralContactSelected{state().contacts[0]});
        bloc->add(ReferralCreateRequested{5, ReferralUrgency::urgent, QStringLiteral("  Dear colleague  "), {70, 71}, {900}});
        // The letter is passed on with its outer spaces, untrimmed. The log writes the event's
        // last list, 900, ahead of 70 and 71.
        EXPECT_EQ(referrals->created.log.last(), u"send|10|personal|  Dear colleague  |5|900|70,71|2");
        EXPECT_EQ(state().lastOp, ReferralOp::create);

        // A list refresh ends while the send runs: the new referral goes in
        // front of the list of that moment.
        bloc->add(ReferralListRefreshed{5});
        patients->profile.complete(fileWith({referral(3), referral(1)}));
        // Counted just before the answer, so that list, status, cleared doctor and created
        // referral must all arrive in one change. A listener never sees half of the outcome.
        const int emitted = emits;
        referrals->created.complete(referral(9));
        EXPECT_EQ(emits, emitted + 1);
        // The refresh turned the list from 1 into 3, 1, and 9 goes in front of that. Adding it to
        // the list from the start of the send would give 9, 1 and lose 3.
        EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{9, 3, 1}));
        EXPECT_EQ(state().actionStatus, ReferralActionStatus::success);
        EXPECT_FALSE(state().selectedContact.has_value());
        ASSERT_TRUE(state().lastCreated.has_value());
        EXPECT_EQ(state().lastCreated->id, 9);
        EXPECT_EQ(state().listStatus, ReferralLoadStatus::success);
        EXPECT_EQ(analytics->calls, QStringList{QString::fromUtf8(c.captured)});
    }
}

TEST_F(ReferralBlocTest, AListAskedBeforeASendKeepsTheSentReferralItLacks)
{
    struct Case {
        const char* what;
        // Decides whether the list request goes out before the send or after the send has ended.
        // The list's answer comes last in both cases.
        bool askedBeforeTheSend;
        QList<Referral> answer;
        QList<qint64> shown;
    };
    const Case cases[] = {
        {"asked before, lacking it", true, {referral(1)}, {9, 1}},
        {"asked before, holding it", true, {referral(9), referral(1)}, {9, 1}},
        // The service's word after the send: it is no longer there.
        {"asked after, lacking it", false, {referral(1)}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        startLoaded({referral(1)});
        bloc->add(ReferralContactSelected{state().contacts[0]});
        if (c.askedBeforeTheSend)
            bloc->add(ReferralListRefreshed{5});
        bloc->add(ReferralCreateRequested{5, ReferralUrgency::normal, QStringLiteral("Letter"), {}, {}});
        referrals->created.complete(referral(9));
        if (!c.askedBeforeTheSend)
            bloc->add(ReferralListRefreshed{5});
        // An answer to an earlier request cannot be trusted to know referral 9, so {1} becomes {9,
        // 1}. When it does hold 9, the referral must not be listed twice. An answer asked for
        // afterwards is taken as it is.
        patients->profile.complete(fileWith(c.answer));
        EXPECT_EQ(idsOf(state().referrals), c.shown);
    }
}

TEST_F(ReferralBlocTest, ASendAskedAgainKeepsItsKeyOnlyForTheSameReferral)
{
    struct Case {
        const char* what;
        Result<Referral> first;
        QString secondLetter;
        // Whether both sends must carry the same key. This holds only when the first one failed
        // and the letter did not change.
        bool sameKey;
    };
    const Case cases[] = {
        {"no answer, asked again", fail(kOffline), QStringLiteral("Letter"), true},
        {"no answer, another letter", fail(kOffline), QStringLiteral("Another letter"), false},
        {"sent, then sent again", referral(9), QStringLiteral("Letter"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        startLoaded();
        for (const QString& letter : {QStringLiteral("Letter"), c.secondLetter}) {
            bloc->add(ReferralActionStatusReset{});
            // A successful send clears the chosen doctor, so the doctor is picked again; otherwise
            // the second send would be dropped.
            bloc->add(ReferralContactSelected{state().contacts[0]});
            bloc->add(ReferralCreateRequested{5, ReferralUrgency::normal, letter, {}, {}});
            // The key count is 1 right after the first send, which then gets the case's answer.
            // The second always succeeds, with referral 10.
            referrals->created.complete(referrals->sendKeys.size() == 1 ? c.first : Result<Referral>(referral(10)));
        }
        ASSERT_EQ(referrals->sendKeys.size(), 2);
        // Two empty keys would also be equal, so the first is checked to hold something before
        // they are compared.
        EXPECT_FALSE(referrals->sendKeys[0].isEmpty());
        EXPECT_EQ(referrals->sendKeys[0] == referrals->sendKeys[1], c.sameKey);
    }
}

TEST_F(ReferralBlocTest, AFailedSendKeepsTheDoctorAndTheList)
{
    startLoaded();
    bloc->add(ReferralContactSelected{contact(10)});
    bloc->add(ReferralCreateRequested{5, ReferralUrgency::normal, QString(), {}, {}});
    referrals->created.complete(fail(Failure{FailureKind::Validation, QStringLiteral("CONTACT_NOT_FOUND")}));
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::error);
    EXPECT_EQ(state().lastOp, ReferralOp::create);
    EXPECT_EQ(state().actionError->code, u"CONTACT_NOT_FOUND");
    // Unlike after a success, the doctor stays chosen, so the user can send again without picking
    // anew.
    EXPECT_EQ(state().selectedContact->id, 10);
    EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{1, 2}));
    // Only a referral that was really created is captured.
    EXPECT_TRUE(analytics->calls.isEmpty());
}

TEST_F(ReferralBlocTest, AnAddedDoctorComesFirstAndIsChosenWithEmptyNotes)
{
    startLoaded({}, {contact(10)});
    bloc->add(ReferralContactCreated{QStringLiteral("Dr. New"), QStringLiteral("+9647700000099"), QStringLiteral("ENT")});
    // The last field, after ENT, is empty: the event carries no notes, so they go out blank.
    EXPECT_EQ(contacts->created.log.last(), u"add|Dr. New|+9647700000099|ENT|");
    contacts->created.complete(contact(99));
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::success);
    EXPECT_EQ(state().lastOp, ReferralOp::createContact);
    ASSERT_EQ(state().contacts.size(), 2);
    // The new doctor 99 stands in front of 10, although it was added later.
    EXPECT_EQ(state().contacts[0].id, 99);
    EXPECT_EQ(state().selectedContact->id, 99);
}

TEST_F(ReferralBlocTest, ARefreshReplacesInPlaceAndAResetLeavesTheBusyReferral)
{
    // Referral 1 is listed twice, so the test can see that every row with the id is replaced, not
    // just the first.
    startLoaded({referral(1), referral(2), referral(1)});
    bloc->add(ReferralRefreshed{1});
    EXPECT_EQ(state().busyReferralId, 1);
    bloc->add(ReferralActionStatusReset{});
    // The reset comes while the read is still open, so the referral must stay marked as busy until
    // its answer arrives.
    EXPECT_EQ(state().busyReferralId, 1);
    referrals->read.complete(referral(1, ReferralState::opened));
    EXPECT_EQ(state().referrals[0].state, ReferralState::opened);
    EXPECT_EQ(state().referrals[1].state, ReferralState::sent);
    EXPECT_EQ(state().referrals[2].state, ReferralState::opened);
    EXPECT_FALSE(state().busyReferralId.has_value());

    // A referral no longer listed is not added, and the refresh still succeeds.
    bloc->add(ReferralActionStatusReset{});
    bloc->add(ReferralRefreshed{7});
    referrals->read.complete(referral(7, ReferralState::active));
    // The answer for 7 matches no row, so the list stays as it was; a refresh replaces but never
    // inserts.
    EXPECT_EQ(idsOf(state().referrals), (QList<qint64>{1, 2, 1}));
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::success);
    EXPECT_EQ(state().lastOp, ReferralOp::refresh);
}

TEST_F(ReferralBlocTest, AResetDuringAnActionKeepsItRunning)
{
    startLoaded();
    bloc->add(ReferralContactSelected{contact(10)});
    bloc->add(ReferralCreateRequested{5, ReferralUrgency::normal, QString(), {}, {}});
    // The letter dialog opens while the send runs.
    bloc->add(ReferralActionStatusReset{});
    // Going back to idle here would open the gate, and the same referral could be sent twice.
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::inProgress);
    EXPECT_EQ(state().lastOp, ReferralOp::create);
    // The doctor is still chosen, as only a success clears it, so it is the running send that
    // stops this one.
    bloc->add(ReferralCreateRequested{5, ReferralUrgency::normal, QString(), {}, {}});
    EXPECT_EQ(referrals->created.log.size(), 1);

    referrals->created.complete(referral(9));
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::success);
    // Now that the action has ended, the reset clears its result. Whoever needs the created
    // referral must read it before this point.
    bloc->add(ReferralActionStatusReset{});
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::idle);
    EXPECT_FALSE(state().lastOp.has_value());
    EXPECT_FALSE(state().lastCreated.has_value());
}

TEST_F(ReferralBlocTest, ACancelTheServiceAcceptedIsDoneAlsoWhenTheReadFails)
{
    struct Case {
        const char* name;
        std::optional<Failure> revokeFails;
        // Matters only when the cancel is accepted, because the referral is read back only then.
        std::optional<Failure> readFails;
        ReferralActionStatus status;
        ReferralState shown;
    };
    const Case cases[] = {
        {"read back", std::nullopt, std::nullopt, ReferralActionStatus::success, ReferralState::revoked},
        {"read fails", std::nullopt, kOffline, ReferralActionStatus::success, ReferralState::revoked},
        {"cancel refused", Failure{FailureKind::Validation, QStringLiteral("REFERRAL_ALREADY_REVOKED")}, std::nullopt,
         ReferralActionStatus::error, ReferralState::sent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        startLoaded();
        bloc->add(ReferralRevokeRequested{2});
        if (c.revokeFails) {
            referrals->revoked.complete(fail(*c.revokeFails));
        } else {
            referrals->revoked.complete({});
            // An accepted cancel leads to a second call, which reads the same referral, and the
            // action ends only when that is answered too.
            EXPECT_EQ(referrals->read.log, QStringList{QStringLiteral("get 2")});
            if (c.readFails)
                referrals->read.complete(fail(*c.readFails));
            else
                referrals->read.complete(referral(2, ReferralState::revoked));
        }
        EXPECT_EQ(state().actionStatus, c.status);
        EXPECT_EQ(state().lastOp, ReferralOp::revoke);
        // Only a refused cancel is reported. When the read fails the error stays empty, because
        // the cancel itself went through.
        EXPECT_EQ(state().actionError, c.revokeFails);
        EXPECT_FALSE(state().busyReferralId.has_value());
        // Index 1 is referral 2. After a failed read no new copy has arrived, so the holder must
        // mark the row as revoked itself. A refused cancel leaves it as sent.
        EXPECT_EQ(state().referrals[1].state, c.shown);
        EXPECT_EQ(state().referrals[0].state, ReferralState::sent);
    }
}

TEST_F(ReferralBlocTest, ALetterDraftIsKeptUntilTheNextReset)
{
    startLoaded();
    bloc->add(ReferralLetterDraftRequested{5, 70, QStringLiteral("chest pain")});
    EXPECT_EQ(referrals->letter.log.last(), u"draft 5 chest pain 70");
    referrals->letter.complete(QStringLiteral("Dear colleague"));
    EXPECT_EQ(state().lastDraftLetter, QStringLiteral("Dear colleague"));
    EXPECT_EQ(state().lastOp, ReferralOp::generateLetter);

    bloc->add(ReferralLetterDraftRequested{5, 70, QStringLiteral("again")});
    // A new request drops the old draft at once, so if it fails, the earlier letter cannot be
    // taken for its result.
    EXPECT_FALSE(state().lastDraftLetter.has_value());
    referrals->letter.complete(fail(Failure{FailureKind::Server, QStringLiteral("LETTER_GENERATION_FAILED")}));
    EXPECT_EQ(state().actionStatus, ReferralActionStatus::error);
    EXPECT_EQ(state().actionError->code, u"LETTER_GENERATION_FAILED");
}

TEST_F(ReferralBlocTest, ADeliveryChangeShowsAtOnceAndIsStoredInItsNewForm)
{
    (void)store->setString(QStringLiteral("referralAccessMode"), QStringLiteral("qr"));
    startLoaded();
    // The older stored value "qr" is read as a printed QR code, just like "link".
    EXPECT_EQ(state().delivery, ReferralDelivery::printedQr);
    bloc->add(ReferralDeliveryChanged{ReferralDelivery::whatsapp});
    EXPECT_EQ(state().delivery, ReferralDelivery::whatsapp);
    // The choice is written under a key of its own, apart from the older referralAccessMode.
    EXPECT_EQ(store->getString(QStringLiteral("referralDelivery")), QStringLiteral("whatsapp"));
    bloc->add(ReferralDeliveryChanged{ReferralDelivery::printedQr});
    // Going back to the printed code stores "printedQr", not the older word "qr".
    EXPECT_EQ(store->getString(QStringLiteral("referralDelivery")), QStringLiteral("printedQr"));
}

TEST_F(ReferralBlocTest, QueriesAnswerLinksOrNothingAndLeaveTheStateAlone)
{
    startLoaded();
    const int emitted = emits;

    // A QCoro task runs up to its first wait as soon as it is called, so the read is already open
    // when the next line answers it. The await afterwards only collects the result.
    auto share = bloc->resolveShareUrl(2);
    referrals->read.complete(referral(2, ReferralState::sent, QStringLiteral("tok en")));
    EXPECT_EQ(test::await(std::move(share)), ApiEndpoints::referralViewer(QStringLiteral("tok en")));
    // A referral without a token gives no link. A failed read gives the same empty answer below,
    // so the caller cannot tell the two apart.
    auto noToken = bloc->resolveShareUrl(2);
    referrals->read.complete(referral(2));
    EXPECT_EQ(test::await(std::move(noToken)), std::nullopt);
    auto failed = bloc->resolveShareUrl(2);
    referrals->read.complete(fail(kOffline));
    EXPECT_EQ(test::await(std::move(failed)), std::nullopt);

    auto reply = bloc->resolveAttachmentUrl(2, 31);
    // The call names the referral first and the file second; the log writes the file, 31, before
    // referral 2.
    EXPECT_EQ(referrals->replyUrl.log.last(), u"reply 31 2");
    referrals->replyUrl.complete(QStringLiteral("https://files/31"));
    EXPECT_EQ(test::await(std::move(reply)), QStringLiteral("https://files/31"));
    auto visitFile = bloc->resolveVisitAttachmentUrl(900, 5, 70);
    // The first argument, 900, comes last in the log, after 5 and 70, so swapped ids would show
    // here.
    EXPECT_EQ(patients->fileUrl.log.last(), u"file 5 70 900");
    patients->fileUrl.complete(fail(kOffline));
    EXPECT_EQ(test::await(std::move(visitFile)), std::nullopt);
    // Five queries, two of them ending in a failed call, have changed no state, so a link can be
    // fetched without disturbing the tab.
    EXPECT_EQ(emits, emitted);
}

} // namespace
