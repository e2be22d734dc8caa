// The referral data layer and the delivery choice: the stored forms as a
// table and over a real preference file, then every operation against the
// local test service, with the bodies read back from its request log.
#include "features/referrals/data/datasources/referral_remote_data_source.h"
#include "features/referrals/data/repositories/referral_repository_impl.h"
#include "features/referrals/domain/entities/referral_delivery.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"

#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_contacts.h"
#include "fake_patients.h"
#include "fake_referrals.h"
#include "support/signed_in_service.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using fake::FakeScript;
using fake::LoggedRequest;

namespace {

// Folds a result into one string, so a single EXPECT_EQ covers both success and the exact failure
// code, and a mismatch prints that code. The value of a success is dropped, so tests that need it
// keep the result itself.
template <typename T>
std::string outcome(const Result<T>& r)
{
    return r ? "ok" : r.error().code.toStdString();
}

TEST(ReferralDeliveryTest, StoredTextsReadExactly)
{
    // Matching is case-sensitive: "qr" and "link" read as printedQr, while "QR" and "PrintedQr"
    // fall through to whatsapp. A null string and an absent value end at whatsapp too, so it is
    // the default for unknown text.
    const std::pair<std::optional<QString>, ReferralDelivery> cases[] = {
        {QStringLiteral("printedQr"), ReferralDelivery::printedQr},
        {QStringLiteral("qr"), ReferralDelivery::printedQr},
        {QStringLiteral("link"), ReferralDelivery::printedQr},
        {QStringLiteral("PrintedQr"), ReferralDelivery::whatsapp},
        {QStringLiteral("QR"), ReferralDelivery::whatsapp},
        {QStringLiteral("whatsapp"), ReferralDelivery::whatsapp},
        {QString(), ReferralDelivery::whatsapp},
        {std::nullopt, ReferralDelivery::whatsapp},
    };
    for (const auto& [stored, expected] : cases) {
        // value_or gives the absent row a text of its own; reading the optional directly would be
        // undefined there.
        SCOPED_TRACE(stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(ReferralDeliveryStorage::fromStorage(stored), expected);
    }
    // Reading accepts three texts for printedQr, but writing produces just this one, so a choice
    // that is saved again moves to the current spelling.
    EXPECT_EQ(ReferralDeliveryStorage::toStorage(ReferralDelivery::printedQr), u"printedQr");
    EXPECT_EQ(ReferralDeliveryStorage::toStorage(ReferralDelivery::whatsapp), u"whatsapp");
}

TEST(ReferralDeliveryTest, TheOlderKeyIsReadUntilTheUserChoosesAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    {
        // The inner block ends this store before the same path is opened again below, so the later
        // reads go through a new store and not through the one that wrote.
        SettingsPreferenceStore store(file);
        // Only the older key is set at this point, so the printedQr read two lines down can come
        // from nowhere but the fallback to it.
        ASSERT_TRUE(store.setString(QStringLiteral("referralAccessMode"), QStringLiteral("qr")));
        ClinicPreferencesService preferences(store);
        EXPECT_EQ(ReferralDeliveryStorage::fromStorage(preferences.getReferralDelivery()), ReferralDelivery::printedQr);
        ASSERT_TRUE(preferences.saveReferralDelivery(ReferralDeliveryStorage::toStorage(ReferralDelivery::whatsapp)));
    }
    SettingsPreferenceStore reopened(file);
    EXPECT_EQ(reopened.getString(QStringLiteral("referralDelivery")), QStringLiteral("whatsapp"));
    // Saving writes the new key and leaves the older one alone. With "qr" still stored, the final
    // whatsapp shows that the new key wins whenever it is present.
    EXPECT_EQ(reopened.getString(QStringLiteral("referralAccessMode")), QStringLiteral("qr"));
    ClinicPreferencesService preferences(reopened);
    EXPECT_EQ(ReferralDeliveryStorage::fromStorage(preferences.getReferralDelivery()), ReferralDelivery::whatsapp);
}

// Patient 5 with visits 70 and 71, the ids that the tests below put into calls, bodies and paths.
// Each call builds a new value, so the same patient can be added to a second clinic.
Json fixturePatient()
{
    const auto visit = [](qint64 id) {
        return Json{{"id", id}, {"patient", 5}, {"clinic", 11}, {"created_by", 101}, {"title", nullptr},
                    {"title_overridden_at", nullptr}, {"created_at", "2025-03-01T08:30:00Z"}, {"closed_at", nullptr},
                    {"notes", Json::array()}, {"attachments", Json::array()}};
    };
    return Json{{"id", 5}, {"full_name", "Ali Hassan"}, {"phone", "+9647701112222"}, {"gender", "male"},
                {"age", 41}, {"visits", Json::array({visit(70), visit(71)})}};
}

class ReferralDataTest : public ::testing::Test {
protected:
    // The order of these members matters: the fakes take the service and its session, and the
    // referrals take the patients and contacts, so each must be declared after what it is built
    // from.
    test::SignedInService svc;
    fake::FakePatients patients{svc.service, &svc.session};
    fake::FakeContacts contacts{svc.service, &svc.session};
    fake::FakeReferrals referrals{svc.service, patients, contacts, &svc.session};
    // The repository under test is the real one, with the real remote source on the signed-in HTTP
    // client. It shares svc.preferences, so a test can change or clear the clinic after the
    // repository has been built.
    std::shared_ptr<ReferralRepositoryImpl> repository = std::make_shared<ReferralRepositoryImpl>(
        std::make_shared<ReferralRemoteDataSourceImpl>(svc.api->http()), svc.preferences);
    // Given out by the contacts fake in SetUp, which is why expected bodies carry %1 in place of a
    // fixed contact id.
    qint64 doctor = 0;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a service that does not
        // listen shows up here and not as a row of failed requests.
        ASSERT_TRUE(svc.listening);
        patients.addPatient(11, fixturePatient());
        doctor = contacts.add(11, Json{{"name", "Dr. Samir Younis"}, {"phone", "+9647801112233"}});
    }

    // Writes the parsed body out again without spaces, so a comparison covers keys, their order
    // and values but not the whitespace sent. At least one request must have been logged before
    // the call.
    std::string lastBody() const { return svc.service.requests().last().json.dump(); }
};

TEST_F(ReferralDataTest, CreateSendsItsKeysInOrderAndLeavesOutABlankLetter)
{
    struct Case {
        QString letter;
        QList<qint64> files;
        QList<qint64> visits;
        ReferralUrgency urgency;
        const char* body;
    };
    // A letter of blanks leaves out the key "letter" altogether, while the two empty lists are
    // still sent as []. In the second row the outer blanks go but the inner line break stays, and
    // 901,900 and 71,70 keep the caller's order instead of being sorted.
    const Case cases[] = {
        {QStringLiteral(" \n\t \n"), {}, {}, ReferralUrgency::normal,
         R"({"contact_id":%1,"contact_source":"clinic","patient_id":5,"urgency":"normal","shared_visits":[],"shared_attachments":[]})"},
        {QStringLiteral("\n  Dear colleague,\nplease assess.  \n"), {901, 900}, {71, 70}, ReferralUrgency::urgent,
         R"({"contact_id":%1,"contact_source":"clinic","patient_id":5,"urgency":"urgent","letter":"Dear colleague,\nplease assess.","shared_visits":[71,70],"shared_attachments":[901,900]})"},
        {QStringLiteral("x"), {}, {70}, ReferralUrgency::low,
         R"({"contact_id":%1,"contact_source":"clinic","patient_id":5,"urgency":"low","letter":"x","shared_visits":[70],"shared_attachments":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The call takes the files before the visits, although the body lists shared_visits first.
        // Both are lists of ids, so a swap would compile; only the body comparison would show it.
        auto created = test::await(CreateReferralUseCase(repository).call(doctor, ContactSource::clinic, c.letter, 5,
                                                                          c.files, c.visits, c.urgency, {}));
        ASSERT_TRUE(created) << outcome(created);
        EXPECT_EQ(QString::fromStdString(lastBody()), QString::fromLatin1(c.body).arg(doctor));
        EXPECT_EQ(created->contactName, u"Dr. Samir Younis");
        EXPECT_EQ(created->urgency, c.urgency);
        // Token and expiry are optional in the entity, so their presence in the answer to a
        // creation is checked separately.
        EXPECT_TRUE(created->token.has_value());
        EXPECT_TRUE(created->expiresAt.has_value());
    }
    // The newest comes first in the patient file.
    const Json file = patients.patient(11, 5);
    // Each row above created one referral for the same patient, hence three. The last row was the
    // low one, so it must stand at index 0.
    ASSERT_EQ(file["referrals"].size(), 3u);
    EXPECT_EQ(file["referrals"][0]["urgency"], "low");
}

TEST_F(ReferralDataTest, TheLetterDraftSendsTheTrimmedReasonInLatinDigits)
{
    // The reason mixes two digit sets: ١٤٠/٩٠ is Arabic-Indic and ۳ is Persian. Both turn into
    // Latin digits, giving 140/90 and 3, while the slash and the inner spaces stay and the outer
    // blanks are cut.
    auto letter = test::await(GenerateReferralLetterDraftUseCase(repository).call(
        5, QStringLiteral("  BP ١٤٠/٩٠ since ۳ weeks \n"), 71));
    ASSERT_TRUE(letter) << outcome(letter);
    // The call names only patient 5 and visit 71; clinic 11 in the path comes from the stored
    // selection.
    EXPECT_EQ(svc.service.requests().last().path, u"/api/11/patients/5/visits/71/referral-letter-draft/");
    EXPECT_EQ(lastBody(), R"({"referral_reason":"BP 140/90 since 3 weeks"})");
    EXPECT_TRUE(letter->contains(u"BP 140/90 since 3 weeks"));

    referrals.failLetters = true;
    EXPECT_EQ(outcome(test::await(repository->generateLetterDraft(5, QStringLiteral("x"), 71))),
              "LETTER_GENERATION_FAILED");
    // failLetters is still on here, yet the unknown visit 99 gives its own code, so the fake looks
    // the visit up before it fails the letter.
    EXPECT_EQ(outcome(test::await(repository->generateLetterDraft(5, QStringLiteral("x"), 99))), "VISIT_NOT_FOUND");
}

TEST_F(ReferralDataTest, ReadRevokeAndReplyLinkAnswerTheServiceState)
{
    auto created = test::await(repository->createReferral(doctor, ContactSource::clinic, QString(), 5, {}, {},
                                                          ReferralUrgency::normal, {}));
    ASSERT_TRUE(created) << outcome(created);
    // Moves the state on the service's side, behind the repository's back, so the read that
    // follows can see inProgress only by fetching it.
    ASSERT_TRUE(referrals.moveTo(created->id, QStringLiteral("in_progress")));

    auto read = test::await(GetReferralUseCase(repository).call(created->id));
    ASSERT_TRUE(read) << outcome(read);
    EXPECT_EQ(read->state, ReferralState::inProgress);
    // Asserted, not just expected, because attachments[0] is used below and would be out of range
    // on an empty list.
    ASSERT_EQ(read->attachments.size(), 2) << "a picture and a PDF";
    ASSERT_EQ(read->notes.size(), 1);

    auto link = test::await(GetReferralAttachmentUrlUseCase(repository).call(read->attachments[0].id, created->id));
    ASSERT_TRUE(link) << outcome(link);
    // The call takes the attachment id first and the referral id second, while the path has them
    // the other way round. Both are plain ids, so this comparison is what catches a swap.
    EXPECT_EQ(svc.service.requests().last().path,
              QStringLiteral("/api/11/referrals/%1/attachments/%2/url/").arg(created->id).arg(read->attachments[0].id));
    EXPECT_EQ(outcome(test::await(repository->getAttachmentDownloadUrl(424242, created->id))),
              "REFERRAL_ATTACHMENT_NOT_FOUND");

    // The revoke's answer is never read: any body, or none.
    svc.service.script(QStringLiteral("POST"), QStringLiteral("/11/referrals/{id}/revoke/"),
                       FakeScript{.status = 204, .body = Json()});
    // The scripted 204 answers this call once and leaves the referral unrevoked. The second revoke
    // therefore reaches the fake and succeeds, the read then shows revoked, and only the last
    // revoke is refused.
    EXPECT_EQ(outcome(test::await(RevokeReferralUseCase(repository).call(created->id))), "ok");
    EXPECT_EQ(outcome(test::await(repository->revokeReferral(created->id))), "ok");
    EXPECT_EQ(test::await(repository->getReferral(created->id))->state, ReferralState::revoked);
    EXPECT_EQ(outcome(test::await(repository->revokeReferral(created->id))), "REFERRAL_ALREADY_REVOKED");
}

TEST_F(ReferralDataTest, AnotherClinicsRecordsAreNotFound)
{
    auto created = test::await(repository->createReferral(doctor, ContactSource::clinic, QString(), 5, {}, {},
                                                          ReferralUrgency::normal, {}));
    ASSERT_TRUE(created);
    // Patient 5 now exists in clinic 21 as well, so the creation at the end fails on the doctor,
    // who was added to clinic 11 alone.
    patients.addPatient(21, fixturePatient());
    ClinicSelection other;
    other.id = 21;
    (void)svc.preferences->saveClinic(other);
    // The repository was not rebuilt: it takes the clinic from the preferences at the time of the
    // call, so the same referral id is now looked up under clinic 21.
    EXPECT_EQ(outcome(test::await(repository->getReferral(created->id))), "REFERRAL_NOT_FOUND");
    EXPECT_EQ(outcome(test::await(repository->revokeReferral(created->id))), "REFERRAL_NOT_FOUND");
    EXPECT_EQ(outcome(test::await(repository->createReferral(doctor, ContactSource::clinic, QString(), 5, {}, {},
                                                             ReferralUrgency::normal, {}))),
              "CONTACT_NOT_FOUND");
}

TEST_F(ReferralDataTest, MalformedAnswersAreInvalidResponses)
{
    auto created = test::await(repository->createReferral(doctor, ContactSource::clinic, QString(), 5, {}, {},
                                                          ReferralUrgency::normal, {}));
    ASSERT_TRUE(created);
    const QString one = QStringLiteral("/11/referrals/{id}/");
    // Starts from the service's own valid body and makes one change, so the outcome of a row can
    // be put down to that field. It runs while the table is being built, which is why the referral
    // must be created first.
    const auto reshaped = [&](const std::function<void(Json&)>& change) {
        Json body = referrals.referral(created->id);
        change(body);
        return FakeScript{.status = 200, .body = body};
    };
    struct Case {
        const char* name;
        FakeScript script;
        const char* outcome;
    };
    // The two dates are held to different rules: an unreadable created_at rejects the whole
    // referral, while an unreadable expires_at is let through and the read still succeeds.
    const Case cases[] = {
        {"no created_at", reshaped([](Json& j) { j.erase("created_at"); }), "invalid_response"},
        {"an unreadable created_at", reshaped([](Json& j) { j["created_at"] = "yesterday"; }), "invalid_response"},
        {"an unreadable expires_at", reshaped([](Json& j) { j["expires_at"] = "soon"; }), "ok"},
        {"notes not a list", reshaped([](Json& j) { j["notes"] = "none"; }), "invalid_response"},
        {"attachments not a list", reshaped([](Json& j) { j["attachments"] = Json::object(); }), "invalid_response"},
        {"an id as text", reshaped([](Json& j) { j["id"] = "7"; }), "invalid_response"},
        {"not an object", FakeScript{.status = 200, .body = Json::array()}, "invalid_response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted anew for each row, because a script that has been used up would let the fake
        // answer with its good body.
        svc.service.script(QStringLiteral("GET"), one, c.script);
        EXPECT_EQ(outcome(test::await(repository->getReferral(created->id))), c.outcome);
    }

    const QString draft = QStringLiteral("/11/patients/5/visits/71/referral-letter-draft/");
    // A letter that is missing, null or a number is refused rather than passed on as an empty
    // draft, even though the status is 200.
    for (const Json& body : {Json::object(), Json{{"letter", nullptr}}, Json{{"letter", 3}}}) {
        svc.service.script(QStringLiteral("POST"), draft, FakeScript{.status = 200, .body = body});
        EXPECT_EQ(outcome(test::await(repository->generateLetterDraft(5, QStringLiteral("x"), 71))), "invalid_response");
    }
    svc.service.script(QStringLiteral("GET"), QStringLiteral("/11/referrals/{id}/attachments/{f}/url/"),
                       FakeScript{.status = 200, .body = Json{{"link", "https://x"}}});
    // The script answers before the fake looks for attachment 1, so the code comes from reading a
    // body without the expected key, not from a missing attachment.
    EXPECT_EQ(outcome(test::await(repository->getAttachmentDownloadUrl(1, created->id))), "invalid_response");
}

TEST_F(ReferralDataTest, WithoutAClinicNothingIsSent)
{
    (void)svc.preferences->clear();
    // Signing in and setting up may have left requests in the log. Clearing it here makes the
    // empty check at the end count only the five calls below.
    svc.service.clearLog();
    EXPECT_EQ(outcome(test::await(repository->createReferral(doctor, ContactSource::clinic, QString(), 5, {}, {},
                                                             ReferralUrgency::normal, {}))),
              "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->getReferral(1))), "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->revokeReferral(1))), "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->generateLetterDraft(5, QStringLiteral("x"), 71))), "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->getAttachmentDownloadUrl(1, 1))), "NO_CLINIC_SELECTED");
    // An empty log shows that the code was made on the client, before the ids were looked at by a
    // service.
    EXPECT_TRUE(svc.service.requests().isEmpty());
}

} // namespace
