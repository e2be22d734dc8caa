// The referral tab's state holder over the real data layer against the local
// test service: a doctor added twice, then a referral sent, refreshed after
// the colleague opened it, and cancelled.
#include "features/referrals/presentation/state/referral_bloc.h"

#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/data/repositories/contact_repository_impl.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/data/datasources/referral_remote_data_source.h"
#include "features/referrals/data/repositories/referral_repository_impl.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "fake_contacts.h"
#include "fake_patients.h"
#include "fake_referrals.h"
#include "support/signed_in_service.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QTest>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Spins the event loop while it polls, which lets network replies and bloc events arrive, and
// gives up after 5000 ms. The assertion returns from this helper alone: after a timeout the test
// counts as failed, but its body goes on to the next line.
template <typename Condition>
void waitUntil(Condition condition)
{
    ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
}

// The tab's state holder over the real data layer of the signed-in service.
std::unique_ptr<ReferralBloc> realBloc(test::SignedInService& svc)
{
    // One contact repository serves both the reading and the adding use case below, and one
    // referral repository serves sending, reading, revoking, links and drafts. All three
    // repositories go through the same HTTP client and the same preferences of the signed-in
    // service.
    auto contactRepository = std::make_shared<ContactRepositoryImpl>(
        std::make_shared<ContactRemoteDataSourceImpl>(svc.api->http()), svc.preferences);
    auto referralRepository = std::make_shared<ReferralRepositoryImpl>(
        std::make_shared<ReferralRemoteDataSourceImpl>(svc.api->http()), svc.preferences);
    auto patientRepository = std::make_shared<PatientRepositoryImpl>(
        std::make_shared<PatientRemoteDataSourceImpl>(svc.api->http(), QtTimerSource::instance()), svc.preferences);
    return std::make_unique<ReferralBloc>(std::make_shared<GetPatientProfileUseCase>(patientRepository),
                                          std::make_shared<GetContactsUseCase>(contactRepository),
                                          std::make_shared<CreateContactUseCase>(contactRepository),
                                          std::make_shared<CreateReferralUseCase>(referralRepository),
                                          ListedDoctorReferrals{
                                              std::make_shared<GetReferralUseCase>(referralRepository),
                                              std::make_shared<RevokeReferralUseCase>(referralRepository),
                                              std::make_shared<GetReferralAttachmentUrlUseCase>(referralRepository)},
                                          svc.preferences,
                                          std::make_shared<GetVisitAttachmentUrlUseCase>(patientRepository),
                                          std::make_shared<GenerateReferralLetterDraftUseCase>(referralRepository),
                                          std::make_shared<NoopAnalyticsService>(), SecureRandom::instance());
}

TEST(ReferralServiceTest, ADuplicateDoctorThenAReferralSentRefreshedAndCancelled)
{
    // Declared first and so destroyed last: the bloc and the fakes below are built on it and go
    // before it.
    test::SignedInService svc;
    ASSERT_TRUE(svc.listening);
    fake::FakePatients patients{svc.service, &svc.session};
    fake::FakeContacts directory{svc.service, &svc.session};
    fake::FakeReferrals service{svc.service, patients, directory, &svc.session};
    // 11 is the key this record is filed under and 5 the patient's own id; the check after sending
    // reads it back as patient(11, 5). Age and gender match what ReferralStarted passes in.
    patients.addPatient(11, Json{{"id", 5}, {"full_name", "Ali Hassan"}, {"phone", "+9647701112222"},
                                 {"gender", "male"}, {"age", 41}});
    const qint64 samir = directory.add(11, Json{{"name", "Dr. Samir Younis"}, {"phone", "+9647801112233"}});

    auto held = realBloc(svc);
    ReferralBloc& bloc = *held;
    // The waits read this reference again and again, so it has to follow the bloc's changes. A
    // copy would keep the first values and the waits would run into their timeout.
    const auto& state = bloc.state();

    bloc.add(ReferralStarted{5, 41, QStringLiteral("male")});
    // Waits on the contacts alone, so the check that follows also demands that the referral list
    // has loaded by the time they have.
    waitUntil([&] { return state.contactsStatus == ReferralLoadStatus::success; });
    EXPECT_EQ(state.listStatus, ReferralLoadStatus::success);
    EXPECT_TRUE(state.referrals.isEmpty());
    ASSERT_EQ(state.contacts.size(), 1);

    // The same number as the doctor already listed, in local form: 0780 111 2233 without its
    // spaces and leading 0, behind +964, is +9647801112233. The name differs on purpose of the
    // case, so it is the number that has to be recognised.
    bloc.add(ReferralContactCreated{QStringLiteral("Dr. S. Younis"), QStringLiteral("0780 111 2233"), QString()});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::error; });
    EXPECT_EQ(state.actionError->code, u"CONTACT_DUPLICATE");
    // The refused doctor must not have slipped into the list on the client side.
    EXPECT_EQ(state.contacts.size(), 1);
    bloc.add(ReferralActionStatusReset{});

    // The create event carries no doctor, so one has to be selected before it is added.
    bloc.add(ReferralContactSelected{state.contacts[0]});
    bloc.add(ReferralCreateRequested{5, ReferralUrgency::urgent, QStringLiteral(" Palpitations. "), {}, {}});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::success; });
    ASSERT_EQ(state.referrals.size(), 1);
    const qint64 id = state.referrals[0].id;
    // The letter went in as " Palpitations. " and must come back without the outer spaces.
    EXPECT_EQ(state.referrals[0].letter, u"Palpitations.");
    // Read from the service's own record, so this proves that the selected doctor reached the wire
    // and not just the bloc's state.
    EXPECT_EQ(patients.patient(11, 5)["referrals"][0]["contact_id"], samir);
    // Without the reset, the success left by the send could satisfy the next wait before the
    // refresh has done anything.
    bloc.add(ReferralActionStatusReset{});

    // Changes the referral at the service alone; the bloc learns of it through the refresh that
    // follows.
    ASSERT_TRUE(service.moveTo(id, QStringLiteral("opened")));
    bloc.add(ReferralRefreshed{id});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::success; });
    EXPECT_EQ(state.referrals[0].state, ReferralState::opened);
    bloc.add(ReferralActionStatusReset{});

    bloc.add(ReferralRevokeRequested{id});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::success; });
    // Tells which action the success belongs to, as sending, refreshing and cancelling all report
    // through the same actionStatus. The two checks after it compare the bloc's state with the
    // service's.
    EXPECT_EQ(state.lastOp, ReferralOp::revoke);
    EXPECT_EQ(state.referrals[0].state, ReferralState::revoked);
    EXPECT_EQ(service.referral(id)["state"], "revoked");

    // The list reloads from the patient file, which now holds it.
    bloc.add(ReferralListRefreshed{5});
    waitUntil([&] { return state.listStatus == ReferralLoadStatus::success; });
    ASSERT_EQ(state.referrals.size(), 1);
    EXPECT_EQ(state.referrals[0].state, ReferralState::revoked);
}

} // namespace

namespace {

// GET of a link as the image loader or the viewer makes it: status and type.
std::pair<int, QString> fetch(const QString& link)
{
    // Declared before the reply so that it outlives it: the unique_ptr deletes the reply first,
    // while its manager still exists. The request gets nothing but the URL, so the link has to
    // work without the signed-in client.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(link))));
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value. If no response
    // came, the status attribute is unset and the returned status is 0, which matches neither 200
    // nor 403.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toString()};
}

TEST(ReferralServiceTest, TheSentBodyAndReplyFilesBehindLinksThatExpire)
{
    test::SignedInService svc;
    ASSERT_TRUE(svc.listening);
    // Starts at the present time and is handed to the referral service below, so that a link's
    // lifetime can pass without the test sleeping.
    test::VirtualTime clock(QDateTime::currentDateTimeUtc());
    fake::FakePatients patients{svc.service, &svc.session};
    fake::FakeContacts directory{svc.service, &svc.session};
    fake::FakeReferrals service{svc.service, patients, directory, &svc.session, clock};
    patients.addPatient(11, Json{{"id", 5}, {"full_name", "Ali Hassan"}, {"phone", "+9647701112222"}});
    directory.add(11, Json{{"name", "Dr. Samir Younis"}, {"phone", "+9647801112233"}});
    auto held = realBloc(svc);
    ReferralBloc& bloc = *held;
    const auto& state = bloc.state();
    // Age and gender are left out here, as in the patient record above; the start has to manage
    // without them.
    bloc.add(ReferralStarted{5, std::nullopt, std::nullopt});
    waitUntil([&] { return state.contactsStatus == ReferralLoadStatus::success; });
    bloc.add(ReferralContactSelected{state.contacts[0]});
    // As the composer sends it: visits in the order chosen, files visit after visit.
    bloc.add(ReferralCreateRequested{5, ReferralUrgency::low, QStringLiteral("Letter"), {12, 10}, {121, 101, 102}});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::success; });
    const Json sent = patients.patient(11, 5)["referrals"][0];
    // Arrays compare element by element in order, so visits sorted on the way to {10, 12} would
    // fail here, as would files sorted to {101, 102, 121}.
    EXPECT_EQ(sent["shared_visits"], Json({12, 10}));
    EXPECT_EQ(sent["shared_attachments"], Json({121, 101, 102}));
    EXPECT_EQ(sent["urgency"], "low");
    const qint64 id = state.referrals[0].id;
    bloc.add(ReferralActionStatusReset{});

    // The test adds no reply itself: the note and the two files checked below come with the
    // service's move to this state and reach the bloc through the refresh.
    ASSERT_TRUE(service.moveTo(id, QStringLiteral("in_progress")));
    bloc.add(ReferralRefreshed{id});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::success; });
    const Referral& replied = state.referrals[0];
    ASSERT_EQ(replied.notes.size(), 1);
    ASSERT_EQ(replied.attachments.size(), 2);
    // The ids are copied out before the loop, so the requests made there do not depend on the list
    // entry staying in place.
    const struct {
        qint64 file;
        QString type;
    } files[] = {{replied.attachments[0].id, QStringLiteral("image/png")},
                 {replied.attachments[1].id, QStringLiteral("application/pdf")}};
    for (const auto& f : files) {
        // Takes the referral's id as well as the file's. The returned task is kept in a variable
        // and then moved into await, which runs it to its end and yields an empty optional if
        // there is no link.
        auto asking = bloc.resolveAttachmentUrl(id, f.file);
        const std::optional<QString> link = test::await(std::move(asking));
        ASSERT_TRUE(link);
        EXPECT_EQ(fetch(*link), std::make_pair(200, f.type));
        QString forged = *link;
        // Changes the file number and leaves the rest of the link, signature included, as it was:
        // file=7 would become file=107. A 403 shows that the signature covers the file number.
        // Were the pattern not found, the link would stay valid and the check would fail with 200.
        forged.replace(QStringLiteral("file=%1").arg(f.file), QStringLiteral("file=%1").arg(f.file + 100));
        EXPECT_EQ(fetch(forged).first, 403) << "another file under the same signature";
        // Moves by exactly one lifetime, so the link must already be refused at the limit itself.
        // The next file's link is requested after this step and so counts its lifetime from the
        // moved clock.
        clock.advance(service.replyLinkLifetime);
        EXPECT_EQ(fetch(*link).first, 403) << "the link has expired";
    }
}

} // namespace
