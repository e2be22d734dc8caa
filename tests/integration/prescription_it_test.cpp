// A visit's prescription through the tab, its holder, use cases and
// repositories over the REST client, against the local test service: sign,
// print through the recording print service, send, a second send within
// five minutes refused, a send once they passed, revoke; the service's
// request log is the sequence.
#include "core/time/random_source.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/print/sheet_test_support.h"
#include "core/theme/motion.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "features/prescribing/data/datasources/prescription_remote_data_source.h"
#include "features/prescribing/data/repositories/prescription_repository_impl.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/prescription_controls.h"
#include "features/prescribing/presentation/widgets/prescription_preview.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "features/medicine/data/datasources/medicine_remote_data_source.h"
#include "features/medicine/data/repositories/medicine_repository_impl.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"
#include "fake_medicine.h"
#include "fake_prescriptions.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/recording_analytics.h"
#include "support/signed_in_service.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

// These three ids build the request paths checked at the end:
// "/11/patients/1101/visits/11010/prescriptions/".
constexpr qint64 kRxClinic = 11;
constexpr qint64 kRxPatient = 1101;
constexpr qint64 kRxVisit = 11010;
const QString kRxDoctorPhone = QStringLiteral("+9647701234567");

// Takes the place of the visit page's holder: it starts with one loaded state and has no method of
// its own to change it, so the patient, the visit and the rights stay fixed while the tab works.
class StubVisitPage final : public Cubit<ActiveVisitState> {
public:
    explicit StubVisitPage(ActiveVisitLoaded page) : Cubit(ActiveVisitState(std::move(page))) {}
};

class PrescriptionIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        // The order matters: the service listens, the client signs in, and after that the
        // repositories can be built on the client's connection.
        ASSERT_TRUE(service.listen());
        ASSERT_TRUE(client.signIn(service, session, kRxDoctorPhone,
                                  Json{{"id", 5}, {"full_name", "Dr. Layla"}, {"is_physician", true}},
                                  ClinicSelection{.id = kRxClinic, .name = QStringLiteral("Nour Clinic")}, time));
        // Saved before a tab is opened, because the size is read from this service when printing.
        // The print job is later expected to be A5.
        ASSERT_TRUE(test::await(paperSizes->save(PaperSize::a5)));
        repository = std::make_shared<PrescriptionRepositoryImpl>(
            std::make_shared<PrescriptionRemoteDataSourceImpl>(client.api->http()), client.preferences);
        catalogue = std::make_shared<MedicineRepositoryImpl>(
            std::make_shared<MedicineRemoteDataSourceImpl>(client.api->http()));
        // An unsigned prescription with one drug, filed ten minutes before the virtual present.
        // The drug's name is among the words looked for on the printed sheet.
        prescriptions.add(kRxClinic, kRxPatient, kRxVisit,
                          Json::array({Json{{"drug_name_override", "Zinc drops"}, {"dosage_form", "syrup"},
                                            {"frequency", "twice_daily"}, {"dose", "5 ml"}, {"duration", "10 days"},
                                            {"notes", "After meals"}}}),
                          time.now().addSecs(-600));
    }
    void TearDown() override
    {
        // The tabs go first, while the repositories, the clock and the print service they use are
        // still there. The snackbar may be null, which delete accepts, and the motion setting is
        // restored for the tests that follow.
        tabs.clear();
        delete AppSnackbar::current();
        Motion::setEnabled(true);
    }

    // A visit page's tab with its own holder, loaded from the service as the
    // page loads it.
    struct Tab {
        // Declared before the window and therefore destroyed after it. The tab holds this bloc
        // through a pointer that does not own it, so the bloc must outlive the widgets.
        std::unique_ptr<PrescriptionBloc> bloc;
        std::unique_ptr<QWidget> window;
        PrescriptionTab* tab = nullptr;
        // Looked up on each call, so a test does not keep the old buttons if the preview is built
        // again.
        PreviewActions* actions() const { return tab->editor()->preview()->actions(); }
    };
    // Opens another page on the same prescription, with its own holder and window but the shared
    // repositories, clock and printer. The second call stands for a page that knows nothing of
    // what the first one sent. The returned reference stays valid when more tabs are added,
    // because the vector holds pointers and moves just those.
    Tab& openTab()
    {
        const auto fetched = test::await(repository->fetchForPatient(kRxPatient));
        // This function returns a reference, and the ASSERT macros need a void function, so
        // failures are recorded with EXPECT. The empty prescription below lets the code go on
        // without reading a failed result.
        EXPECT_TRUE(fetched && fetched->size() == 1);
        const Prescription held = fetched ? fetched->value(0) : Prescription{};
        auto t = std::make_unique<Tab>();
        // The virtual clock is passed twice, for reading the time and for running timers, so the
        // countdown moves just when the test advances it.
        t->bloc = std::make_unique<PrescriptionBloc>(
            std::make_shared<CreatePrescriptionUseCase>(repository),
            std::make_shared<UpdatePrescriptionUseCase>(repository),
            std::make_shared<SignPrescriptionUseCase>(repository),
            std::make_shared<RevokePrescriptionUseCase>(repository),
            std::make_shared<SendPrescriptionUseCase>(repository), std::make_shared<GetPatientPrescriptionsUseCase>(repository),
            std::make_shared<CheckDrugInteractionsUseCase>(catalogue), analytics, time, time, SecureRandom::instance());
        t->bloc->add(PrescriptionLoaded{held});
        // The same visit is both current and selected, so the tab treats it as the open visit and
        // not as one from the past.
        ActiveVisitLoaded page;
        page.patient.id = kRxPatient;
        page.patient.fullName = QStringLiteral("Sara Ali");
        page.patient.gender = QStringLiteral("female");
        page.patient.age = 34;
        page.currentVisitId = kRxVisit;
        page.selectedVisitId = kRxVisit;
        // The rights the page carries for the signed-in doctor. The steps of the test cover
        // reading, editing and signing.
        const QSet<QString> rights{QStringLiteral("prescription.read"), QStringLiteral("prescription.write"),
                                  QStringLiteral("prescription.sign")};
        page.capabilities = ClinicCapabilities(rights, true);
        page.prescriptionsByVisit.insert(kRxVisit, held);
        PrescriptionTabServices services;
        // A shared pointer made from an empty owner just carries the address: it neither counts
        // references nor deletes. Tab::bloc remains the owner. The clock and the timers are passed
        // on the same way below, since they are a member of the fixture.
        services.prescriptions = std::shared_ptr<PrescriptionBloc>(std::shared_ptr<void>(), t->bloc.get());
        services.visit = std::make_shared<StubVisitPage>(page);
        // Local copies let the search factory capture the repository and the clock themselves
        // instead of the whole fixture.
        auto medicine = catalogue;
        auto* clock = &time;
        services.search = {[medicine, clock] {
                               return std::make_shared<MedicineSearchCubit>(
                                   std::make_shared<SearchMedicinesUseCase>(medicine), *clock);
                           },
                           std::shared_ptr<TimerSource>(std::shared_ptr<void>(), clock)};
        services.clock = std::shared_ptr<Clock>(std::shared_ptr<void>(), clock);
        services.timers = std::shared_ptr<TimerSource>(std::shared_ptr<void>(), clock);
        // The test keeps the same recording printer, so it can read the finished job and its PDF
        // instead of sending anything to a real one.
        services.printing = {paperSizes, printer, client.preferences};
        services.analytics = analytics;
        t->window = std::make_unique<QWidget>();
        t->window->setLocale(QLocale(QLocale::English));
        t->window->resize(1100, 900);
        auto* layout = new QVBoxLayout(t->window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The tab starts from the drug lines of the fetched prescription, the same one the bloc
        // and the visit page were given, so the three agree from the start.
        t->tab = new PrescriptionTab(prescriptionDrugsOf(held.lineItems), false, services, t->window.get());
        layout->addWidget(t->tab);
        t->window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(t->window.get()));
        // Stored once it is complete. After the move t is empty, so the result is taken from the
        // vector.
        tabs.push_back(std::move(t));
        return *tabs.back();
    }

    // Waits on the real exchange with the service.
    static bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    static bool idle(const Tab& t)
    {
        // Also returns at once when no action was started, so it shows just that nothing is
        // running. Each caller checks separately what the action led to.
        return until([&] { return t.bloc->state().actionStatus != PrescriptionActionStatus::inProgress; });
    }
    static void click(QWidget* w)
    {
        // Pending layout work is done first, so that the centre of the widget is where it will be
        // pressed. The second pass lets the click's queued effects run before the caller looks.
        QApplication::processEvents();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // "POST /11/…/1/sign/" per prescription request, without "/api".
    QStringList requests() const
    {
        // Requests outside the prescriptions, such as those for medicines, are left out, so the
        // expected list holds just the steps of this story.
        QStringList out;
        for (const LoggedRequest& r : service.requests())
            if (r.path.contains(u"/prescriptions/"))
                out << r.method + u' ' + r.path.mid(4);
        return out;
    }
    // Without a snackbar the text is empty, so a missing message fails a comparison instead of
    // reading a null pointer.
    QString toast() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }

    // The countdown is computed from this clock. Waiting on the service takes real time but does
    // not move it, so labels such as "5:00" are exact.
    test::VirtualTime time{QDateTime(QDate(2026, 6, 10), QTime(9, 0), QTimeZone::utc())};
    FakeService service{time};
    FakeSession session{service, time};
    FakePrescriptions prescriptions{service, &session, time};
    FakeMedicine medicine{service, &session};
    test::SignedInClient client;
    // Reads client.store in its initializer, so it must stay below client.
    std::shared_ptr<PaperSizeService> paperSizes = std::make_shared<PaperSizeService>(client.store);
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<PrescriptionRepository> repository;
    std::shared_ptr<MedicineRepository> catalogue;
    // Declared last, so the tabs are destroyed before everything they use.
    std::vector<std::unique_ptr<Tab>> tabs;
};

TEST_F(PrescriptionIntegrationTest, SignPrintSendARefusedSecondSendAndRevoke)
{
    Tab& first = openTab();
    // One press gives two requests, as the log at the end shows: a PATCH that saves the
    // prescription, then the sign. What is signed is therefore what the page holds.
    click(first.actions()->signButton());
    ASSERT_TRUE(idle(first));
    ASSERT_EQ(first.bloc->state().status(), PrescriptionStatus::Signed);
    EXPECT_EQ(toast(), QStringLiteral("Signed"));
    // A copy, so the id and token stay at hand while later actions replace the bloc's state.
    const Prescription issued = *first.bloc->state().prescription;
    ASSERT_TRUE(issued.token);
    EXPECT_FALSE(prescriptions.prescription(issued.id)["signed_at"].is_null());

    // The printed A5 sheet names the patient, the drug and the clinic.
    click(first.actions()->printButton());
    // The wait is on the recorded job and not on idle(), since the sheet goes to the print service
    // and not through an action on the prescription.
    ASSERT_TRUE(until([&] { return !printer->jobs.empty(); }));
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0].jobName, QStringLiteral("prescription-%1").arg(issued.id));
    EXPECT_EQ(printer->jobs[0].format, PageFormat::a5());
    // Holds the PDF and the picture made from it, and removes both at the end of the test.
    QTemporaryDir dir;
    const QString pdf = test::writeSheetFile(dir, QStringLiteral("rx.pdf"), printer->jobs[0].pdf);
    ASSERT_FALSE(pdf.isEmpty());
    // The dash makes pdftotext write to standard output, which runTool hands back. The words are
    // thus read from the finished PDF and not from the widgets.
    const QString printed = test::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(printed.contains(QStringLiteral("Sara Ali"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Zinc drops"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Nour Clinic"))) << printed.toStdString();
    // Its code leads to the copy the service signed.
    const QString picture = dir.filePath(QStringLiteral("rx"));
    // The page is drawn at 400 dots per inch so that the code is sharp enough to read. With
    // -singlefile no page number is added, so the file is called rx.png, the name used below.
    test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("400"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, picture});
    const QString code =
        test::runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), picture + u".png"});
    const Json stored = prescriptions.prescription(issued.id);
    // The expected link is built from the token the service has stored, not from the client's
    // copy. trimmed() removes the line end that zbarimg writes, and --raw has already left out the
    // name of the code type.
    EXPECT_EQ(code.trimmed(), ApiEndpoints::prescriptionPublicView(toQString(stored["token"].get<std::string>())));

    ShareButton* share = first.actions()->shareButton();
    click(share->button());
    ASSERT_TRUE(idle(first));
    EXPECT_EQ(first.bloc->state().actionStatus, PrescriptionActionStatus::success);
    EXPECT_EQ(prescriptions.sendsOf(issued.id), 1);
    EXPECT_EQ(toast(), QStringLiteral("Prescription sent to the patient"));
    // The clock has not moved since the send, so the whole five minutes remain.
    EXPECT_EQ(share->button()->label(), QStringLiteral("Resend in 5:00"));

    // Within five minutes this tab holds a second send back itself ...
    time.advance(60s);
    EXPECT_EQ(share->button()->label(), QStringLiteral("Resend in 4:00"));
    // The button is still counting, so the press sends nothing: the label stays the same, and the
    // log has no request for it.
    click(share->button());
    ASSERT_TRUE(idle(first));
    EXPECT_EQ(share->button()->label(), QStringLiteral("Resend in 4:00"));
    // ... and another visit page that has not sent is refused by the service,
    // which starts that page's countdown too.
    Tab& second = openTab();
    ShareButton* otherShare = second.actions()->shareButton();
    EXPECT_EQ(otherShare->button()->label(), QStringLiteral("Send to patient"));
    click(otherShare->button());
    ASSERT_TRUE(idle(second));
    // The request did reach the service and is in the log, but it was refused, so the number of
    // sends stays at one.
    EXPECT_EQ(prescriptions.sendsOf(issued.id), 1);
    EXPECT_EQ(toast(),
              QStringLiteral("This prescription was sent recently. Please wait a few minutes before sending again."));
    // This page counts five minutes from the refusal, while the first page stands at four minutes
    // since its own send.
    EXPECT_EQ(otherShare->button()->label(), QStringLiteral("Resend in 5:00"));

    // Once five minutes have passed since the send, the first page sends again.
    time.advance(240s);
    EXPECT_FALSE(share->isCountingDown());
    EXPECT_FALSE(share->timerRunning());
    EXPECT_EQ(share->button()->label(), QStringLiteral("Send to patient"));
    click(share->button());
    ASSERT_TRUE(idle(first));
    EXPECT_EQ(first.bloc->state().actionStatus, PrescriptionActionStatus::success);
    // Read from the service, which accepts the new send at the same instant the button becomes
    // free.
    EXPECT_EQ(prescriptions.sendsOf(issued.id), 2);

    click(first.actions()->revokeButton());
    // Revoking asks first. The question is looked up by the first page's window because the second
    // page is open too.
    ResponsiveModal* question = ResponsiveModal::current(first.window.get());
    ASSERT_NE(question, nullptr);
    click(question->content()->findChild<QWidget*>(QStringLiteral("revokeConfirmButton")));
    ASSERT_TRUE(idle(first));
    EXPECT_EQ(first.bloc->state().status(), PrescriptionStatus::Revoked);
    EXPECT_EQ(toast(), QStringLiteral("Revoked"));
    EXPECT_FALSE(prescriptions.prescription(issued.id)["revoked_at"].is_null());

    const QString base = QStringLiteral("/11/patients/1101/visits/11010/prescriptions/");
    const QString one = base + QString::number(issued.id);
    // The two GET lines are the two pages being opened. The three sends are the accepted one, the
    // refused one from the second page and the accepted repeat. The press during the countdown
    // would show as a fourth, and the revoke appears once, after it was confirmed.
    EXPECT_EQ(requests(), (QStringList{
                              QStringLiteral("GET /11/patients/1101/prescriptions/"),
                              QStringLiteral("PATCH ") + one + u'/',
                              QStringLiteral("POST ") + one + u"/sign/",
                              QStringLiteral("POST ") + one + u"/send/",
                              QStringLiteral("GET /11/patients/1101/prescriptions/"),
                              QStringLiteral("POST ") + one + u"/send/",
                              QStringLiteral("POST ") + one + u"/send/",
                              QStringLiteral("POST ") + one + u"/revoke/",
                          }))
        << requests().join(u'\n').toStdString();
}

} // namespace
