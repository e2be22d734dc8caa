/*
 * Runs the reports feature against a fake service over the real HTTP client, from the repositories
 * up to the tab. The fixture starts the service, signs a user in, selects a clinic and builds both
 * repositories. Tests then compare the raw bodies the service logged, the entities read from its
 * answers and the failures. Service delays and client time-outs run on two separate virtual
 * clocks. The last two tests put the template cubit, and then the bloc with its widgets, on top of
 * the same repositories.
 */
#include "features/medical_reports/data/datasources/medical_report_remote_data_source.h"
#include "features/medical_reports/data/repositories/medical_report_repository_impl.h"
#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/widgets/medical_report_composer.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/medical_report_tab.h"
#include "features/medical_reports/presentation/widgets/report_composer_controls.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/network/http_client.h"
#include "core/network/http_interceptor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "support/recording_analytics.h"
#include "fake_medical_reports.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Both ids are also written out in the scripted and expected paths, such as
// "/11/patients/1101/medical-reports/", so they have to change together.
constexpr qint64 kClinic = 11;
constexpr qint64 kPatient = 1101;

// Gives nullopt for a success and ignores its value, so results of different types, void included,
// can be compared in one way.
template <typename T>
std::optional<Failure> failureOf(const Result<T>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

// Keeps the receive time-out each request went out with.
class RecordingTimeouts final : public HttpInterceptor {
public:
    QList<std::pair<QString, std::optional<std::chrono::milliseconds>>> seen;
    QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options) override
    {
        // Noted as the request passes on its way out; the options go on unchanged.
        seen.append({options.path, options.receiveTimeout});
        co_return options;
    }
};

// Members are built from top to bottom and destroyed in reverse. The clocks therefore exist before
// the service that takes them, and the client goes before the tokens, status and preferences it
// was given.
class MedicalReportServiceTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Comes first because the client below is built with the service's base URL.
        ASSERT_TRUE(service.listen());
        // The 30 s receive time-out set here applies to requests that name none of their own; the
        // from-sample test relies on it.
        client = std::make_unique<ApiClient>(tokens, status, *preferences,
                                             HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime,
                                             clientTime);
        client->http().addInterceptor(timeouts);
        const QString phone = u"+9647701234567"_s;
        session.addUser(phone, Json{{"id", 5}, {"full_name", "Dr. Layla"}, {"is_physician", true}});
        const auto pair = session.signIn(phone);
        // The tokens go straight into the store and the status is set by hand, in place of a login
        // through the client.
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        // The repositories take the clinic from these preferences. Without a selection their calls
        // end in the no-clinic failure and send nothing.
        ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = kClinic}));
        auto reportRemote = std::make_shared<MedicalReportRemoteDataSourceImpl>(client->http());
        auto templateRemote = std::make_shared<MedicalReportTemplateRemoteDataSourceImpl>(client->http());
        reports = std::make_shared<MedicalReportRepositoryImpl>(reportRemote, preferences);
        templates = std::make_shared<MedicalReportTemplateRepositoryImpl>(templateRemote, preferences);
    }

    // The bytes of every logged body.
    QStringList bodies() const
    {
        // Raw text rather than parsed JSON, so key order, spacing and escapes are compared too. A
        // request without a body adds an empty entry.
        QStringList out;
        for (const auto& r : service.requests())
            out << QString::fromUtf8(r.raw);
        return out;
    }

    // Moves the fake's delays, while the clock below moves the client's time-outs. Being separate,
    // they can be advanced by different amounts.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakeMedicalReports fake{service, &session, serviceTime};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> client;
    std::shared_ptr<RecordingTimeouts> timeouts = std::make_shared<RecordingTimeouts>();
    std::shared_ptr<MedicalReportRepository> reports;
    std::shared_ptr<MedicalReportTemplateRepository> templates;
};

TEST_F(MedicalReportServiceTest, GenerationBodiesOverEveryBreadth)
{
    // No visit notes is sent as an explicit null; the key is not left out.
    const std::pair<VisitNotesBreadth, const char*> breadths[] = {
        {VisitNotesBreadth::none, "null"},
        {VisitNotesBreadth::recent1, "\"recent_1\""},
        {VisitNotesBreadth::recent3, "\"recent_3\""},
        {VisitNotesBreadth::all, "\"all\""},
    };
    for (const auto& [breadth, wire] : breadths) {
        // The prompt has spaces and a line break around it and two kinds of non-Latin digits. It
        // is sent as "Sick leave 3 days 2 🤒": trimmed, with ASCII digits and the emoji kept.
        ReportGenerationOptions options{u"  Sick leave ۳ days ٢ 🤒 \n"_s, ReportLanguage::ar, true, breadth, false, true, false};
        const auto draft = test::await(reports->generate(options, kPatient));
        ASSERT_TRUE(draft) << wire;
        EXPECT_EQ(draft->title, u"تقرير طبي"_s);
    }
    QStringList expected;
    // Whole bodies are expected, with visit_notes as the only part that differs between the four.
    for (const auto& [breadth, wire] : breadths)
        expected << uR"({"prompt":"Sick leave 3 days 2 🤒","language":"ar","patient_background":true,"visit_notes":%1,"vitals_history":false,"active_prescriptions":true,"lab_results":false})"_s
                        .arg(QString::fromLatin1(wire));
    EXPECT_EQ(bodies(), expected);
}

TEST_F(MedicalReportServiceTest, TitlesAreTrimmedAndBodiesSentUntouched)
{
    QString big;
    while (big.size() < 200 * 1024)
        big += u"Line of the report, with a tab\tand CRLF\r\n"_s;
    // Blank lines and spaces at both ends would be lost in a trim, and the CRLFs inside would
    // change if line ends were normalised. The text is over 200 * 1024 UTF-16 units long.
    big = u"\r\n\r\n  "_s + big + u"\r\n\r\n"_s;

    const auto saved = test::await(reports->saveReport(big, ReportLanguage::en, kPatient, u"  Leave  "_s, 11010, {}));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, big);
    // A title of spaces trims to an empty one and is still sent as "title":"", while the spaces
    // around the body stay.
    ASSERT_TRUE(test::await(reports->updateReport(u" body "_s, saved->id, u"   "_s)));
    ASSERT_TRUE(test::await(reports->signReport(saved->id, {})));
    const auto created = test::await(templates->createTemplate(u"\n[NAME] body \n"_s, u" Leave "_s));
    ASSERT_TRUE(created);
    ASSERT_TRUE(test::await(templates->updateTemplate(u" b "_s, *created->id, u" T "_s)));
    ASSERT_TRUE(test::await(templates->createFromSample(u"  A filled report\n"_s)));

    // The keys are added in the order the request writes them, since the dumped text is compared
    // as a whole.
    Json bigBody = Json::object();
    bigBody["visit_id"] = 11010;
    bigBody["title"] = "Leave";
    bigBody["language"] = "en";
    bigBody["body"] = toStd(big);
    const QStringList got = bodies();
    // Save, update, sign, create, update template and from-sample give one body each. The sign has
    // none, so its entry at index 2 is empty.
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[0], QString::fromStdString(bigBody.dump()));
    EXPECT_EQ(got.mid(1), (QStringList{uR"({"title":"","body":" body "})"_s, QString(),
                                       uR"({"title":"Leave","body":"\n[NAME] body \n"})"_s,
                                       uR"({"title":"T","body":" b "})"_s,
                                       uR"({"sample":"  A filled report\n"})"_s}));
    // Read back through the list, so this checks what the service stored and not the answer to the
    // sign.
    const auto signedOne = test::await(reports->getPatientReports(kPatient));
    ASSERT_TRUE(signedOne);
    EXPECT_EQ(signedOne->first().status, ReportStatus::signed_);
    EXPECT_TRUE(signedOne->first().token);
    EXPECT_TRUE(signedOne->first().signedAt);
}

TEST_F(MedicalReportServiceTest, ListShapes)
{
    const Json report = Json::parse(R"({"id":1,"visit_id":2,"patient_id":1101,"clinic_id":11,"title":"T"})");
    // Changes a copy, so the base report stays valid for the other cases.
    const auto with = [&](std::function<void(Json&)> change) {
        Json r = report;
        change(r);
        return r;
    };
    const struct {
        const char* what;
        Json answer;
        std::optional<int> count; // none: invalid_response
    } cases[] = {
        {"bare array", Json::array({report, report}), 2},
        {"wrapped with paging", Json{{"count", 2}, {"next", nullptr}, {"results", Json::array({report, report})}}, 2},
        {"empty object", Json::object(), std::nullopt},
        {"results null", Json{{"results", nullptr}}, std::nullopt},
        {"results an object", Json{{"results", report}}, std::nullopt},
        {"id as text", Json::array({with([](Json& r) { r["id"] = "1"; })}), std::nullopt},
        {"visit_id null", Json::array({report, with([](Json& r) { r["visit_id"] = nullptr; })}), std::nullopt},
        {"title a number", Json::array({with([](Json& r) { r["title"] = 5; })}), std::nullopt},
    };
    // One bad element fails the whole list: in the "visit_id null" case a good report comes first
    // and the result is still invalid_response. An object without a results array is a failure
    // too, not an empty list.
    for (const auto& c : cases) {
        // The script stands in for the fake's own answer to the request that follows.
        service.script(u"GET"_s, u"/11/patients/1101/medical-reports/"_s, FakeScript{.status = 200, .body = c.answer});
        const auto got = test::await(reports->getPatientReports(kPatient));
        if (c.count) {
            ASSERT_TRUE(got) << c.what;
            EXPECT_EQ(got->size(), *c.count) << c.what;
        } else {
            EXPECT_EQ(failureOf(got), Failure::invalidResponse()) << c.what;
        }
    }

    const struct {
        Json change;
        ReportStatus status;
        ReportLanguage language;
    } readings[] = {
        {Json::object(), ReportStatus::unsigned_, ReportLanguage::en},
        {Json{{"status", "signed"}, {"language", "ar"}}, ReportStatus::signed_, ReportLanguage::ar},
        {Json{{"status", "SIGNED"}, {"language", "AR"}}, ReportStatus::unsigned_, ReportLanguage::en},
        {Json{{"status", nullptr}, {"language", "fr"}}, ReportStatus::unsigned_, ReportLanguage::en},
    };
    // Only the exact lower-case values count. "SIGNED", "AR", "fr", null and a missing key all
    // fall back to unsigned and English without failing the report.
    for (const auto& r : readings) {
        Json one = report;
        // Merges the change over the base report, which has neither field, so the empty change
        // tests missing keys.
        one.update(r.change);
        const MedicalReport read = MedicalReportModel::fromJson(JsonView(one)).toEntity();
        EXPECT_EQ(read.status, r.status) << r.change.dump();
        EXPECT_EQ(read.language, r.language) << r.change.dump();
    }

    // Templates: the switch wraps lists; a global one and an id-less one.
    fake.wrapLists = true;
    fake.addTemplate(std::nullopt, u"Global"_s, u"g"_s);
    fake.addTemplate(kClinic, u"Own"_s, u"o"_s);
    const auto listed = test::await(templates->listTemplates());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    // The template added without a clinic reads as global, and a global one cannot be edited.
    EXPECT_TRUE(listed->at(0).isGlobal());
    EXPECT_FALSE(listed->at(0).isEditable());
    EXPECT_TRUE(listed->at(1).isEditable());
    const MedicalReportTemplate idless =
        MedicalReportTemplateModel::fromJson(JsonView(Json{{"clinic_id", 11}, {"title", "x"}})).toEntity();
    // It names a clinic, so it is not global, but without an id it cannot be edited either.
    EXPECT_FALSE(idless.isGlobal());
    EXPECT_FALSE(idless.isEditable());
}

TEST_F(MedicalReportServiceTest, FailuresAndTheMissingClinic)
{
    fake.generationFailure = u"REPORT_GENERATION_FAILED"_s;
    // The service's code reaches the caller unchanged within the failure.
    EXPECT_EQ(failureOf(test::await(reports->generate({}, kPatient))),
              (Failure{FailureKind::Validation, u"REPORT_GENERATION_FAILED"_s}));
    EXPECT_EQ(failureOf(test::await(templates->deleteTemplate(999))),
              (Failure{FailureKind::Server, u"TEMPLATE_NOT_FOUND"_s}));
    // The path pattern also matches 999, so the same delete that has just failed now succeeds,
    // although its answer is a bare JSON string.
    service.script(u"DELETE"_s, u"/11/medical-report-templates/{id}/"_s, FakeScript{.status = 200, .body = Json("ok")});
    EXPECT_EQ(failureOf(test::await(templates->deleteTemplate(999))), std::nullopt) << "any answer body";

    // Emptied after the calls above, so the last check in this test sees only what is sent without
    // a clinic.
    service.clearLog();
    ASSERT_TRUE(preferences->clear());
    // Five report calls and five template calls. Their result types differ, so each is reduced to
    // its optional failure to fit in one array.
    const std::function<std::optional<Failure>()> calls[] = {
        [&] { return failureOf(test::await(reports->getPatientReports(kPatient))); },
        [&] { return failureOf(test::await(reports->generate({}, kPatient))); },
        [&] { return failureOf(test::await(reports->saveReport({}, ReportLanguage::en, kPatient, {}, 1, {}))); },
        [&] { return failureOf(test::await(reports->updateReport({}, 1, {}))); },
        [&] { return failureOf(test::await(reports->signReport(1, {}))); },
        [&] { return failureOf(test::await(templates->listTemplates())); },
        [&] { return failureOf(test::await(templates->createTemplate({}, {}))); },
        [&] { return failureOf(test::await(templates->updateTemplate({}, 1, {}))); },
        [&] { return failureOf(test::await(templates->createFromSample(u"x"_s))); },
        [&] { return failureOf(test::await(templates->deleteTemplate(1))); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(call(), Failure::noClinicSelected());
    // The clinic is checked before anything goes on the network.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(MedicalReportServiceTest, TheFromSampleRequestWaitsTwoMinutes)
{
    // A plain request before the from-sample one and another after it show that the longer wait
    // belongs to that request alone.
    ASSERT_TRUE(test::await(templates->listTemplates()));
    ASSERT_TRUE(test::await(templates->createFromSample(u"A sample"_s)));
    ASSERT_TRUE(test::await(templates->createTemplate(u"b"_s, u"t"_s)));
    ASSERT_EQ(timeouts->seen.size(), 3);
    EXPECT_EQ(timeouts->seen[0].second, 30s) << "the client's default";
    EXPECT_EQ(timeouts->seen[1].first, u"/11/medical-report-templates/from-sample/"_s);
    EXPECT_EQ(timeouts->seen[1].second, 120s);
    EXPECT_EQ(timeouts->seen[2].second, 30s);

    // A from-sample answer after 45 s is still a success.
    fake.sampleDelay = 45s;
    std::optional<Result<MedicalReportTemplate>> answer;
    // The lambda has a name because a coroutine reads its captures from the lambda object, which
    // has to outlive the task.
    auto run = [&]() -> QCoro::Task<> { answer = co_await templates->createFromSample(u"Slow sample"_s); };
    // Not awaited here, as the test itself must move the clocks before the answer can come.
    auto task = run();
    // Three requests went out above, so the fourth is the slow one. Time moves only once it has
    // arrived; otherwise the advance could be over before the delay began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 4; }, 5000));
    // 44 s is past the default of 30 s but short of 120 s, so the request would have timed out
    // here without its own limit. The service's clock then covers the whole 45 s delay.
    clientTime.advance(44s);
    serviceTime.advance(45s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(*answer) << answer->error().code.toStdString();
}

TEST_F(MedicalReportServiceTest, TheTemplatesPageRoadThroughTheCubit)
{
    addDemoMedicalReports(fake);
    TemplateCubit cubit(std::make_shared<GetTemplatesUseCase>(templates), std::make_shared<CreateTemplateUseCase>(templates),
                        std::make_shared<CreateTemplateFromSampleUseCase>(templates),
                        std::make_shared<UpdateTemplateUseCase>(templates),
                        std::make_shared<DeleteTemplateUseCase>(templates));
    test::await(cubit.load());
    ASSERT_EQ(cubit.state().templates.size(), 4);
    test::await(cubit.createTemplate(u"[NAME] is fit."_s, u" Fitness "_s));
    ASSERT_EQ(cubit.state().actionStatus, TemplateActionStatus::success);
    // A created template is put first, so this is the id the service gave it.
    const qint64 id = *cubit.state().templates.first().id;
    cubit.resetAction();
    test::await(cubit.updateTemplate(u"[NAME] is fit to travel."_s, id, u"Travel"_s));
    // The update changes the row where it stands.
    EXPECT_EQ(cubit.state().templates.first().title, u"Travel"_s);
    cubit.resetAction();
    test::await(cubit.createFromSample(u"Ali was seen today.\nRest 2 days."_s));
    EXPECT_EQ(cubit.state().lastOp, TemplateOp::fromSample);
    // Four demo templates, the created one and the one from the sample; the delete below brings
    // this to 5.
    EXPECT_EQ(cubit.state().templates.size(), 6);
    cubit.resetAction();
    test::await(cubit.deleteTemplate(id));
    EXPECT_EQ(cubit.state().actionStatus, TemplateActionStatus::success);
    EXPECT_EQ(cubit.state().templates.size(), 5);
    // The service holds the same number as the cubit shows, so the delete happened on both sides.
    EXPECT_EQ(fake.templatesOf(kClinic).size(), 5);
}

// The tab over the real holders and the local service: write, generate,
// edit, a refused sign, sign and share, print.
TEST_F(MedicalReportServiceTest, TheReportsTabWritesSignsAndPrintsAReport)
{
    // This switch is global, so the test turns it on again at its end.
    Motion::setEnabled(false);
    auto reportsBloc = std::make_shared<MedicalReportBloc>(
        std::make_shared<GetPatientReportsUseCase>(reports), std::make_shared<GenerateReportUseCase>(reports),
        std::make_shared<SaveReportUseCase>(reports), std::make_shared<UpdateReportUseCase>(reports),
        std::make_shared<SignReportUseCase>(reports), std::make_shared<test::RecordingAnalytics>(),
        SecureRandom::instance());
    auto paperSizes = std::make_shared<PaperSizeService>(store);
    // Saved beforehand, so the print job's format can be checked against a known size.
    ASSERT_TRUE(test::await(paperSizes->save(PaperSize::a4)));
    auto printer = std::make_shared<RecordingPrintService>();
    MedicalReportServices services;
    // Builds a new cubit on each call, over the fixture's template repository.
    services.templates = [this] {
        return std::make_shared<TemplateCubit>(
            std::make_shared<GetTemplatesUseCase>(templates), std::make_shared<CreateTemplateUseCase>(templates),
            std::make_shared<CreateTemplateFromSampleUseCase>(templates),
            std::make_shared<UpdateTemplateUseCase>(templates), std::make_shared<DeleteTemplateUseCase>(templates));
    };
    services.printing = SheetPrinting{paperSizes, printer, preferences};
    services.clock = std::make_shared<test::VirtualTime>();

    QWidget window;
    window.resize(1100, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    // The scope wraps the holder and the tab is given the scope, so they are built in that order.
    // The function hands out the one shared bloc.
    auto* scope = new MedicalReportScope([reportsBloc] { return reportsBloc; }, services, kPatient, 41, u"female"_s,
                                         holder);
    layout->addWidget(scope);
    auto* tab = new MedicalReportTab(*scope, kPatient, 11010, std::nullopt, false, u"Sara Ahmed"_s, 41, u"female"_s,
                                     holder);
    column->addWidget(tab);
    window.show();
    // The list comes over HTTP, so the tab needs the event loop to run before it shows its
    // content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->section() == MedicalReportTab::Section::content; }, 5000));
    EXPECT_EQ(tab->emptyTitle(), u"No reports yet"_s);

    // Looked up afresh each time. It is null when no modal is open and also when the modal on top
    // holds something else, such as the sign confirmation.
    const auto composer = [&]() -> MedicalReportComposer* {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<MedicalReportComposer*>(modal->content()) : nullptr;
    };
    const auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); };
    // Clicks sign in the composer, waits until the modal on top no longer holds the composer, then
    // confirms. A failed ASSERT leaves only this lambda.
    const auto confirmSign = [&] {
        click(composer()->signButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ResponsiveModal::current(&window)->content() != composer(); }, 2000));
        auto* confirm = qobject_cast<ReportSignConfirm*>(ResponsiveModal::current(&window)->content());
        ASSERT_TRUE(confirm);
        click(confirm->signButton());
    };
    click(tab->composeButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer() != nullptr; }, 2000));
    // Kept as a pointer because composer() gives null while the confirmation is on top.
    MedicalReportComposer* c = composer();
    c->promptField()->input()->setFocus();
    QTest::keyClicks(c->promptField()->input(), u"Sick leave for 3 days"_s);
    click(c->generateButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->phase() == MedicalReportComposer::Phase::draft; }, 5000));
    EXPECT_EQ(c->titleField()->text(), u"Medical report"_s);
    // Moved to the end so that the typed words follow the generated text; the body is checked for
    // that ending after the sign.
    c->bodyField()->input()->moveCursor(QTextCursor::End);
    QTest::keyClicks(c->bodyField()->input(), u" Seen today."_s);

    // The service refuses the first sign; the saved report stays current.
    service.script(u"POST"_s, u"/11/medical-reports/{reportId}/sign/"_s,
                   FakeScript{403, Json{{"code", "PERMISSION_DENIED"}}});
    // Signing an unsaved draft saves it first. Only the sign is scripted to fail, so the save goes
    // through.
    confirmSign();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->errorText().has_value(); }, 5000));
    // The service's code is shown as a sentence for the user.
    EXPECT_EQ(*c->errorText(), u"You don't have permission to do this. A clinic manager can grant it."_s);
    ASSERT_TRUE(c->currentReport());
    // Kept from the first try, to show below that the second one signs this same report.
    const qint64 id = c->currentReport()->id;
    ASSERT_EQ(tab->cards().size(), 1) << "the saved draft is listed at once";
    EXPECT_EQ(tab->cards()[0]->badgeTexts().first(), u"Draft"_s);

    confirmSign();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->phase() == MedicalReportComposer::Phase::share; }, 5000));
    EXPECT_EQ(service.countOf(u"POST"_s, u"/11/patients/1101/medical-reports/"_s), 1) << "saved once";
    // The refused sign and the accepted one, both for the id of the single save.
    EXPECT_EQ(service.countOf(u"POST"_s, u"/11/medical-reports/%1/sign/"_s.arg(id)), 2);
    ASSERT_TRUE(c->publicLink());
    // The link is built from the token that the signed report carries.
    EXPECT_EQ(*c->publicLink(), ApiEndpoints::medicalReportPublicView(*c->currentReport()->token));
    EXPECT_TRUE(c->currentReport()->body.endsWith(u" Seen today."_s));

    click(c->printButton());
    // Waits for the end of printing as well as for the job, so the dialog is idle when Done is
    // clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer->jobs.empty() && !c->printing(); }, 5000));
    EXPECT_EQ(printer->jobs[0].jobName, u"medical-report-%1"_s.arg(id));
    EXPECT_EQ(printer->jobs[0].initialFormat, PageFormat::a4());
    click(c->doneButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer() == nullptr; }, 2000));
    // The sign changed the listed card from draft to signed and did not add a second one.
    ASSERT_EQ(tab->cards().size(), 1);
    EXPECT_EQ(tab->cards()[0]->badgeTexts().first(), u"Signed"_s);
    // Deleting null does nothing, so this works whether or not a snackbar is still showing.
    delete AppSnackbar::current();
    Motion::setEnabled(true);
}

} // namespace
