// Requests that time out, are asked again or answer late, against the local
// test service on virtual time: a create or sign retried after a lost answer
// acts once, the text generator's requests wait two minutes, and a list
// asked before a send keeps what was sent.
#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/data/repositories/contact_repository_impl.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/lab_referrals/data/datasources/lab_referral_remote_data_source.h"
#include "features/lab_referrals/data/repositories/lab_referral_repository_impl.h"
#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/medical_reports/data/datasources/medical_report_remote_data_source.h"
#include "features/medical_reports/data/repositories/medical_report_repository_impl.h"
#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/data/datasources/referral_remote_data_source.h"
#include "features/referrals/data/repositories/referral_repository_impl.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/state/referral_bloc.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_contacts.h"
#include "fake_labs.h"
#include "fake_medical_reports.h"
#include "fake_patients.h"
#include "fake_referrals.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/counting_random.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// These ids also stand as literals in the request paths the tests script and match, such as
// "/11/patients/1101/profile/", so a change here has to be made there too.
constexpr qint64 kClinic = 11;
constexpr qint64 kPatient = 1101;
constexpr qint64 kVisit = 11010;

// Runs the event loop until the condition holds or 5 s of real time pass; nothing in it moves the
// virtual clocks. A miss is recorded with `what` as its message and does not stop the test.
template <typename Condition>
void waitUntil(Condition condition, const char* what)
{
    EXPECT_TRUE(QTest::qWaitFor(condition, 5000)) << what;
}

// Empty on success, so a call's result can be compared straight with an expected std::nullopt or
// Failure::network().
template <typename T>
std::optional<Failure> failureOf(const Result<T>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

// The three tabs' holders over the real data layer, signed in with clinic
// 11, the service and the client each on their own virtual time.
class RetriedRequestsTest : public ::testing::Test {
public:
    // The service listens before the client is built, because the client's options take
    // service.baseUrl(). The tokens and the clinic are in place before a test sends its first
    // request.
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // The 30 s limits run on clientTime, so a request times out when a test advances that
        // clock, however long the test takes in real time.
        client = std::make_unique<ApiClient>(tokens, status, *preferences,
                                             HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime,
                                             clientTime);
        const QString phone = u"+9647701234567"_s;
        session.addUser(phone, Json{{"id", 5}, {"full_name", "Dr. Layla"}, {"is_physician", true}});
        const auto pair = session.signIn(phone);
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = kClinic}));

        const Json visit{{"id", kVisit}, {"patient", kPatient}, {"clinic", kClinic}, {"created_by", 101},
                         {"title", nullptr}, {"title_overridden_at", nullptr}, {"created_at", "2026-01-01T08:30:00Z"},
                         {"closed_at", nullptr}, {"notes", Json::array()}, {"attachments", Json::array()}};
        patients.addPatient(kClinic, Json{{"id", kPatient}, {"full_name", "Ali Hassan"}, {"phone", "+9647701112222"},
                                          {"gender", "male"}, {"age", 41}, {"visits", Json::array({visit})}});
        // One doctor, one catalogue test and one lab that offers it: the tests rely on these
        // counts when they take element 0 of a loaded list.
        directory.add(kClinic, Json{{"name", "Dr. Samir Younis"}, {"phone", "+9647801112233"}});
        cbc = labs.addCatalogueTest(u"Complete blood count"_s, u"CBC"_s);
        central = labs.addLab(kClinic, u"Central Lab"_s, u"+9647700000001"_s, {cbc});

        HttpClient& http = client->http();
        patientRepository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(http, clientTime), preferences);
        contactRepository =
            std::make_shared<ContactRepositoryImpl>(std::make_shared<ContactRemoteDataSourceImpl>(http), preferences);
        referralRepository =
            std::make_shared<ReferralRepositoryImpl>(std::make_shared<ReferralRemoteDataSourceImpl>(http), preferences);
        labRepository = std::make_shared<LabReferralRepositoryImpl>(
            std::make_shared<LabReferralRemoteDataSourceImpl>(http), preferences);
        reportRepository = std::make_shared<MedicalReportRepositoryImpl>(
            std::make_shared<MedicalReportRemoteDataSourceImpl>(http), preferences);
    }

    // Builds a fresh holder with its own use cases over the fixture's repositories. The caller
    // owns it, and as a local of the test body it is gone before the fixture's members are.
    std::unique_ptr<ReferralBloc> referralBloc()
    {
        auto analytics = std::make_shared<NoopAnalyticsService>();
        return std::make_unique<ReferralBloc>(
            std::make_shared<GetPatientProfileUseCase>(patientRepository),
            std::make_shared<GetContactsUseCase>(contactRepository),
            std::make_shared<CreateContactUseCase>(contactRepository),
            std::make_shared<CreateReferralUseCase>(referralRepository),
            ListedDoctorReferrals{std::make_shared<GetReferralUseCase>(referralRepository),
                                  std::make_shared<RevokeReferralUseCase>(referralRepository),
                                  std::make_shared<GetReferralAttachmentUrlUseCase>(referralRepository)},
            preferences, std::make_shared<GetVisitAttachmentUrlUseCase>(patientRepository),
            std::make_shared<GenerateReferralLetterDraftUseCase>(referralRepository), analytics, random);
    }
    std::unique_ptr<LabReferralBloc> labBloc()
    {
        const auto& repo = labRepository;
        return std::make_unique<LabReferralBloc>(
            std::make_shared<GetPatientLabReferralsUseCase>(repo), std::make_shared<GetLabsUseCase>(repo),
            std::make_shared<GetLabTestsUseCase>(repo), std::make_shared<CreateLabReferralUseCase>(repo),
            ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(repo),
                               std::make_shared<RevokeLabReferralUseCase>(repo),
                               std::make_shared<GetLabAttachmentUrlUseCase>(repo)},
            std::make_shared<CreateLabUseCase>(repo), std::make_shared<CreateLabTestUseCase>(repo),
            std::make_shared<AttachLabTestUseCase>(repo), std::make_shared<DetachLabTestUseCase>(repo),
            std::make_shared<NoopAnalyticsService>(), random);
    }
    std::unique_ptr<MedicalReportBloc> reportBloc()
    {
        const auto& repo = reportRepository;
        return std::make_unique<MedicalReportBloc>(
            std::make_shared<GetPatientReportsUseCase>(repo), std::make_shared<GenerateReportUseCase>(repo),
            std::make_shared<SaveReportUseCase>(repo), std::make_shared<UpdateReportUseCase>(repo),
            std::make_shared<SignReportUseCase>(repo), std::make_shared<NoopAnalyticsService>(), random);
    }

    // The "Idempotency-Key" of every logged POST to the path.
    QStringList keysOf(const QString& path) const
    {
        QStringList out;
        for (const auto& r : service.requests()) {
            // The log holds paths with the "/api" prefix, which the paths given to script() and to
            // this method leave out. A POST without the header is listed as "(none)", so the size
            // of the list is still the number of requests sent.
            if (r.method == u"POST"_s && r.path == u"/api"_s + path)
                out << r.headers.value(u"Idempotency-Key").value_or(u"(none)"_s);
        }
        return out;
    }

    // Two clocks let one side wait while the other stands still: moving clientTime by 31 s ends
    // the client's wait while an answer held on serviceTime stays held, and moving serviceTime by
    // 20 s releases an answer without bringing the client nearer to its limit.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    test::CountingRandom random;
    // Declaration order matters from here on: the fakes are built on service, session and
    // serviceTime, and referrals also takes patients and directory, so each has to stand after
    // what its constructor is given.
    FakeService service{serviceTime};
    FakeSession session{service};
    FakePatients patients{service, &session};
    FakeContacts directory{service, &session};
    FakeReferrals referrals{service, patients, directory, &session, serviceTime};
    FakeLabs labs{service, &session, serviceTime};
    FakeMedicalReports reports{service, &session, serviceTime};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> client;
    std::shared_ptr<PatientRepository> patientRepository;
    std::shared_ptr<ContactRepository> contactRepository;
    std::shared_ptr<ReferralRepository> referralRepository;
    std::shared_ptr<LabReferralRepository> labRepository;
    std::shared_ptr<MedicalReportRepository> reportRepository;
    qint64 cbc = 0, central = 0;
};

// The user's action, its answer held past the client's 30 s, then the same
// action again: the service acts once and both requests carry one key.
TEST_F(RetriedRequestsTest, ARetryAfterALostAnswerActsOnce)
{
    auto referral = referralBloc();
    referral->add(ReferralStarted{kPatient, 41, u"male"_s});
    waitUntil([&] { return referral->state().contactsStatus == ReferralLoadStatus::success; }, "doctors");
    ASSERT_EQ(referral->state().contacts.size(), 1);
    referral->add(ReferralContactSelected{referral->state().contacts[0]});

    // An order takes three steps: the labs load, choosing a lab loads its menu, and toggling a
    // menu test puts it in the draft.
    auto lab = labBloc();
    lab->add(LabReferralStarted{kPatient, 41, u"male"_s});
    waitUntil([&] { return lab->state().labsStatus == LabLoadStatus::success; }, "labs");
    ASSERT_EQ(lab->state().labs.size(), 1);
    lab->add(LabSelected{lab->state().labs[0]});
    waitUntil([&] { return lab->state().menuStatus == LabLoadStatus::success; }, "menu");
    ASSERT_EQ(lab->state().menuTests.size(), 1);
    lab->add(LabDraftTestToggled{lab->state().menuTests[0]});

    // Put into the service before the tab starts, so the first list already holds it. The sign
    // case acts on this report, and the save case leaves it out of its count.
    const qint64 unsignedReport = reports.addReport(kClinic, kPatient, kVisit, u"Sick leave"_s, u"Rest 2 days."_s);
    auto report = reportBloc();
    report->add(MedicalReportStarted{kPatient, 41, u"male"_s});
    waitUntil([&] { return report->state().listStatus == ReportLoadStatus::success; }, "reports");
    // Counts by title because the save and sign cases look at the same list: after the save it
    // holds "Sick leave" and "Fitness", and each case expects 1 of its own.
    const auto reportsTitled = [&](const QString& title) {
        return int(std::count_if(report->state().reports.cbegin(), report->state().reports.cend(),
                                 [&](const MedicalReport& r) { return r.title == title; }));
    };

    // The rows run in table order against the same service and holders. `ask` is called twice with
    // the same values. `done` looks past the tab at the service and `shown` at the tab's list, so
    // a double act and a double listing are caught separately. The lambdas capture by reference
    // and so read the state at the time they are called.
    const struct {
        const char* action;
        QString path;
        std::function<void()> ask;
        std::function<bool()> failed;
        std::function<bool()> succeeded;
        std::function<void()> reset;
        std::function<int()> done; // what the service holds of it
        std::function<void()> refresh;
        std::function<int()> shown; // what the tab lists of it
    } cases[] = {
        {"send a referral", u"/11/referrals/"_s,
         [&] { referral->add(ReferralCreateRequested{kPatient, ReferralUrgency::urgent, u"Palpitations."_s, {}, {}}); },
         [&] { return referral->state().actionStatus == ReferralActionStatus::error; },
         [&] { return referral->state().actionStatus == ReferralActionStatus::success; },
         [&] { referral->add(ReferralActionStatusReset{}); },
         [&] { return int(patients.patient(kClinic, kPatient)["referrals"].size()); },
         [&] { referral->add(ReferralListRefreshed{kPatient}); },
         [&] { return int(referral->state().referrals.size()); }},
        {"order lab tests", u"/11/lab-referrals/"_s,
         [&] { lab->add(LabReferralCreateRequested{kPatient, kVisit, central, LabReferralUrgency::normal, u"Fasting"_s}); },
         [&] { return lab->state().actionStatus == LabReferralActionStatus::error; },
         [&] { return lab->state().actionStatus == LabReferralActionStatus::success; },
         [&] { lab->add(LabReferralActionStatusReset{}); },
         [&] {
             // Reads the list through the repository, without the tab's holder. A failed read
             // gives -1, which can't pass for the expected 1.
             const auto listed = test::await(labRepository->getReferralsForPatient(kPatient));
             return listed ? int(listed->size()) : -1;
         },
         [&] { lab->add(LabReferralListRefreshed{kPatient}); },
         [&] { return int(lab->state().referrals.size()); }},
        {"save a report", u"/11/patients/1101/medical-reports/"_s,
         [&] { report->add(MedicalReportSaveRequested{kPatient, kVisit, u"Fitness"_s, ReportLanguage::en, u"Fit."_s}); },
         [&] { return report->state().actionStatus == ReportActionStatus::error; },
         [&] { return report->state().actionStatus == ReportActionStatus::success; },
         [&] { report->add(MedicalReportActionReset{}); },
         [&] {
             // Saved once, the list holds 2 reports and this gives 2 - 1 = 1; a second save would
             // give 3 - 1 = 2.
             const auto listed = test::await(reportRepository->getPatientReports(kPatient));
             return listed ? int(listed->size()) - 1 : -1; // beside the unsigned one
         },
         [&] { report->add(MedicalReportListRefreshed{kPatient}); },
         [&] { return reportsTitled(u"Fitness"_s); }},
        {"sign a report", u"/11/medical-reports/%1/sign/"_s.arg(unsignedReport),
         [&] { report->add(MedicalReportSignRequested{unsignedReport}); },
         [&] { return report->state().actionStatus == ReportActionStatus::error; },
         [&] { return report->state().actionStatus == ReportActionStatus::success; },
         [&] { report->add(MedicalReportActionReset{}); },
         [&] { return reports.messagesSent(unsignedReport); },
         [&] { report->add(MedicalReportListRefreshed{kPatient}); },
         [&] { return reportsTitled(u"Sick leave"_s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        service.clearLog();
        // Holds back the answer to the first POST. serviceTime stands still in this test, so that
        // answer stays held, and the retry can succeed only because it is not held too.
        service.script(u"POST"_s, c.path, FakeScript{.delay = 60s});
        c.ask();
        // The clock may move only once the request is out: one sent after the jump would start its
        // 30 s from the new time and would not run out.
        waitUntil([&] { return keysOf(c.path).size() == 1; }, "the first request reached the service");
        clientTime.advance(31s);
        waitUntil(c.failed, "the client gave up");
        EXPECT_EQ(c.done(), 1) << "the service acted on the first request";
        // The tab learns of it from a list read before the retry.
        c.refresh();
        // In the sign case the report is listed from the start, so there this holds at once; the
        // other three go from 0 to 1 here.
        waitUntil([&] { return c.shown() == 1; }, "listed");

        // Puts the error away first, so that the status waited for next comes from the retry. The
        // reset does not change the key, as the comparison below checks.
        c.reset();
        c.ask();
        waitUntil(c.succeeded, "the retry is answered");
        EXPECT_EQ(c.done(), 1) << "the retry was answered with the first result";
        // The retry's answer is the item the refresh has already listed, so simply appending it
        // would show 2.
        EXPECT_EQ(c.shown(), 1) << "listed once";
        const QStringList keys = keysOf(c.path);
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0], keys[1]);
        // Two requests without a header would also compare equal, as "(none)" twice; the length
        // rules that out.
        EXPECT_EQ(keys[0].size(), 32);
        c.reset();
    }
}

// The text generator's answers: after 100 s they still arrive, past two
// minutes the client gives up.
TEST_F(RetriedRequestsTest, TheGeneratorsRequestsWaitTwoMinutes)
{
    using Ask = std::function<QCoro::Task<std::optional<Failure>>()>;
    // A coroutine lambda reaches its captures through the closure, which has to live until the
    // coroutine ends. This one and draftLetter live for the whole test, and the table keeps
    // pointers to them.
    const Ask generate = [this]() -> QCoro::Task<std::optional<Failure>> {
        ReportGenerationOptions options{u"Sick leave"_s, ReportLanguage::en, false, VisitNotesBreadth::recent1,
                                        false, false, false};
        auto answer = co_await reportRepository->generate(options, kPatient);
        co_return failureOf(answer);
    };
    const Ask draftLetter = [this]() -> QCoro::Task<std::optional<Failure>> {
        auto answer = co_await referralRepository->generateLetterDraft(kPatient, u"Palpitations"_s, kVisit);
        co_return failureOf(answer);
    };
    // Each request is tried on both sides of 120 s: an answer after 100 s is past the ordinary 30
    // s and still expected to arrive, one after 130 s is expected to end as a network failure.
    // `takes` sets that delay in the fake.
    const struct {
        const char* request;
        std::function<void(std::chrono::milliseconds)> takes;
        const Ask* ask;
        std::chrono::seconds answeredAfter;
        std::optional<Failure> outcome;
    } cases[] = {
        {"report draft", [this](auto d) { reports.generationDelay = d; }, &generate, 100s, std::nullopt},
        {"report draft", [this](auto d) { reports.generationDelay = d; }, &generate, 130s, Failure::network()},
        {"referral letter", [this](auto d) { referrals.letterDelay = d; }, &draftLetter, 100s, std::nullopt},
        {"referral letter", [this](auto d) { referrals.letterDelay = d; }, &draftLetter, 130s, Failure::network()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        SCOPED_TRACE(c.answeredAfter.count());
        service.clearLog();
        c.takes(c.answeredAfter);
        // The outer optional tells whether the call has ended, the inner one how: no value means
        // still waiting, and a held std::nullopt means it succeeded.
        std::optional<std::optional<Failure>> outcome;
        const auto body = [&]() -> QCoro::Task<> { outcome = co_await (*c.ask)(); };
        // A QCoro task starts when it is called, so the request goes out without being awaited
        // here, and the clocks can be moved while it is pending.
        auto task = body();
        waitUntil([&] { return service.requests().size() == 1; }, "asked");
        // For 100 s this is min(99, 121) = 99 s, so the client is still waiting when the service
        // answers. For 130 s it is min(129, 121) = 121 s, just past two minutes and before the
        // answer is due.
        const auto clientWaits = std::min<std::chrono::seconds>(c.answeredAfter - 1s, 121s);
        clientTime.advance(clientWaits);
        // Moved second, so in the 130 s cases the client's limit has passed before the answer is
        // released. It moves in those cases too, which leaves no held answer for the next one.
        serviceTime.advance(c.answeredAfter);
        waitUntil([&] { return outcome.has_value(); }, "answered");
        EXPECT_EQ(*outcome, c.outcome);
    }
}

// A list refresh asked before a send and answered after it keeps the sent
// referral first.
TEST_F(RetriedRequestsTest, AListAskedBeforeASendKeepsTheSentReferral)
{
    auto bloc = referralBloc();
    const auto& state = bloc->state();
    bloc->add(ReferralStarted{kPatient, std::nullopt, std::nullopt});
    waitUntil([&] { return state.contactsStatus == ReferralLoadStatus::success; }, "doctors");
    bloc->add(ReferralContactSelected{state.contacts[0]});

    service.clearLog();
    // The held answer waits on serviceTime, which stands still until after the send, so the
    // refresh is asked first and answered last.
    service.script(u"GET"_s, u"/11/patients/1101/profile/"_s, FakeScript{.delay = 20s});
    bloc->add(ReferralListRefreshed{kPatient});
    waitUntil([&] { return service.requests().size() == 1; }, "the refresh is asked");
    bloc->add(ReferralCreateRequested{kPatient, ReferralUrgency::normal, u"Letter"_s, {}, {}});
    waitUntil([&] { return state.actionStatus == ReferralActionStatus::success; }, "sent");
    ASSERT_EQ(state.referrals.size(), 1);
    const qint64 sent = state.referrals[0].id;

    // The list should look the same before and after the late answer, so its arrival can't be seen
    // there; a counted state change shows it instead. Connecting after the send keeps the send's
    // success out of the count.
    int emits = 0;
    QObject::connect(bloc.get(), &StateHolderBase::stateChanged, [&] { ++emits; });
    serviceTime.advance(20s);
    waitUntil([&] { return emits > 0; }, "the file from before the send arrives");
    // The late answer predates the send and lists no referral, so taking it as it is would leave 0
    // here.
    ASSERT_EQ(state.referrals.size(), 1);
    EXPECT_EQ(state.referrals[0].id, sent);
}

} // namespace
