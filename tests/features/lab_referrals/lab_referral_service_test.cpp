/*
 * Drives the lab referral code over real HTTP against a service running inside the test process,
 * from single repository calls up to the bloc, the composer and the result file rows. The fixture
 * starts the service, signs a doctor in, selects a clinic and builds the repository that the tests
 * share. A test then makes calls or plays user actions, lets the event loop run until a condition
 * holds, and compares the logged requests, the state and the widgets with what it expects. Service
 * and client have separate virtual clocks, so a timeout or an expired link can be produced on one
 * side without real waiting.
 */
#include "features/lab_referrals/data/datasources/lab_referral_remote_data_source.h"
#include "features/lab_referrals/data/repositories/lab_referral_repository_impl.h"
#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"

#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_dialogs.h"
#include "features/lab_referrals/presentation/widgets/lab_composer.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/auth/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/platform/url_launcher.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "features/lab_referrals/hand_repository.h"
#include "core/auth/auth_local_data_source.h"
#include "core/logging/app_log.h"
#include "core/logging/logger.h"
#include "core/network/http_client.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_labs.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/recording_analytics.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString kDoctorPhone = u"+9647701234567"_s;
// The expected request texts below spell these ids out as digits, for example /api/11/ and
// "patient_id":1101, so a changed constant needs those texts changed too.
constexpr qint64 kClinic = 11;
constexpr qint64 kPatient = 1101;
constexpr qint64 kVisit = 11010;

// Gives nullopt for success, so a test can compare success and failure alike with one equality
// check.
template <typename T>
std::optional<Failure> failureOf(const Result<T>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

// The repository over the real REST client against the local test service,
// signed in with clinic 11 selected.
class LabReferralServiceTest : public ::testing::Test {
public:
    // The order matters: the service must listen before the client takes its base URL, and the
    // user must exist before signing in.
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // The three 30 s limits run on clientTime, so a test reaches them by advancing that clock.
        client = std::make_unique<ApiClient>(tokens, status, *preferences,
                                             HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime,
                                             clientTime);
        session.addUser(kDoctorPhone, Json{{"id", 5}, {"full_name", "Dr. Layla"}, {"is_physician", true}});
        const auto pair = session.signIn(kDoctorPhone);
        // The token pair is put straight into the token store and the status set by hand, so no
        // sign-in screen or request is involved.
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        // The repository shares this preferences object. A test that clears or replaces the clinic
        // later therefore changes what the repository's next call does.
        ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = kClinic}));
        repository = std::make_shared<LabReferralRepositoryImpl>(
            std::make_shared<LabReferralRemoteDataSourceImpl>(client->http()), preferences);
        // Just cbc is on Central Lab's menu. The other two exist in the catalogue alone, which
        // leaves them free to be attached by a test. Ferritin has no code.
        cbc = labs.addCatalogueTest(u"Complete blood count"_s, u"CBC"_s);
        ferritin = labs.addCatalogueTest(u"Ferritin"_s);
        vitaminD = labs.addCatalogueTest(u"Vitamin D"_s, u"VITD"_s);
        central = labs.addLab(kClinic, u"Central Lab"_s, u"+9647700000001"_s, {cbc});
    }
    // Verbose logging is a static switch that one test turns on. Resetting it here works even when
    // that test stops early at a fatal check.
    void TearDown() override { test::await(AppLog::setVerbose(false)); }

    // "POST /api/11/… body-bytes" per logged request.
    QStringList logged() const
    {
        // Keeps the raw body instead of parsed JSON, so key order and spacing are part of the
        // comparison. The expected lists begin with a test's own calls, so SetUp must leave the
        // log empty.
        QStringList out;
        for (const auto& r : service.requests())
            out << r.method + u' ' + r.path + (r.query.isEmpty() ? QString() : u'?' + r.query) +
                       (r.raw.isEmpty() ? QString() : u' ' + QString::fromUtf8(r.raw));
        return out;
    }

    // Members are built in the order written and destroyed in reverse. The clocks come first
    // because the service and the labs take one, and the repository comes last so that it goes
    // before the client it sends through. Moving a member can leave another holding something not
    // yet built or already gone.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakeLabs labs{service, &session, serviceTime};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> client;
    std::shared_ptr<LabReferralRepository> repository;
    // Handed out by the fake labs in SetUp, so expected texts insert them with arg() instead of
    // fixed digits.
    qint64 cbc = 0, ferritin = 0, vitaminD = 0, central = 0;
};

TEST_F(LabReferralServiceTest, BodiesGoOutAsTheServiceExpectsThem)
{
    // One line from the catalogue with notes to trim, and one free-text line whose notes are blank
    // and must not be sent.
    const QList<LabReferralLineItem> draft = {
        LabReferralLineItem{cbc, u"Complete blood count"_s, std::nullopt, u"  fasting  "_s},
        LabReferralLineItem{std::nullopt, u"Zinc"_s, std::nullopt, u"   "_s},
    };
    // Blank notes and no visit: both keys must be missing from the first body below. The second
    // call gives both.
    ASSERT_TRUE(test::await(repository->createReferral(central, draft, u"   "_s, kPatient, LabReferralUrgency::normal,
                                                       std::nullopt, {})));
    ASSERT_TRUE(test::await(repository->createReferral(central, draft, u"\n Call me \t"_s, kPatient,
                                                       LabReferralUrgency::urgent, kVisit, {})));
    // Arabic-Indic digits for 0770 123 4567. They are turned into Latin digits, the blanks go, and
    // the leading 0 becomes +964, giving +9647701234567. The number further down already starts
    // with +964 and just loses its blanks.
    const auto lab = test::await(repository->createLab(u"  Al-Noor Lab "_s, u"٠٧٧٠ ١٢٣ ٤٥٦٧"_s));
    ASSERT_TRUE(lab);
    EXPECT_EQ(lab->name, u"Al-Noor Lab"_s);
    ASSERT_TRUE(test::await(repository->createLab(u"Second"_s, u"+964 770 765 4321"_s)));
    // The code is the first argument and the name the second. A blank code is sent as "" and comes
    // back as nullopt.
    const auto test = test::await(repository->createTest(u"  "_s, u" Hba1c "_s));
    ASSERT_TRUE(test);
    EXPECT_EQ(test->code, std::nullopt);

    // Both referral bodies end in the same line items, so the text is built once, with the id
    // filled in before it is joined to the rest.
    const QString lines = uR"("line_items":[{"lab_test_id":%1,"notes":"fasting"},{"test_name_override":"Zinc"}])"_s.arg(cbc);
    // Comparing the whole list also catches an extra or repeated request. The catalogue path has
    // no clinic id, unlike the others.
    EXPECT_EQ(logged(), (QStringList{
                            uR"(POST /api/11/lab-referrals/ {"lab_id":%1,"patient_id":1101,"urgency":"normal",)"_s.arg(central) + lines + u'}',
                            uR"(POST /api/11/lab-referrals/ {"lab_id":%1,"patient_id":1101,"visit_id":11010,"urgency":"urgent","notes":"Call me",)"_s.arg(central) + lines + u'}',
                            uR"(POST /api/11/labs/ {"name":"Al-Noor Lab","phone":"+9647701234567"})"_s,
                            uR"(POST /api/11/labs/ {"name":"Second","phone":"+9647707654321"})"_s,
                            uR"(POST /api/lab-tests/ {"name":"Hba1c","code":""})"_s,
                        }));
}

TEST_F(LabReferralServiceTest, SearchTextsReachTheServiceAsOneQueryValue)
{
    // Mixes characters that have a meaning in a query (&, =, #, %, +, /) with Arabic text and a
    // character outside the basic Unicode plane.
    const QString texts[] = {u"a b&c"_s, u"x=y"_s, u"#1"_s, u"100%"_s, u"a+b"_s, u"T3/T4"_s,
                             u"فيتامين د"_s, u"🧪 test"_s, u"q=1&q=2"_s};
    for (const QString& text : texts) {
        // Cleared for each text, so that first() is the request of this text and not of the one
        // before.
        service.clearLog();
        ASSERT_TRUE(test::await(repository->searchTests(text))) << text.toStdString();
        ASSERT_EQ(service.requests().size(), 1);
        const LoggedRequest& r = service.requests().first();
        EXPECT_EQ(r.path, u"/api/lab-tests/"_s);
        const QUrlQuery query(r.query);
        // An unescaped & in "q=1&q=2" would show up as two items. The next check skips the leading
        // "q=" and turns + into a blank before percent-decoding; the other way round, a real plus
        // sent as %2B would be lost as a blank.
        EXPECT_EQ(query.queryItems().size(), 1) << r.query.toStdString();
        // A "+" in a query is a blank.
        EXPECT_EQ(QUrl::fromPercentEncoding(r.query.mid(2).replace(u'+', u' ').toUtf8()), text) << r.query.toStdString();
    }
    service.clearLog();
    ASSERT_TRUE(test::await(repository->searchTests(u"a b&c+d"_s)));
    // The exact form: the blank becomes +, & becomes %26 and the typed + becomes %2B.
    EXPECT_EQ(service.requests().first().query, u"q=a+b%26c%2Bd"_s);

    // Lower-case "vit" must find the one matching entry, Vitamin D, with its code read into the
    // record.
    const auto found = test::await(repository->searchTests(u"vit"_s));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().code, u"VITD"_s);
}

TEST_F(LabReferralServiceTest, WithoutAClinicOnlyTheCatalogueIsAsked)
{
    // Undoes the selection made in SetUp while the sign-in stays in place, so a missing clinic is
    // the sole reason for the failures.
    ASSERT_TRUE(preferences->clear());
    // Wrapped in functions so that nothing is sent until the loop runs them. These are the calls
    // whose path contains the clinic id.
    const std::function<std::optional<Failure>()> clinicCalls[] = {
        [&] { return failureOf(test::await(repository->getReferralsForPatient(kPatient))); },
        [&] { return failureOf(test::await(repository->getLabs())); },
        [&] { return failureOf(test::await(repository->getLabTests(central))); },
        [&] {
            return failureOf(test::await(repository->createReferral(
                central, {LabReferralLineItem{cbc, u"CBC"_s, {}, {}}}, {}, kPatient, LabReferralUrgency::low, {}, {})));
        },
        [&] { return failureOf(test::await(repository->getReferral(1))); },
        [&] { return failureOf(test::await(repository->revokeReferral(1))); },
        [&] { return failureOf(test::await(repository->createLab(u"Lab"_s, u"07701234567"_s))); },
        [&] { return failureOf(test::await(repository->attachTest(central, cbc))); },
        [&] { return failureOf(test::await(repository->detachTest(central, cbc))); },
        [&] { return failureOf(test::await(repository->getAttachmentDownloadUrl(1, 1))); },
    };
    for (const auto& call : clinicCalls)
        EXPECT_EQ(call(), Failure::noClinicSelected());
    // An empty log shows that the refusal comes from the client itself, before a request goes out.
    EXPECT_TRUE(service.requests().isEmpty());

    // Searching and creating catalogue tests use a path without a clinic, so they still work.
    EXPECT_TRUE(test::await(repository->searchTests(u"fer"_s)));
    EXPECT_TRUE(test::await(repository->createTest(u"X1"_s, u"Xylose"_s)));
    EXPECT_EQ(logged(), (QStringList{u"GET /api/lab-tests/?q=fer"_s,
                                     uR"(POST /api/lab-tests/ {"name":"Xylose","code":"X1"})"_s}));
}

TEST_F(LabReferralServiceTest, ErrorsAndWrongShapesBecomeFailures)
{
    // Script paths are written without /api and may have placeholders such as {id}, while the
    // request log shows full paths with real ids.
    const QString list = u"/11/patients/1101/lab-referrals/"_s;
    const QString link = u"/11/lab-referrals/{id}/attachments/{file}/url/"_s;
    // A row scripts one answer, makes one call and names the failure it must become. A 400 with a
    // code keeps that code as a Validation failure, and a 500 without one becomes Server with
    // "unexpected". One bad element spoils the whole list instead of being skipped. Revoking
    // ignores the success body, so 202 with a plain text passes.
    const struct {
        const char* what;
        QString method;
        QString path;
        FakeScript script;
        // Held back as a function because the script has to be in place before the request goes
        // out.
        std::function<std::optional<Failure>()> call;
        // nullopt stands for a call that must succeed.
        std::optional<Failure> expected;
    } cases[] = {
        {"status with a code", u"GET"_s, list, {.status = 400, .body = Json{{"code", "PATIENT_NOT_FOUND"}}},
         [&] { return failureOf(test::await(repository->getReferralsForPatient(kPatient))); },
         Failure{FailureKind::Validation, u"PATIENT_NOT_FOUND"_s}},
        {"status without a code", u"GET"_s, list, {.status = 500, .body = Json::object()},
         [&] { return failureOf(test::await(repository->getReferralsForPatient(kPatient))); },
         Failure{FailureKind::Server, u"unexpected"_s}},
        {"an object for a list", u"GET"_s, list, {.status = 200, .body = Json::object()},
         [&] { return failureOf(test::await(repository->getReferralsForPatient(kPatient))); },
         Failure::invalidResponse()},
        {"one bad element", u"GET"_s, u"/11/labs/"_s,
         {.status = 200, .body = Json::parse(R"([{"id":1,"name":"A"},{"id":"2","name":"B"}])")},
         [&] { return failureOf(test::await(repository->getLabs())); }, Failure::invalidResponse()},
        {"a list for an object", u"GET"_s, u"/11/lab-referrals/{id}/"_s, {.status = 200, .body = Json::array()},
         [&] { return failureOf(test::await(repository->getReferral(5))); }, Failure::invalidResponse()},
        {"a link without url", u"GET"_s, link, {.status = 200, .body = Json{{"link", "http://x"}}},
         [&] { return failureOf(test::await(repository->getAttachmentDownloadUrl(1, 5))); },
         Failure::invalidResponse()},
        {"a url that is not a text", u"GET"_s, link, {.status = 200, .body = Json{{"url", 5}}},
         [&] { return failureOf(test::await(repository->getAttachmentDownloadUrl(1, 5))); },
         Failure::invalidResponse()},
        {"revoke with any success body", u"POST"_s, u"/11/lab-referrals/{id}/revoke/"_s,
         {.status = 202, .body = Json("accepted")},
         [&] { return failureOf(test::await(repository->revokeReferral(5))); }, std::nullopt},
        {"revoke of an unknown referral", u"POST"_s, u"/11/lab-referrals/{id}/revoke/"_s, {},
         [&] { return failureOf(test::await(repository->revokeReferral(999))); },
         Failure{FailureKind::Server, u"LAB_REFERRAL_NOT_FOUND"_s}},
        {"dropped", u"GET"_s, u"/lab-tests/"_s, {.drop = true, .times = 0},
         [&] { return failureOf(test::await(repository->searchTests(u"cb"_s))); }, Failure::network()},
    };
    for (const auto& c : cases) {
        // Set before the call and cleared after it, so a leftover script cannot answer the next
        // row.
        service.script(c.method, c.path, c.script);
        EXPECT_EQ(c.call(), c.expected) << c.what;
        service.clearScripts();
    }
}

TEST_F(LabReferralServiceTest, ASlowAnswerTimesOutAsANetworkFailure)
{
    // The delay runs on the service's clock, which this test never advances, so the client has to
    // give up by itself.
    service.script(u"GET"_s, u"/11/labs/"_s, FakeScript{.delay = 10min});
    std::optional<Result<QList<Lab>>> answer;
    // The lambda is kept in a named variable on purpose. A coroutine reads its captures through
    // the lambda object, so that object must live until the task has finished.
    auto run = [&]() -> QCoro::Task<> { answer = co_await repository->getLabs(); };
    auto task = run();
    // The client clock may move only after the request has arrived. Advanced earlier, the timeout
    // could start counting after the jump and never be reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }, 5000));
    // One second past the 30 s limits given to the client in SetUp.
    clientTime.advance(31s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(failureOf(*answer), Failure::network());
}

// The Lab tab's road from start to a cancelled referral, with the real use
// cases over the real client.
TEST_F(LabReferralServiceTest, OrderingAndCancellingThroughTheBloc)
{
    auto analytics = std::make_shared<test::RecordingAnalytics>();
    // The use cases for a referral already in the list (read, revoke, file link) go in as one
    // group, the others one by one.
    LabReferralBloc bloc(std::make_shared<GetPatientLabReferralsUseCase>(repository),
                         std::make_shared<GetLabsUseCase>(repository), std::make_shared<GetLabTestsUseCase>(repository),
                         std::make_shared<CreateLabReferralUseCase>(repository),
                         ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(repository),
                                            std::make_shared<RevokeLabReferralUseCase>(repository),
                                            std::make_shared<GetLabAttachmentUrlUseCase>(repository)},
                         std::make_shared<CreateLabUseCase>(repository), std::make_shared<CreateLabTestUseCase>(repository),
                         std::make_shared<AttachLabTestUseCase>(repository),
                         std::make_shared<DetachLabTestUseCase>(repository),
                         analytics,
                         SecureRandom::instance());
    // Tests the current state again and again while events are processed, for up to 5 s of real
    // time. It can pass on a state left from an earlier step, so a caller has to wait for
    // something that is not yet true.
    const auto until = [&](const std::function<bool(const LabReferralState&)>& done) {
        return QTest::qWaitFor([&] { return done(bloc.state()); }, 5000);
    };

    // Starting loads the patient's referrals and the clinic's labs, the first two requests in the
    // list below.
    bloc.add(LabReferralStarted{kPatient, 41, u"Female"_s});
    ASSERT_TRUE(until([](const auto& s) { return s.labsStatus == LabLoadStatus::success; }));
    ASSERT_EQ(bloc.state().labs.size(), 1);
    bloc.add(LabSelected{bloc.state().labs.first()});
    ASSERT_TRUE(until([](const auto& s) { return s.menuStatus == LabLoadStatus::success; }));
    EXPECT_EQ(bloc.state().menuTests.size(), 1);

    // Picking a test that is not on the lab's menu does two things: it joins the draft, and it is
    // attached to the menu on the service, which is then read again.
    bloc.add(LabCatalogueTestPicked{LabTest{vitaminD, u"Vitamin D"_s, u"VITD"_s}});
    ASSERT_TRUE(until([](const auto& s) { return s.menuTests.size() == 2; }));
    // Asks the fake service directly, so the test does not rest on the bloc's own view of the
    // menu.
    EXPECT_EQ(labs.menuOf(central), (QList<qint64>{cbc, vitaminD}));
    // One line, not two: cbc is on the menu but was never picked.
    EXPECT_EQ(bloc.state().draftLineItems.size(), 1);

    bloc.add(LabReferralCreateRequested{kPatient, kVisit, central, LabReferralUrgency::urgent, u" Fasting "_s});
    ASSERT_TRUE(until([](const auto& s) { return s.actionStatus == LabReferralActionStatus::success; }));
    // The new referral enters the list from the create answer. The log below has no second request
    // for the patient's list.
    ASSERT_EQ(bloc.state().referrals.size(), 1);
    const qint64 id = bloc.state().referrals.first().id;
    EXPECT_FALSE(bloc.state().selectedLab);
    // Needed before the next action. The status still says success from the create, and the wait
    // after the revoke could pass on that old value.
    bloc.add(LabReferralActionStatusReset{});

    bloc.add(LabReferralRevokeRequested{id});
    ASSERT_TRUE(until([](const auto& s) { return s.actionStatus == LabReferralActionStatus::success; }));
    // The revoke is followed by a fresh read of that one referral, seen as the last request below,
    // and the list then shows it as revoked.
    EXPECT_EQ(bloc.state().referrals.first().status, LabReferralStatus::revoked);

    const QString menu = u"/api/11/labs/%1/tests/"_s.arg(central);
    // The order is part of the check: the attach goes out before the menu is read again, and the
    // revoke before the referral is.
    EXPECT_EQ(logged(), (QStringList{
                            u"GET /api/11/patients/1101/lab-referrals/"_s,
                            u"GET /api/11/labs/"_s,
                            u"GET "_s + menu,
                            u"POST "_s + menu + QString::number(vitaminD) + u'/',
                            u"GET "_s + menu,
                            uR"(POST /api/11/lab-referrals/ {"lab_id":%1,"patient_id":1101,"visit_id":11010,"urgency":"urgent","notes":"Fasting","line_items":[{"lab_test_id":%2}]})"_s
                                .arg(central)
                                .arg(vitaminD),
                            u"POST /api/11/lab-referrals/%1/revoke/"_s.arg(id),
                            u"GET /api/11/lab-referrals/%1/"_s.arg(id),
                        }));
    // Ordering is the one step here that is reported, with just the patient's id. Attaching a test
    // and revoking leave no event.
    EXPECT_EQ(analytics->calls,
              (QStringList{uR"(capture lab_ordered {"patient_id":1101})"_s}));
}

TEST_F(LabReferralServiceTest, AResultFileLinkIsServedButNeverLogged)
{
    const auto created = test::await(repository->createReferral(
        central, {LabReferralLineItem{cbc, u"CBC"_s, {}, {}}}, {}, kPatient, LabReferralUrgency::normal, std::nullopt, {}));
    ASSERT_TRUE(created);
    // Puts the note and file straight into the fake service, as no call of this repository adds
    // results. The referral has to be read again to show them.
    ASSERT_TRUE(labs.addResults(created->id, {u"All normal"_s}, {u"cbc.png"_s}));
    const auto fresh = test::await(repository->getReferral(created->id));
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->labAttachments.size(), 1);
    EXPECT_EQ(fresh->status, LabReferralStatus::resultsAdded);

    QStringList lines;
    // Listening starts before verbose logging does, so the lines for the link request below are
    // caught.
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) { lines << r.message; });
    test::await(AppLog::setVerbose(true));
    // The attachment id comes first here and the referral id second, the reverse of the bloc's
    // resolveAttachmentUrl. Both are plain integers, so the compiler would not notice a swap.
    const auto link = test::await(repository->getAttachmentDownloadUrl(fresh->labAttachments.first().id, created->id));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->startsWith(u"http://127.0.0.1:"_s)) << link->toStdString();
    const QString all = lines.join(u'\n');
    // This makes the two checks after it mean something: they would also pass if the answer had
    // not been logged at all.
    EXPECT_TRUE(all.contains(u"\"url\""_s)) << "the answer body is logged, its link masked\n" << all.toStdString();
    EXPECT_FALSE(all.contains(u"signature="_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"lab-files"_s)) << all.toStdString();

    // The link itself answers the file's bytes.
    QNetworkAccessManager network;
    // A bare network manager with no access token, so the link has to work by itself. The reply is
    // declared after the manager and is therefore deleted first; the other way round the manager
    // would already have deleted it as its child.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*link))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"image/png"_s);
    // The first four bytes of the PNG signature.
    EXPECT_TRUE(reply->readAll().startsWith("\x89PNG"));
}

} // namespace

namespace {

TEST_F(LabReferralServiceTest, DemoLabsBelongToOneDemoClinic)
{
    // Added on top of the fixture's data, so Central Lab and its three catalogue tests are still
    // there.
    addDemoLabs(labs);
    const auto own = test::await(repository->getLabs());
    ASSERT_TRUE(own);
    QStringList names;
    for (const Lab& lab : *own)
        names << lab.name;
    EXPECT_TRUE(names.contains(u"Al-Noor Laboratories"_s)) << names.join(u", ").toStdString();
    // Relies on a demo lab being last in the list. Central Lab has a single test on its menu and
    // would not give four.
    const auto menu = test::await(repository->getLabTests(own->last().id));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->size(), 4);
    const auto found = test::await(repository->searchTests(u"vitamin"_s));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 3) << "the fixture's Vitamin D and the demo's two";

    // The same repository sees the new clinic on its next call, because it shares this preferences
    // object.
    ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = 21}));
    const auto none = test::await(repository->getLabs());
    // A clinic without labs is a success with an empty list, not a failure.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

} // namespace

namespace {

// Asks the bloc for a link without keeping it alive. The QPointer is taken by value, so the
// coroutine has its own copy, and a bloc that is already gone gives nullopt, the same as no link.
QCoro::Task<std::optional<QString>> linkThrough(QPointer<LabReferralBloc> bloc, qint64 referralId, qint64 attachmentId)
{
    if (!bloc)
        co_return std::nullopt;
    // The bloc is used just once, before the wait. Nothing after the co_await touches it, so this
    // function does not care if it goes away meanwhile.
    auto asking = bloc->resolveAttachmentUrl(referralId, attachmentId);
    const std::optional<QString> link = co_await std::move(asking);
    co_return link;
}

TEST_F(LabReferralServiceTest, ComposingAddsALabAttachesAPickedTestAndSendsTheDraft)
{
    // Animations are switched off so that dialogs and rows do not spend real time moving. The
    // switch is static and is put back at the end of the test.
    Motion::setEnabled(false);
    auto bloc = test::labBloc(repository, std::make_shared<test::RecordingAnalytics>());
    // Takes clientTime, so the pause between typing and searching is under the test's control.
    LabTestSearchCubit search(std::make_shared<SearchLabTestsUseCase>(repository), clientTime);
    // Declared after the bloc and the search, so the window and the composer in it are destroyed
    // first, while both still exist.
    QWidget window;
    window.resize(1000, 900);
    int closes = 0;
    auto* composer = new LabComposer(*bloc, search, kPatient, kVisit, [&] { ++closes; }, &window);
    (new QVBoxLayout(&window))->addWidget(composer);
    window.show();
    const auto until = [&](const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); };

    bloc->add(LabReferralStarted{kPatient});
    ASSERT_TRUE(until([&] { return composer->labChips().size() == 1; }));
    // Cleared once the first load is done, so the expected list at the end starts with the new
    // lab.
    service.clearLog();

    composer->addLab();
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    ASSERT_TRUE(modal);
    auto* dialog = qobject_cast<CreateLabDialog*>(modal->content());
    ASSERT_TRUE(dialog);
    dialog->nameField()->input()->setText(u"  Dar Lab "_s);
    dialog->phoneField()->input()->setText(u"07707654321"_s);
    dialog->submit();
    // The dialog closes by itself once the lab has been created; nothing here dismisses it.
    ASSERT_TRUE(until([&] { return !ResponsiveModal::current(&window); }));
    // A new lab is selected at once and its menu fetched, which makes it possible to read
    // selectedLab just below.
    ASSERT_TRUE(until([&] { return bloc->state().menuStatus == LabLoadStatus::success; }));
    ASSERT_EQ(composer->labChips().size(), 2);
    const qint64 dar = bloc->state().selectedLab->id;
    // The new chip goes in front of Central Lab, which was there before it.
    EXPECT_EQ(composer->labChips().first()->lab().id, dar);
    EXPECT_EQ(composer->menuMessage(), u"This lab has no listed tests. Search the catalogue below."_s);

    composer->searchField()->setText(u"vitamin"_s);
    // The search waits for a pause in typing, measured on clientTime. Without this step no request
    // would go out and the wait below would run into its limit.
    clientTime.advance(300ms);
    ASSERT_TRUE(until([&] { return !composer->resultRows().isEmpty(); }));
    QTest::mouseClick(composer->resultRows().first(), Qt::LeftButton);
    // Checked without waiting: the chip appears on the click, before the service has confirmed the
    // attach.
    ASSERT_EQ(composer->menuChips().size(), 1);
    EXPECT_FALSE(composer->menuChips().first()->removeControl()) << "draft-only until the menu has it";
    // Waits for both sides, the service's menu and the bloc's copy of it. The chip can be removed
    // once the menu itself holds the test.
    ASSERT_TRUE(until([&] { return labs.menuOf(dar) == QList<qint64>{vitaminD} && bloc->state().menuTests.size() == 1; }));
    EXPECT_TRUE(composer->menuChips().first()->removeControl());

    composer->setUrgency(LabReferralUrgency::urgent);
    composer->notesField()->setPlainText(u"  Fasting sample "_s);
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    // The close callback runs after the order has gone through, and the notes field has been
    // emptied for the next one.
    ASSERT_TRUE(until([&] { return closes == 1; }));
    EXPECT_TRUE(composer->notesField()->toPlainText().isEmpty());

    const QString menu = u"/api/11/labs/%1/tests/"_s.arg(dar);
    // The search appears once, although the text and the clock were changed separately, and the
    // trimmed name, phone and notes show in the bodies.
    EXPECT_EQ(logged(), (QStringList{
                            uR"(POST /api/11/labs/ {"name":"Dar Lab","phone":"+9647707654321"})"_s,
                            u"GET "_s + menu,
                            u"GET /api/lab-tests/?q=vitamin"_s,
                            u"POST "_s + menu + QString::number(vitaminD) + u'/',
                            u"GET "_s + menu,
                            uR"(POST /api/11/lab-referrals/ {"lab_id":%1,"patient_id":1101,"visit_id":11010,"urgency":"urgent","notes":"Fasting sample","line_items":[{"lab_test_id":%2}]})"_s
                                .arg(dar)
                                .arg(vitaminD),
                        }))
        << logged().join(u'\n').toStdString();
    Motion::setEnabled(true);
}

TEST_F(LabReferralServiceTest, ResultFilesOpenThroughLinksThatExpire)
{
    Motion::setEnabled(false);
    // What the rows report goes to the session log only, never to standard output.
    testing::internal::CaptureStdout();
    // Collects what the attachment rows log, told apart by logger name, for the privacy checks at
    // the end.
    QList<LogRecord> rowLines;
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) {
        if (r.loggerName == u"LabAttachment"_s)
            rowLines << r;
    });
    auto bloc = test::labBloc(repository, std::make_shared<test::RecordingAnalytics>());
    const auto created = test::await(repository->createReferral(
        central, {LabReferralLineItem{cbc, u"CBC"_s, {}, {}}}, {}, kPatient, LabReferralUrgency::normal, std::nullopt, {}));
    ASSERT_TRUE(created);
    ASSERT_TRUE(labs.addResults(created->id, {u"All normal"_s}, {u"film.PNG"_s, u"report.pdf"_s}));
    const auto referral = test::await(repository->getReferral(created->id));
    ASSERT_TRUE(referral);
    // Relies on the files coming back in the order in which addResults was given them.
    const qint64 png = referral->labAttachments[0].id, pdf = referral->labAttachments[1].id;
    // Filled in two steps: arg() replaces the lowest number left, so the referral id takes %1 here
    // and the file id takes %2 in asks() below. For referral 5 the text in between is
    // /11/lab-referrals/5/attachments/%2/url/.
    const QString linkPath = u"/11/lab-referrals/%1/attachments/%2/url/"_s.arg(created->id);
    const auto asks = [&](qint64 file) { return service.countOf(u"GET"_s, linkPath.arg(file)); };

    PlainHttpClient http({}, clientTime);
    RecordingUrlLauncher launcher;
    QWidget window;
    window.resize(900, 800);
    window.show();
    QPointer<LabReferralBloc> held(bloc.get());
    // The callback holds a guarded pointer and a copy of the referral id, so it owns neither the
    // bloc nor the record.
    LabReferralCard::Actions actions{{}, {}, [held, id = created->id](qint64 file) { return linkThrough(held, id, file); }};
    auto* card = new LabReferralCard(*referral, false, false, std::move(actions), AttachmentViewerDeps{&http, &launcher, {}},
                                     clientTime, &window);
    (new QVBoxLayout(&window))->addWidget(card);
    const auto until = [&](const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); };

    // Expanding builds the rows, and an image row fetches its link and thumbnail straight away.
    // The upper-case ending in film.PNG still counts as an image.
    card->setExpanded(true);
    ASSERT_TRUE(card->attachmentRow(png));
    ASSERT_TRUE(until([&] { return card->attachmentRow(png)->thumb() == LabAttachmentRow::Thumb::image; }));
    EXPECT_EQ(asks(png), 1);
    EXPECT_EQ(asks(pdf), 0) << "other files ask only when opened";

    // Expanded again within the lifetime: the row starts with its link, asking nothing.
    card->setExpanded(false);
    card->setExpanded(true);
    // Looked up again after the second expand instead of keeping a pointer across the collapse.
    LabAttachmentRow* image = card->attachmentRow(png);
    ASSERT_TRUE(image && image->url());
    EXPECT_EQ(asks(png), 1);

    // A file that is not an image: a new link on every open, the second tap ignored meanwhile.
    LabAttachmentRow* file = card->attachmentRow(pdf);
    file->activate();
    file->activate();
    // Waits for isOpening() to clear as well as for the launch. Otherwise the third tap could come
    // too early and be ignored like the second.
    ASSERT_TRUE(until([&] { return launcher.opened.size() == 1 && !file->isOpening(); }));
    file->activate();
    ASSERT_TRUE(until([&] { return launcher.opened.size() == 2; }));
    // Three taps, two requests: the one made while the first was still opening asked for nothing.
    EXPECT_EQ(asks(pdf), 2);
    EXPECT_TRUE(launcher.opened.first().toString().contains(u"lab-files"_s));

    // Searches the window afresh at each use, because the viewer is deleted and opened again
    // several times below. It gives null when none is open.
    const auto viewer = [&]() { return window.findChild<AttachmentImageViewer*>(); };
    // The link expired at the service while the client still holds it: one renewal by itself.
    serviceTime.advance(901s);
    // The client's clock has not moved, so the row still offers its old link. The service refuses
    // it, and the viewer asks for a new one, which takes the count from 1 to 2.
    image->activate();
    ASSERT_TRUE(viewer());
    ASSERT_TRUE(until([&] { return viewer()->state() == AttachmentImageViewer::State::shown; }));
    EXPECT_TRUE(viewer()->renewed());
    EXPECT_EQ(asks(png), 2);
    // Deleted directly so that the next findChild() cannot return this one instead of the newly
    // opened viewer.
    delete viewer();

    // Links that never work: renewed once, then the panel; Retry asks again.
    labs.linkLifetime = 0s;
    // One more request, from 2 to 3: a renewed link that fails as well is not renewed again, which
    // keeps the viewer from asking for ever.
    image->activate();
    ASSERT_TRUE(until([&] { return viewer()->state() == AttachmentImageViewer::State::failed; }));
    EXPECT_TRUE(viewer()->errorPanel()->isVisibleTo(viewer()));
    EXPECT_EQ(asks(png), 3);
    QTest::mouseClick(viewer()->retryButton(), Qt::LeftButton);
    // The state was already failed before the click, so waiting for it alone would pass at once.
    // The count of 4 shows that Retry really asked.
    ASSERT_TRUE(until([&] { return asks(png) == 4 && viewer()->state() == AttachmentImageViewer::State::failed; }));
    delete viewer();

    // Closed while renewing: the late answer is dropped quietly.
    service.script(u"GET"_s, u"/{clinicId}/lab-referrals/{referralId}/attachments/{fileId}/url/"_s, FakeScript{.delay = 5s});
    image->activate();
    // Goes on as soon as the fifth request is logged or the viewer is loading; the short wait
    // after it lets pending events run before the viewer is deleted.
    ASSERT_TRUE(until([&] { return service.countOf(u"GET"_s, linkPath.arg(png)) == 5 || viewer()->state() == AttachmentImageViewer::State::loading; }));
    QTest::qWait(50);
    delete viewer();
    // Releases the delayed answer now that its viewer is gone. The real wait that follows gives
    // the answer time to reach the client.
    serviceTime.advance(5s);
    QTest::qWait(100);
    EXPECT_FALSE(viewer());
    // No error message may pop up for a viewer the user has already closed.
    EXPECT_EQ(AppSnackbar::current(), nullptr);
    Motion::setEnabled(true);

    // Ends the capture begun at the top of the test, and expects nothing to have been printed in
    // between.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string());
    // Without at least one line, the checks for missing text below would pass without proving
    // anything.
    ASSERT_FALSE(rowLines.isEmpty());
    QStringList messages;
    for (const LogRecord& r : rowLines) {
        // Even the failed links above are logged at the Fine level, not as warnings.
        EXPECT_EQ(r.level, LogLevel::Fine) << r.message.toStdString();
        messages << r.message;
    }
    const QString all = messages.join(u'\n');
    // The file by its id: its name may be the patient's.
    EXPECT_TRUE(all.contains(u"document %1"_s.arg(png))) << all.toStdString();
    // Neither the file name nor a part of its link may appear. Looking for "http" catches a link
    // whatever its path is.
    EXPECT_FALSE(all.contains(u"film"_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"lab-files"_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"http"_s)) << all.toStdString();
}

} // namespace
