/*
 * Checks how the bloc turns events into repository requests and state changes, with replies given
 * by hand so that a test can choose their order. A case adds events, looks at the request log and
 * the state in between, answers a request by its key and checks what follows. Loads, actions that
 * run one at a time, and edits of the draft share a single state, and much of the checking is that
 * they leave one another's fields alone. Several cases let a reply come late: after another lab
 * was chosen, after a send, or after the bloc was closed.
 */
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"

#include "features/lab_referrals/hand_repository.h"
#include "support/recording_analytics.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using Status = LabReferralActionStatus;
using Op = LabReferralOp;

// Also written out by hand in the log keys, as in "getReferrals 1101"; change both together.
constexpr qint64 kLabReferralBlocPatient = 1101;
const Lab kCentral{3, u"Central Lab"_s};
const Lab kNoor{4, u"Al-Noor"_s};
// The ids of these labs and tests reappear in the keys: "attachTest 3 503" attaches Vitamin D to
// Central Lab.
const LabTest kCbc{501, u"CBC"_s, u"CBC"_s};
const LabTest kFerritin{502, u"Ferritin"_s, std::nullopt};
const LabTest kVitaminD{503, u"Vitamin D"_s, std::nullopt};

// Fills in just the id, a lab name and the status; the other fields keep their defaults.
LabReferral referral(qint64 id, LabReferralStatus status = LabReferralStatus::sent)
{
    LabReferral r;
    r.id = id;
    r.labName = u"Central Lab"_s;
    r.status = status;
    return r;
}

// A line without a test id shows as -1, so the result keeps the length and order of the draft and
// such a line cannot go unnoticed.
QList<qint64> testIds(const QList<LabReferralLineItem>& lines)
{
    QList<qint64> out;
    for (const auto& l : lines)
        out << l.labTestId.value_or(-1);
    return out;
}

QList<qint64> testIds(const QList<LabTest>& tests)
{
    QList<qint64> out;
    for (const auto& t : tests)
        out << t.id;
    return out;
}

// Holds a bloc that has been given no event yet, so the log and the emit count start empty and a
// test adds its own LabReferralStarted where it needs one.
class LabReferralBlocTest : public ::testing::Test {
public:
    std::shared_ptr<test::HandRepository> repo = std::make_shared<test::HandRepository>();
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    std::unique_ptr<LabReferralBloc> ownedBloc = test::labBloc(repo, analytics);
    LabReferralBloc& bloc = *ownedBloc;
    // Counts notifications and not distinct states: two toggles that cancel out still add 2.
    int emits = 0;
    QMetaObject::Connection counting = QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { ++emits; });

    const LabReferralState& state() const { return bloc.state(); }

    // Central selected with CBC and Ferritin on its menu.
    void selectCentral()
    {
        // Call this before filling the draft, because choosing a lab empties it.
        bloc.add(LabSelected{kCentral});
        // A fatal failure here leaves this helper but not the calling test, which goes on and
        // fails at its own checks.
        ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc, kFerritin}));
    }
    // Leaves the createLab request open, so the bloc stays busy until the test answers "createLab
    // New lab +9647700000009".
    void startAction()
    {
        bloc.add(LabCreateRequested{u"New lab"_s, u"+9647700000009"_s});
        ASSERT_EQ(state().actionStatus, Status::inProgress);
    }
};

TEST_F(LabReferralBlocTest, StartLoadsTheListThenTheLabs)
{
    bloc.add(LabReferralStarted{kLabReferralBlocPatient, std::nullopt, std::nullopt});
    EXPECT_EQ(state().listStatus, LabLoadStatus::loading);
    // The labs count as loading from the start, although their request waits for the list's reply.
    EXPECT_EQ(state().labsStatus, LabLoadStatus::loading);
    EXPECT_EQ(repo->log, (QStringList{u"getReferrals 1101"_s})) << "labs only after the list";
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, fail(Failure::network())));
    EXPECT_EQ(state().listStatus, LabLoadStatus::failure);
    EXPECT_EQ(state().listError, Failure::network());
    // The labs are asked for even though the list failed; a failed list must not leave the
    // composer without labs.
    ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{kCentral, kNoor}));
    EXPECT_EQ(state().labsStatus, LabLoadStatus::success);
    EXPECT_EQ(state().labs.size(), 2);

    // A refresh keeps the shown referrals while it loads; labs are not asked again.
    bloc.add(LabReferralListRefreshed{kLabReferralBlocPatient});
    EXPECT_EQ(state().listStatus, LabLoadStatus::loading);
    // The old error goes when the refresh starts, not when its reply arrives.
    EXPECT_FALSE(state().listError);
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(1)}));
    EXPECT_EQ(state().listStatus, LabLoadStatus::success);
    // Counts entries equal to the whole string, so the one request made at the start is what is
    // left.
    EXPECT_EQ(repo->log.count(u"getLabs"_s), 1);
}

TEST_F(LabReferralBlocTest, ActionsAreDroppedWhileOneRunsButLoadsAndDraftEditsGoOn)
{
    selectCentral();
    // Gives the referral request below a line to send, so that it is turned away because an action
    // runs and not because the draft is empty.
    bloc.add(LabDraftTestToggled{kCbc});
    startAction();
    // An unchanged log after the five events below shows that none of them reached the repository.
    const qsizetype before = repo->log.size();
    bloc.add(LabNewTestCreated{u"Zinc"_s, {}});
    bloc.add(LabMenuTestDeleted{kCbc});
    bloc.add(LabReferralCreateRequested{kLabReferralBlocPatient, std::nullopt, kCentral.id, LabReferralUrgency::normal, {}});
    bloc.add(LabReferralRefreshed{1});
    bloc.add(LabReferralRevokeRequested{1});
    EXPECT_EQ(repo->log.size(), before) << repo->log.join(u'\n').toStdString();
    // A dropped event leaves no trace in the state either: the operation is still the running one,
    // and no referral is marked busy.
    EXPECT_EQ(state().lastOp, Op::createLab);
    EXPECT_FALSE(state().busyReferralId);

    bloc.add(LabDraftTestToggled{kFerritin});
    // A catalogue pick may send its attach during an action because it does not count as one; it
    // leaves the action's status alone.
    bloc.add(LabCatalogueTestPicked{kVitaminD});
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{501, 502, 503}));
    EXPECT_TRUE(repo->isOpen(u"attachTest 3 503"_s));
    bloc.add(LabReferralListRefreshed{kLabReferralBlocPatient});
    EXPECT_TRUE(repo->isOpen(u"getReferrals 1101"_s));

    // The lab answered: the action ends and a new one may start.
    ASSERT_TRUE(repo->answer<Lab>(u"createLab New lab +9647700000009"_s, Lab{9, u"New lab"_s}));
    EXPECT_EQ(state().actionStatus, Status::success);
    // The new lab goes to the head of the list and becomes the selected one, which empties the
    // draft of its three lines.
    EXPECT_EQ(state().labs.first().id, 9);
    EXPECT_EQ(state().selectedLab->id, 9);
    EXPECT_TRUE(state().draftLineItems.isEmpty());
    bloc.add(LabReferralRefreshed{1});
    EXPECT_TRUE(repo->isOpen(u"getReferral 1"_s));
    EXPECT_EQ(state().busyReferralId, 1);
}

TEST_F(LabReferralBlocTest, InterleavedHandlersEachChangeOnlyTheirOwnFields)
{
    bloc.add(LabReferralStarted{kLabReferralBlocPatient, std::nullopt, std::nullopt});
    bloc.add(LabSelected{kCentral});
    bloc.add(LabDraftTestToggled{kCbc}); // while the menu still loads
    // The menu is answered before the list, the reverse of the order in which they were asked. A
    // handler that wrote back a whole state saved before its wait would lose the draft line or the
    // other's result.
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc}));
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(1)}));
    EXPECT_EQ(state().menuStatus, LabLoadStatus::success);
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{501}));
    EXPECT_EQ(state().referrals.size(), 1);
    EXPECT_EQ(state().selectedLab->id, kCentral.id);

    // Toggling twice restores the draft; every emit notifies, equal or not.
    const int before = emits;
    bloc.add(LabDraftTestToggled{kFerritin});
    bloc.add(LabDraftTestToggled{kFerritin});
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{501}));
    EXPECT_EQ(emits, before + 2);

    // Choosing a lab, the same one included, empties the draft.
    bloc.add(LabSelected{kCentral});
    EXPECT_TRUE(state().draftLineItems.isEmpty());
    EXPECT_EQ(state().menuStatus, LabLoadStatus::loading);
}

TEST_F(LabReferralBlocTest, ASendResetsTheComposerAndPutsTheReferralFirst)
{
    bloc.add(LabReferralStarted{kLabReferralBlocPatient, 41, u" Female "_s});
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(1)}));
    ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{kCentral}));
    bloc.add(LabReferralCreateRequested{kLabReferralBlocPatient, std::nullopt, kCentral.id, LabReferralUrgency::normal, {}});
    // The status stays idle, so an empty draft is not reported as an error either.
    EXPECT_EQ(state().actionStatus, Status::idle) << "an empty draft sends nothing";
    selectCentral();
    bloc.add(LabDraftTestToggled{kCbc});
    bloc.add(LabSelected{kNoor}); // the event's lab is what counts, not the selection
    // The switch to Al-Noor threw CBC out, so the draft holds Ferritin alone. The request below
    // therefore joins lab 3 from the event with a test picked under lab 4.
    bloc.add(LabDraftTestToggled{kFerritin});

    bloc.add(LabReferralCreateRequested{kLabReferralBlocPatient, 11010, kCentral.id, LabReferralUrgency::urgent, u" Fasting "_s});
    // Sent while the first request is open, like a double click; it is dropped, and the count of 1
    // shows it.
    bloc.add(LabReferralCreateRequested{kLabReferralBlocPatient, 11010, kCentral.id, LabReferralUrgency::urgent, u"again"_s});
    EXPECT_EQ(repo->log.count(u"createReferral"_s), 1);
    // The log holds a plain "createReferral" entry, which serves as the key, and this indented one
    // with the arguments. The notes reach the repository with their blanks, and urgent is written
    // as 2.
    EXPECT_TRUE(repo->log.contains(u"  lab 3 patient 1101 visit 11010 urgency 2 notes ' Fasting ' tests Ferritin"_s))
        << repo->log.join(u'\n').toStdString();

    ASSERT_TRUE(repo->answer<LabReferral>(u"createReferral"_s, fail(Failure::network())));
    EXPECT_EQ(state().actionStatus, Status::error);
    EXPECT_EQ(state().selectedLab->id, kNoor.id) << "a failed send keeps lab and draft";
    EXPECT_EQ(state().draftLineItems.size(), 1);
    // A failed send is not reported to analytics.
    EXPECT_TRUE(analytics->calls.isEmpty());

    // No toggle is needed before the second try, since the failure left Ferritin in the draft.
    bloc.add(LabReferralCreateRequested{kLabReferralBlocPatient, 11010, kNoor.id, LabReferralUrgency::urgent, {}});
    ASSERT_TRUE(repo->answer<LabReferral>(u"createReferral"_s, referral(2)));
    EXPECT_EQ(state().actionStatus, Status::success);
    EXPECT_EQ(state().lastOp, Op::create);
    // Referral 2 goes in front of referral 1 from the reply itself, without a reload of the list.
    EXPECT_EQ(state().referrals.first().id, 2);
    EXPECT_EQ(state().referrals.size(), 2);
    EXPECT_EQ(state().lastCreated->id, 2);
    // After a send the lab, its menu and the draft are all back at their starting values, ready
    // for the next referral.
    EXPECT_FALSE(state().selectedLab);
    EXPECT_EQ(state().menuStatus, LabLoadStatus::initial);
    EXPECT_TRUE(state().menuTests.isEmpty());
    EXPECT_FALSE(state().hasDraft());

    // Forgets the last outcome as a whole: status, operation and created referral go together.
    bloc.add(LabReferralActionStatusReset{});
    EXPECT_EQ(state().actionStatus, Status::idle);
    EXPECT_FALSE(state().lastOp);
    EXPECT_FALSE(state().lastCreated);
}

TEST_F(LabReferralBlocTest, AReferralSentWhileARefreshIsOnItsWayStaysListed)
{
    bloc.add(LabReferralStarted{kLabReferralBlocPatient, 41, u"female"_s});
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(1)}));
    ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{kCentral}));
    selectCentral();
    bloc.add(LabDraftTestToggled{kCbc});

    // The refresh is asked first and answered last. Its reply holds referral 1 alone while the
    // state already shows 2 and 1, so taking it as it stands would make the new referral vanish.
    bloc.add(LabReferralListRefreshed{kLabReferralBlocPatient});
    bloc.add(LabReferralCreateRequested{kLabReferralBlocPatient, 11010, kCentral.id, LabReferralUrgency::normal, {}});
    ASSERT_TRUE(repo->answer<LabReferral>(u"createReferral"_s, referral(2)));
    // The list was read before the send reached the service.
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(1)}));
    ASSERT_EQ(state().referrals.size(), 2);
    EXPECT_EQ(state().referrals.first().id, 2);

    bloc.add(LabReferralListRefreshed{kLabReferralBlocPatient});
    // This reply has referral 2 as well. Matching by id keeps the total at 2, where simply adding
    // the sent one again would give 3.
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(2), referral(1)}));
    EXPECT_EQ(state().referrals.size(), 2) << "listed once when the service lists it too";
}

// The rows vary age and gender, given or missing and in odd spelling, yet expect the same
// properties: neither value may reach analytics.
TEST_F(LabReferralBlocTest, LabOrderedCarriesThePatientsIdAlone)
{
    const struct {
        std::optional<int> age;
        std::optional<QString> gender;
        const char* properties;
    } cases[] = {
        {41, u"Female"_s, R"({"patient_id":1101})"},
        {std::nullopt, std::nullopt, R"({"patient_id":1101})"},
        {7, u" MALE "_s, R"({"patient_id":1101})"},
        {std::nullopt, u"other"_s, R"({"patient_id":1101})"},
    };
    for (const auto& c : cases) {
        // A fresh repository, recorder and bloc per row, so that the recorded calls belong to this
        // row alone.
        auto hand = std::make_shared<test::HandRepository>();
        auto recorded = std::make_shared<test::RecordingAnalytics>();
        LabReferralBloc b(std::make_shared<GetPatientLabReferralsUseCase>(hand), std::make_shared<GetLabsUseCase>(hand),
                          std::make_shared<GetLabTestsUseCase>(hand), std::make_shared<CreateLabReferralUseCase>(hand),
                          ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(hand),
                                             std::make_shared<RevokeLabReferralUseCase>(hand),
                                             std::make_shared<GetLabAttachmentUrlUseCase>(hand)},
                          std::make_shared<CreateLabUseCase>(hand), std::make_shared<CreateLabTestUseCase>(hand),
                          std::make_shared<AttachLabTestUseCase>(hand), std::make_shared<DetachLabTestUseCase>(hand),
                          recorded, SecureRandom::instance());
        b.add(LabReferralStarted{kLabReferralBlocPatient, c.age, c.gender});
        b.add(LabSelected{kCentral});
        b.add(LabDraftTestToggled{kCbc});
        b.add(LabReferralCreateRequested{kLabReferralBlocPatient, std::nullopt, kCentral.id, LabReferralUrgency::low, {}});
        // The list and menu requests stay unanswered; the report depends on neither of them.
        ASSERT_TRUE(hand->answer<LabReferral>(u"createReferral"_s, referral(5)));
        // Compares the whole list, so an extra call from the start, the selection or the toggle
        // would fail here. The properties must match as text, with no blanks in the JSON.
        EXPECT_EQ(recorded->calls, QStringList{u"capture lab_ordered "_s + QString::fromLatin1(c.properties)});
    }
}

TEST_F(LabReferralBlocTest, TheMenuLearnsTestsPickedFromTheCatalogue)
{
    bloc.add(LabCatalogueTestPicked{kVitaminD});
    EXPECT_TRUE(state().draftLineItems.isEmpty()) << "no lab, no pick";
    selectCentral();

    // On the menu but not in the draft: a line, no attach.
    bloc.add(LabCatalogueTestPicked{kCbc});
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{501}));
    EXPECT_FALSE(repo->isOpen(u"attachTest 3 501"_s));
    // Already in the draft: nothing.
    bloc.add(LabCatalogueTestPicked{kCbc});
    EXPECT_EQ(state().draftLineItems.size(), 1);

    // Missing from the menu: attach, then reload; the status stays.
    bloc.add(LabCatalogueTestPicked{kVitaminD});
    // The line joins the draft at once, before the attach is answered.
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{501, 503}));
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 503"_s, {}));
    // This request exists only after the attach has succeeded; asked earlier, the menu might come
    // back without the new test.
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc, kFerritin, kVitaminD}));
    EXPECT_EQ(testIds(state().menuTests), (QList<qint64>{501, 502, 503}));
    EXPECT_EQ(state().menuStatus, LabLoadStatus::success);
    EXPECT_EQ(state().actionStatus, Status::idle);

    // A failed attach leaves the line and asks nothing more.
    const LabTest zinc{504, u"Zinc"_s, std::nullopt};
    bloc.add(LabCatalogueTestPicked{zinc});
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 504"_s, fail(Failure::network())));
    EXPECT_EQ(state().draftLineItems.size(), 3);
    // Nothing is waiting, so the failed attach was not followed by a menu reload.
    EXPECT_EQ(repo->waiting(), 0u);

    // A toggle of a catalogue line removes it.
    bloc.add(LabDraftTestToggled{kVitaminD});
    // The draft was 501, 503, 504; taking out the middle line keeps the order of the others.
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{501, 504}));
}

TEST_F(LabReferralBlocTest, ANewTestJoinsTheDraftEvenWhenItsAttachFails)
{
    bloc.add(LabNewTestCreated{u"Zinc"_s, u"ZN"_s});
    EXPECT_TRUE(repo->log.isEmpty()) << "no lab selected";
    selectCentral();
    bloc.add(LabNewTestCreated{u"Zinc"_s, u"ZN"_s});
    EXPECT_EQ(state().lastOp, Op::addTest);
    ASSERT_TRUE(repo->answer<LabTest>(u"createTest ZN Zinc"_s, fail(Failure{FailureKind::Validation, u"DUP"_s})));
    EXPECT_EQ(state().actionStatus, Status::error);
    EXPECT_EQ(state().actionError->code, u"DUP"_s);

    // A new action is accepted straight after an error; no status reset is needed in between.
    bloc.add(LabNewTestCreated{u"Zinc"_s, u"ZN"_s});
    const LabTest zinc{504, u"Zinc"_s, u"ZN"_s};
    ASSERT_TRUE(repo->answer<LabTest>(u"createTest ZN Zinc"_s, zinc));
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 504"_s, fail(Failure::network())));
    // The test was created, so the action succeeds although the attach failed, and the test joins
    // the draft.
    EXPECT_EQ(state().actionStatus, Status::success);
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{504}));
    // The menu is reloaded here despite the failed attach, unlike after a catalogue pick, where a
    // failed attach ends the matter.
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc, kFerritin, zinc}));
    EXPECT_EQ(state().menuTests.size(), 3);
}

TEST_F(LabReferralBlocTest, DeletingAMenuTestTakesItsLineOutOfTheDraft)
{
    selectCentral();
    bloc.add(LabDraftTestToggled{kCbc});
    bloc.add(LabDraftTestToggled{kFerritin});
    bloc.add(LabMenuTestDeleted{kCbc});
    ASSERT_TRUE(repo->answer<void>(u"detachTest 3 501"_s, fail(Failure::network())));
    EXPECT_EQ(state().actionStatus, Status::error);
    // A refused detach leaves both tests on the menu, so the same deletion can be asked for again.
    EXPECT_EQ(state().menuTests.size(), 2);
    bloc.add(LabMenuTestDeleted{kCbc});
    ASSERT_TRUE(repo->answer<void>(u"detachTest 3 501"_s, {}));
    EXPECT_EQ(state().actionStatus, Status::success);
    // Menu and draft both lose test 501 on the reply itself; no fresh menu is answered first.
    EXPECT_EQ(testIds(state().menuTests), (QList<qint64>{502}));
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{502}));
}

TEST_F(LabReferralBlocTest, AMenuAnswerLandsOnlyUnderItsOwnLab)
{
    // The first lab's menu answers after the second was chosen.
    bloc.add(LabSelected{kCentral});
    bloc.add(LabSelected{kNoor});
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc}));
    // Still loading, because the reply for lab 3 was passed over while lab 4 is selected. Had it
    // been taken, Central's CBC would show under Al-Noor.
    EXPECT_EQ(state().menuStatus, LabLoadStatus::loading);
    EXPECT_TRUE(state().menuTests.isEmpty());
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 4"_s, QList<LabTest>{kFerritin}));
    EXPECT_EQ(testIds(state().menuTests), (QList<qint64>{502}));

    // A catalogue pick's reload after a switch: dropped (the attach stays).
    bloc.add(LabSelected{kCentral});
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc}));
    bloc.add(LabCatalogueTestPicked{kVitaminD});
    bloc.add(LabSelected{kNoor});
    // The attach was on its way before the switch and still completes for lab 3; just the steps
    // after it are skipped.
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 503"_s, {}));
    EXPECT_FALSE(repo->isOpen(u"getLabTests 3"_s)) << "no reload for a lab no longer shown";
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 4"_s, QList<LabTest>{kFerritin}));
    EXPECT_EQ(testIds(state().menuTests), (QList<qint64>{502}));
    // Vitamin D was picked under Central, and the switch to Al-Noor emptied that draft.
    EXPECT_TRUE(state().draftLineItems.isEmpty());

    // A new test created for Central while Al-Noor was chosen.
    bloc.add(LabSelected{kCentral});
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc}));
    bloc.add(LabNewTestCreated{u"Zinc"_s, {}});
    bloc.add(LabSelected{kNoor});
    bloc.add(LabDraftTestToggled{kFerritin});
    ASSERT_TRUE(repo->answer<LabTest>(u"createTest  Zinc"_s, LabTest{504, u"Zinc"_s, std::nullopt}));
    // The attach goes to lab 3, the one selected when the event came in, although lab 4 is
    // selected by now.
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 504"_s, {}));
    EXPECT_EQ(state().actionStatus, Status::success);
    // Ferritin, toggled under Al-Noor, is still alone: test 504 belongs to Central and must not
    // slip into another lab's draft.
    EXPECT_EQ(testIds(state().draftLineItems), (QList<qint64>{502}));
    EXPECT_FALSE(repo->isOpen(u"getLabTests 3"_s));
}

TEST_F(LabReferralBlocTest, RefreshAndCancelReplaceTheReferralByItsId)
{
    bloc.add(LabReferralStarted{kLabReferralBlocPatient, std::nullopt, std::nullopt});
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s,
                                                 QList<LabReferral>{referral(1), referral(2), referral(3)}));
    bloc.add(LabReferralRefreshed{2});
    EXPECT_EQ(state().busyReferralId, 2);
    ASSERT_TRUE(repo->answer<LabReferral>(u"getReferral 2"_s, referral(2, LabReferralStatus::viewed)));
    // Index 1 is where referral 2 stood, so the fresh copy replaces the old one without moving it.
    EXPECT_EQ(state().referrals[1].status, LabReferralStatus::viewed);
    EXPECT_FALSE(state().busyReferralId);
    EXPECT_EQ(state().actionStatus, Status::success);

    bloc.add(LabReferralRefreshed{9}); // removed meanwhile
    ASSERT_TRUE(repo->answer<LabReferral>(u"getReferral 9"_s, referral(9)));
    // Referral 9 is not in the list, so its reply is not added; the refresh still ends as a
    // success.
    EXPECT_EQ(state().referrals.size(), 3);
    EXPECT_EQ(state().actionStatus, Status::success);

    bloc.add(LabReferralRevokeRequested{3});
    ASSERT_TRUE(repo->answer<void>(u"revoke 3"_s, fail(Failure{FailureKind::Validation, u"NOT_REVOCABLE"_s})));
    EXPECT_EQ(state().actionStatus, Status::error);
    EXPECT_EQ(state().lastOp, Op::revoke);
    EXPECT_FALSE(state().busyReferralId);
    // A refused cancel changes nothing at the service, so the referral is not read again.
    EXPECT_FALSE(repo->isOpen(u"getReferral 3"_s));

    // Accepted, but the read after it fails: the cancel is still done.
    bloc.add(LabReferralRevokeRequested{3});
    ASSERT_TRUE(repo->answer<void>(u"revoke 3"_s, {}));
    // A cancel takes two requests, the revoke and then a read, and the referral stays busy across
    // both.
    EXPECT_EQ(state().busyReferralId, 3);
    ASSERT_TRUE(repo->answer<LabReferral>(u"getReferral 3"_s, fail(Failure::network())));
    EXPECT_EQ(state().actionStatus, Status::success);
    EXPECT_EQ(state().lastOp, Op::revoke);
    EXPECT_FALSE(state().actionError);
    // With no fresh copy to show, the bloc marks referral 3, at index 2, as revoked itself.
    // Keeping it as sent would offer a cancel that has already been accepted.
    EXPECT_EQ(state().referrals[2].status, LabReferralStatus::revoked);
    EXPECT_FALSE(state().referrals[2].canRevoke());
    EXPECT_EQ(state().referrals[0].status, LabReferralStatus::sent);
    EXPECT_FALSE(state().busyReferralId);
}

TEST_F(LabReferralBlocTest, NothingIsEmittedAfterClose)
{
    bloc.add(LabReferralStarted{kLabReferralBlocPatient, std::nullopt, std::nullopt});
    bloc.add(LabSelected{kCentral});
    // Closed with two loads on their way, the list and the menu, so both handlers still have to
    // resume.
    bloc.close();
    const int before = emits;
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 1101"_s, QList<LabReferral>{referral(1)}));
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kCbc}));
    EXPECT_EQ(emits, before);
    // Normally the labs are asked for once the list has answered; after close that chain stops.
    EXPECT_FALSE(repo->isOpen(u"getLabs"_s));
    // A new event is ignored as well, even a draft toggle that needs no request.
    bloc.add(LabDraftTestToggled{kCbc});
    EXPECT_EQ(emits, before);
}

TEST_F(LabReferralBlocTest, AttachmentLinksAreAnsweredWithoutTouchingTheState)
{
    // The outer optional tells whether the coroutine has finished, the inner one whether there was
    // a link.
    std::optional<std::optional<QString>> link;
    // A coroutine lambda reaches its captures through the closure object, so ask has to outlive
    // the tasks it starts; declaring it before them sees to that.
    auto ask = [&]() -> QCoro::Task<> { link = co_await bloc.resolveAttachmentUrl(7, 9); };
    // The task runs to its first wait as soon as it is called, so the request is already open on
    // the next line.
    auto first = ask();
    ASSERT_TRUE(repo->answer<QString>(u"link 7 9"_s, u"https://files/x"_s));
    EXPECT_EQ(*link, u"https://files/x"_s);
    auto second = ask();
    ASSERT_TRUE(repo->answer<QString>(u"link 7 9"_s, fail(Failure::network())));
    // A failure comes back as an empty value and replaces the earlier link; it does not show up as
    // an action error.
    EXPECT_EQ(*link, std::nullopt);
    EXPECT_EQ(emits, 0);
}

} // namespace
} // namespace orv
