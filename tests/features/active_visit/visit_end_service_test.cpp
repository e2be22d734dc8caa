// The visit page against the local test service: ending a visit by how the
// page was opened (the visit closed or the queue entry completed, the page
// closing or staying), and the waiting pill following the queue's frames.
#include "core/time/random_source.h"
#include "features/active_visit/active_visit_fakes.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/active_visit/presentation/widgets/visit_top_bar.h"
#include "features/active_visit/presentation/pages/active_visit_windows_page.h"
#include "features/prescribing/scripted_repositories.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/queue/queue_service_fixture.h"

#include "core/theme/motion.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "fake_patients.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace orv {
namespace {

using namespace std::chrono_literals;
using test::visit::endVisitDialog;

// Builds a visit record as the service stores it. A null closing time makes the visit open and a
// text makes it closed, which decides whether the page offers to end it.
Json visitEndServiceServiceVisit(qint64 id, qint64 patient, const char* createdAt, Json closedAt)
{
    return Json{{"id", id},         {"patient", patient}, {"clinic", 11},  {"created_by", 101}, {"title", nullptr},
                {"title_overridden_at", nullptr}, {"created_at", createdAt}, {"closed_at", closedAt},
                {"notes", Json::array()}, {"attachments", Json::array()}};
}

// One document per patient: its answer is the last of the page's first
// requests, so a test can wait for it and leave nothing in flight.
Json documents(qint64 patient)
{
    // Ids follow from the patient's, so patient 5 gets document 50 with uuid "doc-5" and no two
    // patients share one.
    return Json::array({Json{{"id", patient * 10}, {"source", "patient"}, {"uuid", "doc-" + std::to_string(patient)},
                             {"visit_id", nullptr}, {"file_name", "scan.pdf"}, {"created_at", "2026-01-01T08:00:00Z"},
                             {"mime_type", "application/pdf"}, {"file_size", 1000}, {"uploaded_by_user_id", 101},
                             {"uploaded_by_display", "Dr. Layla Hassan"}, {"label", nullptr}, {"description", nullptr}}});
}

// Runs the page over real repositories against the local service, with prescriptions and medicines
// scripted. The patients are stored in the service first, then the queue store is made and
// watched, and a test opens pages with openPage. Tests act on the page and check the outcome in
// the service's own records as well as on screen.
class VisitEndServiceTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the preferences, the connection and the clock used below
        // come from it.
        QueueServiceFixture::SetUp();
        Motion::setEnabled(false);
        // The service's doctor: reads the file and closes visits.
        ASSERT_TRUE(preferences->saveClinic(
            {.id = 11, .permissions = {QStringLiteral("patient.read_profile"), QStringLiteral("visit.close")}}));
        patientRepository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime), preferences);
        // Stores a patient in clinic 11 together with the document that openPage waits for.
        auto person = [&](qint64 id, const char* name, Json visits) {
            patients.addPatient(11, Json{{"id", id}, {"full_name", name}, {"phone", "+9647701112222"},
                                         {"gender", "male"}, {"age", 41}, {"visits", std::move(visits)},
                                         {"documents", documents(id)}});
        };
        // Ali has an open visit, 70, while Huda's single visit, 80, was closed long ago; the two
        // cases of ending a visit rest on this difference.
        person(5, "Ali Hassan", Json::array({visitEndServiceServiceVisit(70, 5, "2026-03-01T08:30:00Z", nullptr)}));
        person(6, "Huda Salih", Json::array({visitEndServiceServiceVisit(80, 6, "2025-03-01T08:30:00Z", "2025-03-01T09:30:00Z")}));
        store = makeStore();
        // The listener does nothing, but holding its subscription keeps the queue watched before a
        // page exists, so the tests can wait for the waiting count to change.
        watching = store->watchQueue().listen([](const QueueStreamState&) {});
    }
    void TearDown() override
    {
        // Taken down from the user to the used: the page, then the subscription, then the store
        // they both draw on.
        delete page;
        watching = Subscription();
        store.reset();
        Motion::setEnabled(true);
    }

    // Replaces the page with a new one for these arguments and returns once its first requests
    // have answered. It can be called several times in a test.
    void openPage(ActiveVisitPageArgs args)
    {
        auto bloc = std::make_shared<ActiveVisitBloc>(
            std::make_shared<GetPatientProfileUseCase>(patientRepository),
            std::make_shared<UpdateVisitTitleUseCase>(patientRepository),
            std::make_shared<DeleteVisitUseCase>(patientRepository),
            std::make_shared<GetPatientPrescriptionsUseCase>(std::make_shared<test::visit::Prescriptions>()),
            preferences, std::make_shared<WatchWaitingCountUseCase>(store),
            std::make_shared<UploadVisitAttachmentUseCase>(patientRepository),
            std::make_shared<GetVisitAttachmentUrlUseCase>(patientRepository),
            std::make_shared<DeleteVisitAttachmentUseCase>(patientRepository),
            std::make_shared<GetPatientAttachmentsUseCase>(patientRepository),
            std::make_shared<GetPatientAttachmentUrlUseCase>(patientRepository),
            std::make_shared<DeletePatientAttachmentUseCase>(patientRepository), nullptr, AcceptedWrites(), clientTime,
            clientTime);
        // The prescription side answers from scripts, so it puts no requests of its own to the
        // service.
        auto rxRepo = std::make_shared<test::ScriptedPrescriptions>();
        auto medicine = std::make_shared<test::ScriptedMedicine>();
        auto rx = std::make_shared<PrescriptionBloc>(
            std::make_shared<CreatePrescriptionUseCase>(rxRepo), std::make_shared<UpdatePrescriptionUseCase>(rxRepo),
            std::make_shared<SignPrescriptionUseCase>(rxRepo), std::make_shared<RevokePrescriptionUseCase>(rxRepo),
            std::make_shared<SendPrescriptionUseCase>(rxRepo), std::make_shared<GetPatientPrescriptionsUseCase>(rxRepo), std::make_shared<CheckDrugInteractionsUseCase>(medicine),
            analytics, clientTime, clientTime, SecureRandom::instance());
        ActiveVisitPageServices services;
        // Stands in for closing the window: it records the result, so a test can tell a page that
        // asked to close from one that stayed.
        services.close = [this](std::optional<bool> result) { closes << result; };
        services.closeVisit = std::make_shared<CloseVisitUseCase>(patientRepository);
        // Completing an entry goes through the same store that feeds the waiting pill, so the
        // count follows from it.
        services.completeEntry = std::make_shared<CompleteQueueEntryUseCase>(store);
        // A shared pointer with an empty owner points at the fixture's clock without owning it, so
        // the page's release of it deletes nothing. The fixture must therefore outlive the page.
        services.clock = std::shared_ptr<Clock>(std::shared_ptr<void>(), &clientTime);
        services.preferences = preferences;
        // The old page is deleted before the record is cleared, so what is recorded from here on
        // comes from the new page.
        delete page;
        closes.clear();
        page = new ActiveVisitWindowsPage(std::move(args), bloc, rx, std::move(services), false);
        page->resize(1280, 800);
        page->show();
        // Being loaded is not enough, as the documents arrive later. A patient without documents
        // would never meet this condition.
        waitUntil([&] {
            const auto* loaded = page->bloc().state().get<ActiveVisitLoaded>();
            return loaded && !loaded->patientAttachments.isEmpty();
        });
    }
    // What the queue would already know of the patient. The name differs from the stored ones, so
    // the two sources can be told apart.
    VisitPatientSeed seed(qint64 patient) const
    {
        return {patient, 11, QStringLiteral("Seed"), QStringLiteral("+9647701112222"), QStringLiteral("male"), 41};
    }
    // Looked up anew at each call and null when the view has no such button, which is how the
    // tests see that there is nothing to end.
    QWidget* endButton() const { return page->currentView()->findChild<QWidget*>(QStringLiteral("endVisitButton")); }
    // Reads the service's record and not the page's state, so it shows what was really stored. An
    // open visit and an unknown one both give an empty text.
    QString closedAt(qint64 patient, qint64 visit) const
    {
        const Json stored = patients.patient(11, patient);
        for (const Json& v : stored["visits"])
            if (v["id"] == visit && v["closed_at"].is_string())
                return QString::fromStdString(v["closed_at"].get<std::string>());
        return {};
    }
    // Null when the current view has no pill, so the waits below check the pointer before the
    // text.
    WaitingCountPill* pill() const { return page->currentView()->findChild<WaitingCountPill*>(); }

    fake::FakePatients patients{service, &session};
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    std::shared_ptr<PatientRepositoryImpl> patientRepository;
    std::shared_ptr<QueueRepositoryImpl> store;
    Subscription watching;
    ActiveVisitWindowsPage* page = nullptr;
    QList<std::optional<bool>> closes;
};

TEST_F(VisitEndServiceTest, EndingAVisitClosesItOrCompletesTheEntryByHowThePageWasOpened)
{
    // The entry is made by name alone, so its patient is set in the booking afterwards to match
    // the file the page will load.
    const qint64 withVisit = addEntry("in_progress", "Ali Hassan").id;
    bookings.find(11, withVisit)->patient = 5;
    const qint64 withoutVisit = addEntry("waiting", "Huda Salih").id;
    bookings.find(11, withoutVisit)->patient = 6;
    // Just Huda's entry counts: Ali's is in progress and no longer waiting.
    waitUntil([&] { return store->waitingCount() == 1; });

    // The inputs come first, then what should happen to the visit, the queue entry and the page.
    struct Case {
        const char* name;
        ActiveVisitPageArgs args;
        qint64 patient, visit;
        bool closesVisit;
        const char* entryState;
        bool pageCloses;
    };
    // With an open visit it is the visit that closes, and the queue entry stays in progress.
    // Without one the entry itself is completed. The page closes both times.
    const Case cases[] = {
        {"queue entry and open visit", {withVisit, 5, false, seed(5)}, 5, 70, true, "in_progress", true},
        {"queue entry, no visit", {withoutVisit, 6, false, seed(6)}, 6, 80, false, "done", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Visit 80 is closed from the start, so its earlier state has to be known to judge the
        // later one.
        const QString before = closedAt(c.patient, c.visit);
        openPage(c.args);
        ASSERT_NE(endButton(), nullptr);
        QTest::mouseClick(endButton(), Qt::LeftButton);
        EndVisitDialog* dialog = nullptr;
        // The dialog is polled for and not expected at once, and the pointer is kept for the click
        // below.
        waitUntil([&] { return (dialog = endVisitDialog()) != nullptr; });
        // Runs the events posted while the dialog opened, before the click is aimed at its button.
        QApplication::processEvents();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        waitUntil([&] { return !endVisitDialog(); });
        // The dialog can be gone before the page asks to close, so that is waited for separately.
        if (c.pageCloses)
            waitUntil([&] { return !closes.isEmpty(); });
        // An empty closing time is expected just for a visit that was open and should stay so.
        // Visit 70 is to be closed, so not empty; visit 80 was closed before, so not empty either.
        EXPECT_EQ(closedAt(c.patient, c.visit).isEmpty(), !c.closesVisit && before.isEmpty());
        EXPECT_EQ(bookings.find(11, c.args.queueEntryId.value())->state, QString::fromLatin1(c.entryState));
        EXPECT_EQ(closes.size(), c.pageCloses ? 1 : 0);
    }
    // The completed entry left the queue the page's pill counts.
    EXPECT_EQ(store->waitingCount(), 0);

    // From the patient file: the visit closes and the page stays, the visit now a past one.
    patients.addPatient(11, Json{{"id", 7}, {"full_name", "Samir Naji"}, {"phone", "+9647703334444"},
                                 {"gender", "male"}, {"age", 52}, {"documents", documents(7)},
                                 {"visits", Json::array({visitEndServiceServiceVisit(90, 7, "2026-03-02T08:30:00Z", nullptr)})}});
    // No queue entry and no seed: the page has the patient's id alone and must load the rest.
    openPage({std::nullopt, 7, true, std::nullopt});
    QTest::mouseClick(endButton(), Qt::LeftButton);
    EndVisitDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = endVisitDialog()) != nullptr; });
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    waitUntil([&] { return !endVisitDialog(); });
    // The page stays and drops the button once it has no open visit; waiting for this also gives
    // the close request time to finish.
    waitUntil([&] { return endButton() == nullptr; });
    EXPECT_FALSE(closedAt(7, 90).isEmpty());
    EXPECT_TRUE(closes.isEmpty());

    // Neither a queue entry nor an open visit: no End visit at all.
    openPage({std::nullopt, 6, true, std::nullopt});
    // Patient 6 has just the closed visit 80, so there is nothing to end.
    EXPECT_EQ(endButton(), nullptr);
}

TEST_F(VisitEndServiceTest, TheWaitingPillFollowsTheQueuesFrames)
{
    addEntry("waiting");
    waitUntil([&] { return store->waitingCount() == 1; });
    // The pill counts the clinic's queue, so it does not matter that the page shows a patient who
    // is not the one waiting.
    openPage({std::nullopt, 5, true, std::nullopt});
    waitUntil([&] { return pill() && pill()->text() == QStringLiteral("1 patients waiting"); });

    // A walk-in another desk adds, through the service's control, reaches the pill as a frame.
    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/__fake/queue-walk-in").arg(service.baseUrl().port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = http.post(request, QByteArrayLiteral(R"({"clinic": 11, "full_name": "Karrar Adel"})"));
    waitUntil([&] { return reply->isFinished(); });
    // 201 is HTTP's answer for something created, so a refused walk-in shows here and not as a
    // wait that runs out.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    reply->deleteLater();
    waitUntil([&] { return pill() && pill()->text() == QStringLiteral("2 patients waiting"); });

    // And an entry moved on to done leaves the count.
    const QList<const fake::FakeBooking*> today = bookings.day(11, queue.today());
    // The request is used again with a new address and keeps its content type.
    request.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/__fake/queue-frame").arg(service.baseUrl().port())));
    const QByteArray body = QStringLiteral(R"({"clinic": 11, "id": %1, "state": "done"})").arg(today.first()->id).toUtf8();
    reply = http.post(request, body);
    waitUntil([&] { return reply->isFinished(); });
    reply->deleteLater();
    // The pill goes from 2 back to 1 through the frame alone, with no action on the page.
    waitUntil([&] { return pill() && pill()->text() == QStringLiteral("1 patients waiting"); });
}

} // namespace
} // namespace orv
