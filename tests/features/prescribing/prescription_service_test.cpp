/*
 * Runs prescription use cases, the bloc and the editor widget over HTTP against a fake service in
 * the same process, then checks both the returned values and the requests the service logged. A
 * test calls the repository directly or through a bloc, the client sends the request, the fake
 * changes its stored prescriptions, and the answer comes back as a value or a Failure. The fixture
 * holds the shared state: tokens, selected clinic, request log and two separate virtual clocks,
 * one per side. SetUp must finish first, because it starts the service, signs in and selects the
 * clinic that the request paths need.
 */
#include "core/time/random_source.h"
#include "features/prescribing/data/datasources/prescription_remote_data_source.h"
#include "features/prescribing/data/repositories/prescription_repository_impl.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "fake_prescriptions.h"
#include "features/prescribing/scripted_repositories.h"
#include "support/recording_analytics.h"
#include "core/error/idempotency_keys.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

const QString kDoctorPhone = QStringLiteral("+9647701234567");
const QString kAssistantPhone = QStringLiteral("+9647707654321");
// These three ids are also written out as text in the expected paths and scripted routes, such as
// /api/11/patients/1101/visits/11010/, so changing one here means changing those strings too.
constexpr qint64 kClinic = 11;
constexpr qint64 kPatient = 1101;
constexpr qint64 kVisit = 11010;

// The failure of a result; none for a value, so a wrong success reads as a
// mismatch instead of undefined behaviour.
template <typename T>
std::optional<Failure> failureOf(const Result<T>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

// A line that refers to the catalogue by id. The name set here does not go out: the request
// carries drug_id 31 alone, and the name in the answer comes from the lookup installed in SetUp.
PrescriptionLineItem catalogueLine()
{
    PrescriptionLineItem line;
    line.drugId = 31;
    line.drugName = QStringLiteral("Amoxil");
    line.form = DrugForm::capsule;
    line.frequency = DrugFrequency::thriceDaily;
    line.dose = QStringLiteral("1 capsule");
    line.duration = QStringLiteral("7 days");
    return line;
}

// A line typed by hand: with no drugId, the request carries drug_name_override instead of drug_id.
// Frequency is left at its default, which goes out as once_daily, and the id 4 does not appear in
// the request.
PrescriptionLineItem freeLine()
{
    PrescriptionLineItem line;
    line.id = 4;
    line.drugNameOverride = QStringLiteral("Zinc drops");
    line.form = DrugForm::syrup;
    line.dose = QStringLiteral("5 ml");
    line.notes = QStringLiteral("Shake well");
    return line;
}

// The repository over the real REST client against the local test service,
// signed in as a physician with clinic 11 selected.
class PrescriptionServiceTest : public ::testing::Test {
public:
    // The service has to listen before its baseUrl() is read for the client options. A fatal
    // failure here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // The client gets virtual time, so its 30 s limits pass when a test advances clientTime,
        // not while the test really waits.
        client = std::make_unique<ApiClient>(tokens, status, *preferences,
                                             HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime,
                                             clientTime);
        session.addUser(kDoctorPhone, Json{{"id", 5}, {"full_name", "Dr. Layla"}, {"is_physician", true}});
        session.addUser(kAssistantPhone, Json{{"id", 6}, {"full_name", "Sara"}, {"is_physician", false}});
        signIn(kDoctorPhone);
        selectClinic(kClinic);
        // Only id 31 has a name; another id yields none.
        prescriptions.setDrugNames([](qint64 id) { return id == 31 ? std::optional(QStringLiteral("Amoxil")) : std::nullopt; });
        repository = std::make_shared<PrescriptionRepositoryImpl>(
            std::make_shared<PrescriptionRemoteDataSourceImpl>(client->http()), preferences);
    }

    // Replaces the stored tokens, so later requests from the same client go out as the other user.
    // The sign-in acts on the fake directly and leaves no entry in the request log.
    void signIn(const QString& phone)
    {
        const auto pair = session.signIn(phone);
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
    }

    // The ASSERT leaves just this helper when it fails, so a calling test body would carry on.
    void selectClinic(qint64 id) { ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = id})); }

    // Makes a draft with one catalogue line and costs one logged POST. ASSERT needs a void
    // function, so a failure is recorded with EXPECT and an empty Prescription comes back. The
    // error is read only when the expectation fails.
    Prescription created()
    {
        auto result = test::await(repository->create({catalogueLine()}, kPatient, kVisit, QString()));
        EXPECT_TRUE(result) << result.error().code.toStdString();
        return result.value_or(Prescription{});
    }

    // Creates a draft and then signs it, so two POSTs end up in the log before the caller's own
    // request.
    Prescription signedOne()
    {
        const Prescription draft = created();
        auto result = test::await(repository->sign(kPatient, draft.id, kVisit, QString()));
        EXPECT_TRUE(result) << result.error().code.toStdString();
        return result.value_or(Prescription{});
    }

    // "POST /api/11/… {body}" per logged request.
    QStringList logged() const
    {
        // Bodies are compared as text, so the order of the JSON keys matters as well as their
        // values. A request without a body gives just the method and path.
        QStringList out;
        for (const auto& r : service.requests())
            out << r.method + u' ' + r.path + (r.json.is_null() ? QString() : u' ' + toQString(r.json.dump()));
        return out;
    }

    // Two clocks let a test run out the client's patience without ageing links at the service, or
    // the reverse. Declaration order matters below: the fakes take references to members above
    // them, and the repository, declared last, is destroyed before the client whose HTTP layer it
    // uses.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakePrescriptions prescriptions{service, &session, serviceTime};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> client;
    std::shared_ptr<PrescriptionRepository> repository;
};

TEST_F(PrescriptionServiceTest, EveryOperationGoesOutAsTheServiceExpectsIt)
{
    CreatePrescriptionUseCase create(repository);
    UpdatePrescriptionUseCase update(repository);
    SignPrescriptionUseCase sign(repository);
    SendPrescriptionUseCase send(repository);
    GetPatientPrescriptionsUseCase fetch(repository);
    RevokePrescriptionUseCase revoke(repository);

    const auto draft = test::await(create.call({catalogueLine(), freeLine()}, kPatient, kVisit, QString()));
    ASSERT_TRUE(draft) << draft.error().code.toStdString();
    EXPECT_EQ(draft->status(), PrescriptionStatus::Draft);
    EXPECT_EQ(draft->visitId, kVisit);
    ASSERT_EQ(draft->lineItems.size(), 2);
    EXPECT_EQ(draft->lineItems[0].drugName, QStringLiteral("Amoxil"));
    EXPECT_EQ(draft->lineItems[1].drugNameOverride, QStringLiteral("Zinc drops"));
    const qint64 id = draft->id;

    // The sent lines replace the stored ones rather than being added: two lines before, one after.
    const auto updated = test::await(update.call({freeLine()}, kPatient, id, kVisit));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->lineItems.size(), 1);

    const auto signedRx = test::await(sign.call(kPatient, id, kVisit, QString()));
    ASSERT_TRUE(signedRx);
    EXPECT_EQ(signedRx->status(), PrescriptionStatus::Signed);
    // Exact equality works because virtual time stands still unless a test advances it. The link's
    // life is counted from the same instant, 30 days on.
    EXPECT_EQ(signedRx->signedAt, serviceTime.now());
    EXPECT_EQ(signedRx->expiresAt, serviceTime.now().addDays(30));
    EXPECT_TRUE(signedRx->isShareable(serviceTime.now()));

    EXPECT_TRUE(test::await(send.call(kPatient, id, kVisit)));
    const auto all = test::await(fetch.call(kPatient));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1);
    // Comparing the whole value shows that sending left the signed prescription unchanged, and
    // that the list endpoint gives the same data as the sign answer.
    EXPECT_EQ(all->first(), *signedRx);

    const auto revoked = test::await(revoke.call(kPatient, id, kVisit));
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->status(), PrescriptionStatus::Revoked);

    const QString one = QStringLiteral("/api/11/patients/1101/visits/11010/prescriptions/%1/").arg(id);
    const QString amoxil = QStringLiteral(
        R"({"dose":"1 capsule","dosage_form":"capsule","frequency":"three_times_daily","duration":"7 days","notes":"","drug_id":31})");
    const QString zinc = QStringLiteral(
        R"({"dose":"5 ml","dosage_form":"syrup","frequency":"once_daily","duration":"","notes":"Shake well","drug_name_override":"Zinc drops"})");
    // The comparison covers order and count too, so an extra request would fail it. Create and
    // update carry the lines; sign, send, revoke and the list request have no body.
    EXPECT_EQ(logged(), (QStringList{
                            QStringLiteral("POST /api/11/patients/1101/visits/11010/prescriptions/ {\"line_items\":[") +
                                amoxil + u',' + zinc + QStringLiteral("]}"),
                            QStringLiteral("PATCH ") + one + QStringLiteral(" {\"line_items\":[") + zinc + QStringLiteral("]}"),
                            QStringLiteral("POST ") + one + QStringLiteral("sign/"),
                            QStringLiteral("POST ") + one + QStringLiteral("send/"),
                            QStringLiteral("GET /api/11/patients/1101/prescriptions/"),
                            QStringLiteral("POST ") + one + QStringLiteral("revoke/"),
                        }));
}

TEST_F(PrescriptionServiceTest, WithoutAClinicNothingIsSent)
{
    ASSERT_TRUE(preferences->clear());
    // The operations return different result types, so each is wrapped to yield just its failure.
    // Prescription id 1 does not exist, which is harmless here because the calls must stop before
    // the network.
    const std::function<std::optional<Failure>()> calls[] = {
        [&] { return failureOf(test::await(repository->fetchForPatient(kPatient))); },
        [&] { return failureOf(test::await(repository->create({catalogueLine()}, kPatient, kVisit, QString()))); },
        [&] { return failureOf(test::await(repository->update({catalogueLine()}, kPatient, 1, kVisit))); },
        [&] { return failureOf(test::await(repository->sign(kPatient, 1, kVisit, QString()))); },
        [&] { return failureOf(test::await(repository->revoke(kPatient, 1, kVisit))); },
        [&] { return failureOf(test::await(repository->send(kPatient, 1, kVisit))); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(call(), Failure::noClinicSelected());
    // This can expect an empty log because SetUp makes no HTTP request of its own.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(PrescriptionServiceTest, TheServiceCodeReachesTheCallerUnchanged)
{
    const struct {
        const char* what;
        // Each case receives the fixture by reference. This relies on the fixture's members being
        // public: a test is a derived class and could not reach protected members through a
        // reference to the base.
        std::function<std::optional<Failure>(PrescriptionServiceTest&)> run;
        Failure expected;
    } cases[] = {
        {"update of a signed one",
         [](PrescriptionServiceTest& t) {
             const auto rx = t.signedOne();
             return failureOf(test::await(t.repository->update({freeLine()}, kPatient, rx.id, kVisit)));
         },
         {FailureKind::Validation, QStringLiteral("PRESCRIPTION_ALREADY_SIGNED")}},
        {"second revoke",
         [](PrescriptionServiceTest& t) {
             const auto rx = t.signedOne();
             EXPECT_TRUE(test::await(t.repository->revoke(kPatient, rx.id, kVisit)));
             return failureOf(test::await(t.repository->revoke(kPatient, rx.id, kVisit)));
         },
         {FailureKind::Validation, QStringLiteral("PRESCRIPTION_ALREADY_REVOKED")}},
        {"send of a draft",
         [](PrescriptionServiceTest& t) {
             const auto rx = t.created();
             return failureOf(test::await(t.repository->send(kPatient, rx.id, kVisit)));
         },
         {FailureKind::Validation, QStringLiteral("PRESCRIPTION_NOT_SIGNED")}},
        {"second send within five minutes",
         [](PrescriptionServiceTest& t) {
             const auto rx = t.signedOne();
             EXPECT_TRUE(test::await(t.repository->send(kPatient, rx.id, kVisit)));
             // The limit is 300 s, so 299 s is the last whole second at which a second send is
             // still refused.
             t.serviceTime.advance(299s);
             return failureOf(test::await(t.repository->send(kPatient, rx.id, kVisit)));
         },
         {FailureKind::Server, QStringLiteral("PRESCRIPTION_SEND_RATE_LIMITED")}},
        {"send after the link ended",
         [](PrescriptionServiceTest& t) {
             const auto rx = t.signedOne();
             // 24 * 30 hours lands exactly on expiresAt, not past it, so the case also fixes the
             // boundary: at that very instant the link already counts as ended.
             t.serviceTime.advance(std::chrono::hours(24 * 30));
             return failureOf(test::await(t.repository->send(kPatient, rx.id, kVisit)));
         },
         {FailureKind::Validation, QStringLiteral("PRESCRIPTION_TOKEN_EXPIRED")}},
        {"create by a non-physician",
         [](PrescriptionServiceTest& t) {
             t.signIn(kAssistantPhone);
             return failureOf(test::await(t.repository->create({catalogueLine()}, kPatient, kVisit, QString())));
         },
         {FailureKind::Forbidden, QStringLiteral("PRESCRIPTION_DOCTOR_REQUIRED")}},
        {"another visit's prescription",
         [](PrescriptionServiceTest& t) {
             // The prescription exists, but under visit 11010, while the sign addresses visit
             // 11011. The service must match the visit in the path as well as the id.
             const auto rx = t.created();
             return failureOf(test::await(t.repository->sign(kPatient, rx.id, kVisit + 1, QString())));
         },
         {FailureKind::Server, QStringLiteral("PRESCRIPTION_NOT_FOUND")}},
        {"dropped connection",
         [](PrescriptionServiceTest& t) {
             // Script routes leave out the /api prefix that logged paths show. With times at 0 the
             // script outlasts its first match, so the automatic retry is dropped too; a script
             // used up by one request would let that retry succeed.
             t.service.script(QStringLiteral("GET"), QStringLiteral("/11/patients/1101/prescriptions/"),
                              FakeScript{.drop = true, .times = 0});
             // The network stack retries a dropped GET once by itself.
             auto failure = failureOf(test::await(t.repository->fetchForPatient(kPatient)));
             // The script does not run out by itself, so it has to be removed before another
             // request for this list.
             t.service.clearScripts();
             return failure;
         },
         Failure::network()},
    };
    // The cases share one fixture, so stored prescriptions and advanced service time carry over
    // from one to the next. Each case that needs a prescription makes its own for that reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Signs the doctor in again, as the non-physician case leaves the assistant's tokens
        // behind.
        signIn(kDoctorPhone);
        EXPECT_EQ(c.run(*this), c.expected);
    }
}

TEST_F(PrescriptionServiceTest, AnAnswerOfTheWrongShapeFailsAlthoughTheServiceActed)
{
    const Prescription draft = created();
    // Removes a field the client requires from the answers, while the service still carries out
    // the request.
    prescriptions.reshape = [](Json& p) { p.erase("created_at"); };
    EXPECT_EQ(failureOf(test::await(repository->sign(kPatient, draft.id, kVisit, QString()))), Failure::invalidResponse());
    // Looks at the service's own record: the sign took effect even though the caller was told it
    // failed. A caller therefore cannot read invalidResponse as proof that nothing happened.
    EXPECT_FALSE(prescriptions.prescription(draft.id)["signed_at"].is_null());
    EXPECT_EQ(failureOf(test::await(repository->revoke(kPatient, draft.id, kVisit))), Failure::invalidResponse());
    prescriptions.reshape = {};

    const QString list = QStringLiteral("/11/patients/1101/prescriptions/");
    const Json valid = prescriptions.prescription(draft.id);
    const struct {
        const char* what;
        Json body;
        // The expected list length; no value means the answer must be refused as invalidResponse.
        // One bad element refuses the entire list, so the valid prescription beside it is not
        // returned by itself.
        std::optional<qsizetype> count;
    } answers[] = {
        {"empty list", Json::array(), 0},
        {"one valid", Json::array({valid}), 1},
        {"a non-object element", Json::array({valid, "x"}), std::nullopt},
        {"paged object", Json{{"results", Json::array({valid})}}, std::nullopt},
        {"empty body", Json(), std::nullopt},
    };
    for (const auto& a : answers) {
        service.script(QStringLiteral("GET"), list, FakeScript{.status = 200, .body = a.body});
        const auto result = test::await(repository->fetchForPatient(kPatient));
        if (a.count) {
            ASSERT_TRUE(result) << a.what;
            EXPECT_EQ(result->size(), *a.count) << a.what;
        } else {
            EXPECT_EQ(failureOf(result), Failure::invalidResponse()) << a.what;
        }
    }
}

TEST_F(PrescriptionServiceTest, SendTakesAnySuccessWhateverItsBody)
{
    const Prescription rx = signedOne();
    const QString path = QStringLiteral("/11/patients/1101/visits/11010/prescriptions/%1/send/").arg(rx.id);
    // The last body would fail if it were parsed as a prescription, since created_at is a number
    // and the other fields are absent. Success therefore shows that the status code alone decides.
    for (const auto& [code, body] : {std::pair{204, Json()}, std::pair{202, Json("queued")},
                                     std::pair{200, Json{{"created_at", 5}}}}) {
        // The scripted answer stands in for the fake's normal handling, so repeated sends at the
        // same virtual instant do not meet the five-minute limit.
        service.script(QStringLiteral("POST"), path, FakeScript{.status = code, .body = body});
        EXPECT_TRUE(test::await(repository->send(kPatient, rx.id, kVisit))) << code;
    }
}

TEST_F(PrescriptionServiceTest, EachCallAddressesTheClinicSelectedAtThatMoment)
{
    ASSERT_TRUE(test::await(repository->fetchForPatient(kPatient)));
    // The repository was built while clinic 11 was selected. The second path shows 22, so the
    // clinic is read per call and not kept from construction.
    selectClinic(22);
    ASSERT_TRUE(test::await(repository->fetchForPatient(kPatient)));
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("GET /api/11/patients/1101/prescriptions/"),
                                     QStringLiteral("GET /api/22/patients/1101/prescriptions/")}));
}

// What a doctor's retries do at the service: a sign whose answer came too
// late is found signed, a create and a sign carry their keys, and an amend
// signed again after its signing failed signs the corrected lines.
TEST_F(PrescriptionServiceTest, RetriedSignsAndAmendsActOnceAndSignWhatTheEditorShows)
{
    PrescriptionBloc bloc(std::make_shared<CreatePrescriptionUseCase>(repository),
                          std::make_shared<UpdatePrescriptionUseCase>(repository),
                          std::make_shared<SignPrescriptionUseCase>(repository),
                          std::make_shared<RevokePrescriptionUseCase>(repository),
                          std::make_shared<SendPrescriptionUseCase>(repository),
                          std::make_shared<GetPatientPrescriptionsUseCase>(repository),
                          std::make_shared<CheckDrugInteractionsUseCase>(std::make_shared<test::ScriptedMedicine>()),
                          std::make_shared<test::RecordingAnalytics>(), clientTime, clientTime,
                          SecureRandom::instance());
    // qWaitFor tests its condition before waiting, so this works only if add() has already moved
    // the state to inProgress; otherwise the previous outcome would be taken for the new one. The
    // 5000 ms are real time, unlike the virtual clocks.
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return bloc.state().actionStatus != PrescriptionActionStatus::inProgress; }, 5000);
    };
    // The {id} part lets one route match whichever prescription is being signed, here first the
    // original and later its replacement.
    const QString signRoute = QStringLiteral("/11/patients/1101/visits/11010/prescriptions/{id}/sign/");
    // Selects by the end of the path. A tail of /visits/11010/prescriptions/ finds creates alone,
    // because paths for an existing prescription continue with its id.
    const auto posts = [&](const QString& tail) {
        QList<LoggedRequest> out;
        for (const auto& r : service.requests())
            if (r.method == QLatin1String("POST") && r.path.endsWith(tail))
                out << r;
        return out;
    };
    // Asks the service rather than the bloc, so it shows what was really stored. A failed fetch
    // gives an empty list, which the size checks then catch.
    const auto stored = [&] { return test::await(repository->fetchForPatient(kPatient)).value_or(QList<Prescription>{}); };

    // The sign reaches the service, its answer does not reach the client.
    service.script(QStringLiteral("POST"), signRoute, {.delay = 10min});
    bloc.add(PrescriptionSigned{kPatient, kVisit, {catalogueLine()}, 42, QStringLiteral("female")});
    // Signing an unsaved prescription first creates it and then signs it. Time may advance only
    // once the sign has arrived, or the create could be the request that times out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts(QStringLiteral("/sign/")).size() == 1; }, 5000));
    // One second past the 30 s limit, so the client gives up on a sign that the service has
    // already carried out.
    clientTime.advance(31s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bloc.state().actionStatus, PrescriptionActionStatus::error);
    // The same event again, as from a second press of the button. It must discover the existing
    // signature: one prescription stays stored, and no further sign is posted, as the count of
    // three below confirms.
    bloc.add(PrescriptionSigned{kPatient, kVisit, {catalogueLine()}, 42, QStringLiteral("female")});
    ASSERT_TRUE(settled());
    EXPECT_EQ(bloc.state().actionStatus, PrescriptionActionStatus::success);
    EXPECT_EQ(bloc.state().lastOp, PrescriptionOp::sign);
    EXPECT_EQ(bloc.state().status(), PrescriptionStatus::Signed) << "shown signed, as it is";
    EXPECT_EQ(stored().size(), 1);

    // An amend whose signing fails; the doctor corrects the dose and signs again.
    bloc.add(PrescriptionAmendStarted{});
    // Fails one sign with a server error. By then the amend has already created its replacement
    // draft, so the retry starts from a half-finished amend.
    service.script(QStringLiteral("POST"), signRoute, {.status = 500, .body = Json{{"code", "SERVER_ERROR"}}});
    bloc.add(PrescriptionAmended{kPatient, kVisit, {catalogueLine()}, 42, QStringLiteral("female")});
    ASSERT_TRUE(settled());
    ASSERT_EQ(bloc.state().actionStatus, PrescriptionActionStatus::error);
    PrescriptionLineItem corrected = catalogueLine();
    corrected.dose = QStringLiteral("2 capsules");
    // The retry must bring the corrected dose into the existing draft before signing. Signing the
    // draft as it stood would put "1 capsule" under the signature, and creating another would
    // leave three prescriptions instead of two.
    bloc.add(PrescriptionAmended{kPatient, kVisit, {corrected}, 42, QStringLiteral("female")});
    ASSERT_TRUE(settled());
    ASSERT_EQ(bloc.state().actionStatus, PrescriptionActionStatus::success);
    const QList<Prescription> all = stored();
    ASSERT_EQ(all.size(), 2);
    // Searches by status, so the check does not depend on list order. If the old prescription were
    // still signed and came first, its dose of "1 capsule" would fail the check below.
    const auto live = std::find_if(all.begin(), all.end(),
                                   [](const Prescription& p) { return p.status() == PrescriptionStatus::Signed; });
    ASSERT_NE(live, all.end());
    ASSERT_EQ(live->lineItems.size(), 1);
    EXPECT_EQ(live->lineItems.first().dose, QStringLiteral("2 capsules")) << "signed as the editor shows";
    EXPECT_EQ(bloc.state().prescription->lineItems.first().dose, QStringLiteral("2 capsules"));

    // Every create and sign went with a key; the sign retried after a
    // server error kept its own.
    const QList<LoggedRequest> creates = posts(QStringLiteral("/visits/11010/prescriptions/"));
    // Three signs are expected: the one whose answer was late, the one answered with 500, and its
    // retry. The two creates are the original and the amend's replacement.
    const QList<LoggedRequest> signs = posts(QStringLiteral("/sign/"));
    ASSERT_EQ(creates.size(), 2);
    ASSERT_EQ(signs.size(), 3);
    for (const auto& r : creates + signs)
        EXPECT_FALSE(r.headers.value(idempotencyKeyHeader()).value_or(QString()).isEmpty()) << r.path.toStdString();
    // Entries 1 and 2 are the failed sign and its retry. Sharing a key lets a service recognise
    // the second as the same action, even though the lines were corrected in between.
    EXPECT_EQ(signs[1].headers.value(idempotencyKeyHeader()), signs[2].headers.value(idempotencyKeyHeader()));
}

// Gives the editor a fixed visit state without loading one; nothing here changes the state after
// construction.
class ServiceStubVisit final : public Cubit<ActiveVisitState> {
public:
    explicit ServiceStubVisit(ActiveVisitState s) : Cubit(std::move(s)) {}
};

// The editor over the real holder and REST client: a doctor writes two
// lines, saves, signs, reopens the prescription, changes a dose and re-signs.
TEST_F(PrescriptionServiceTest, TheEditorSavesSignsAndAmendsThroughTheService)
{
    // A static setting shared by the whole process, so it is turned back on at the end for the
    // tests that follow.
    Motion::setEnabled(false);
    PrescriptionBloc bloc(std::make_shared<CreatePrescriptionUseCase>(repository),
                          std::make_shared<UpdatePrescriptionUseCase>(repository),
                          std::make_shared<SignPrescriptionUseCase>(repository),
                          std::make_shared<RevokePrescriptionUseCase>(repository),
                          std::make_shared<SendPrescriptionUseCase>(repository), std::make_shared<GetPatientPrescriptionsUseCase>(repository),
                          std::make_shared<CheckDrugInteractionsUseCase>(std::make_shared<test::ScriptedMedicine>()),
                          std::make_shared<test::RecordingAnalytics>(), clientTime, clientTime, SecureRandom::instance());
    // The editor takes patient and visit from this page state, so the ids must match the ones in
    // the expected paths. The capabilities grant both writing and signing, which the steps below
    // need.
    ActiveVisitLoaded page;
    page.patient.id = kPatient;
    page.patient.fullName = QStringLiteral("Sara Ali");
    page.currentVisitId = kVisit;
    page.selectedVisitId = kVisit;
    page.capabilities = ClinicCapabilities({QStringLiteral("prescription.write"), QStringLiteral("prescription.sign")}, true);
    PrescriptionTabServices services;
    // A shared_ptr built on an empty owner points at the local bloc without ever deleting it. The
    // bloc is declared before the window and so outlives the editor that uses it. The clock and
    // timer pointers below work the same way.
    services.prescriptions = std::shared_ptr<PrescriptionBloc>(std::shared_ptr<void>(), &bloc);
    services.visit = std::make_shared<ServiceStubVisit>(ActiveVisitState(page));
    auto catalogue = std::make_shared<test::ScriptedMedicine>();
    auto* time = &clientTime;
    services.search = {[catalogue, time] {
                           return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(catalogue),
                                                                        *time);
                       },
                       std::shared_ptr<TimerSource>(std::shared_ptr<void>(), time)};
    services.clock = std::shared_ptr<Clock>(std::shared_ptr<void>(), time);
    services.timers = std::shared_ptr<TimerSource>(std::shared_ptr<void>(), time);
    // Owns the editor as its child, so destroying the window at the end of the test also destroys
    // the editor.
    QWidget window;
    window.resize(1100, 800);
    auto* editor = new EditablePrescription({}, services, &window);
    (new QVBoxLayout(&window))->addWidget(editor);
    window.show();

    const auto done = [&] {
        return QTest::qWaitFor([&] { return bloc.state().actionStatus != PrescriptionActionStatus::inProgress; }, 5000);
    };
    editor->addLine();
    editor->addLine();
    // Choosing a medicine sets the drug id, so this line goes out with drug_id 31. The second card
    // only has a typed name and goes out with drug_name_override.
    editor->column()->cards()[0]->chooseMedicine(Medicine{.id = 31, .name = QStringLiteral("Amoxil")});
    QTest::keyClicks(editor->column()->cards()[0]->doseInput()->input(), QStringLiteral("1 capsule"));
    QTest::keyClicks(editor->column()->cards()[1]->nameField()->input(), QStringLiteral("Zinc drops"));
    editor->save();
    ASSERT_TRUE(done());
    ASSERT_EQ(bloc.state().actionStatus, PrescriptionActionStatus::success);
    // Kept because the amend replaces the prescription in the bloc's state, and the expected paths
    // need both ids.
    const qint64 first = bloc.state().prescription->id;
    // Signing a saved draft first sends its lines again with PATCH, so the signature covers what
    // the editor shows even if it changed after the save.
    editor->sign();
    ASSERT_TRUE(done());
    ASSERT_EQ(bloc.state().status(), PrescriptionStatus::Signed);
    EXPECT_TRUE(editor->column()->isLocked());

    editor->startAmend();
    ResponsiveModal* question = ResponsiveModal::current(&window);
    ASSERT_TRUE(question);
    // Accepts the confirmation question; amending begins only after this answer, and the state
    // change is waited for rather than assumed.
    question->finish(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc.state().amending; }, 1000));
    // The key is added to the text already in the field, so "1 capsule" becomes "1 capsules".
    QTest::keyClicks(editor->column()->cards()[0]->doseInput()->input(), QStringLiteral("s"));
    editor->submitAmend();
    ASSERT_TRUE(done());
    ASSERT_EQ(bloc.state().actionStatus, PrescriptionActionStatus::success);
    const qint64 second = bloc.state().prescription->id;
    EXPECT_NE(second, first);
    EXPECT_EQ(bloc.state().prescription->lineItems[0].dose, QStringLiteral("1 capsules"));
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Prescription updated"));

    const QString base = QStringLiteral("/api/11/patients/1101/visits/11010/prescriptions/");
    // No form or frequency was picked in the editor, so the defaults tablet and once_daily are
    // expected, unlike the capsule line used by the other tests.
    const QString amoxil = QStringLiteral(
        R"({"dose":"1 capsule","dosage_form":"tablet","frequency":"once_daily","duration":"","notes":"","drug_id":31})");
    const QString zinc = QStringLiteral(
        R"({"dose":"","dosage_form":"tablet","frequency":"once_daily","duration":"","notes":"","drug_name_override":"Zinc drops"})");
    const QString amended = QString(amoxil).replace(QStringLiteral("1 capsule"), QStringLiteral("1 capsules"));
    // Traces the whole session: save creates, sign patches and signs, and the amend revokes the
    // first prescription before creating and signing the second. The zinc line goes along
    // unchanged, since the replacement has to carry every line.
    EXPECT_EQ(logged(),
              (QStringList{QStringLiteral("POST ") + base + QStringLiteral(R"( {"line_items":[)") + amoxil + u',' + zinc + u"]}",
                           QStringLiteral("PATCH ") + base + QString::number(first) + QStringLiteral(R"(/ {"line_items":[)") +
                               amoxil + u',' + zinc + u"]}",
                           QStringLiteral("POST ") + base + QString::number(first) + u"/sign/",
                           QStringLiteral("POST ") + base + QString::number(first) + u"/revoke/",
                           QStringLiteral("POST ") + base + QStringLiteral(R"( {"line_items":[)") + amended + u',' + zinc + u"]}",
                           QStringLiteral("POST ") + base + QString::number(second) + u"/sign/"}));
    // The snackbar is reached through a static accessor, so it is removed here to keep it from
    // showing up as the current one in a later test.
    delete AppSnackbar::current();
    Motion::setEnabled(true);
}

} // namespace
