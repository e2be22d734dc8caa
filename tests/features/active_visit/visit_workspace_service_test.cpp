// The visit page's holder against the local test service: renaming,
// clearing a name after a new complaint, deleting, the refused file, and a
// file uploaded, shown and opened with a verbose log that names no address.
#include "features/active_visit/active_visit_fakes.h"

#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/attachments/cached_image_loader.h"
#include "core/attachments/open_attachment.h"
#include "core/auth/api_client.h"
#include "core/logging/app_log.h"
#include "core/logging/logger.h"
#include "core/network/plain_http_client.h"
#include "core/platform/url_launcher.h"
#include "support/task_runner.h"
#include "core/auth/auth_local_data_source.h"
#include "core/services/auth_status_notifier.h"
#include "fake_patients.h"
#include "fake_service.h"
#include "fake_session.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;

// The account is created and signed in with this same number.
const QString kPhone = QStringLiteral("+9647701234567");

// Builds a visit in the service's JSON form. A null title becomes a JSON null, and the override
// time is null for each visit, so they all start out following their complaint. The patient and
// clinic ids have to match those passed to addPatient().
Json serviceVisit(qint64 id, const char* title, const char* createdAt, Json closedAt, Json files)
{
    return Json{{"id", id},        {"patient", 5},       {"clinic", 11},         {"created_by", 101},
                {"title", title ? Json(title) : Json()}, {"title_overridden_at", nullptr},
                {"created_at", createdAt}, {"closed_at", closedAt}, {"notes", Json::array()}, {"attachments", files}};
}

// Runs the real repository and HTTP client against a service inside the test process, so an event
// travels from the holder over a local connection and back into the page state. The tests wait on
// the Qt event loop and compare the page with the service's stored copy. Prescriptions and the
// queue stay faked.
class VisitWorkspaceServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service has to listen first, because the client below is built with its address.
        ASSERT_TRUE(service.listen());
        session.addUser(kPhone, Json{{"id", 101}, {"full_name", "Dr. Layla Hassan"}});
        // The service issues the tokens itself, so it recognises the requests made with them. They
        // are stored before the client is built.
        const auto pair = session.signIn(kPhone);
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        api = std::make_unique<ApiClient>(tokens, status, *preferences, HttpClientOptions{service.baseUrl(), 30s, 30s, 30s},
                                          clientTime, clientTime);
        // Clinic 11 is also where the patient is stored, and the two rights allow reading the file
        // and renaming visits.
        ASSERT_TRUE(preferences->saveClinic({.id = 11,
                                             .permissions = {QStringLiteral("patient.read_profile"),
                                                             QStringLiteral("visit.rename")}}));
        repository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime), preferences);
        // Belongs to visit 71, which makes that visit the one that cannot be deleted.
        const Json file = Json::array({Json{{"id", 700}, {"visit", 71}, {"uploaded_by", 101},
                                            {"file_name", "scan.pdf"}, {"created_at", "2025-02-01T10:00:00Z"}}});
        // Three visits, one for each situation: 70 is open, 71 is closed with a file, and 72 is
        // closed and empty.
        patients.addPatient(11, Json{{"id", 5},
                                     {"full_name", "Ali Hassan"},
                                     {"phone", "+9647701112222"},
                                     {"gender", "male"},
                                     {"age", 41},
                                     {"visits", Json::array({serviceVisit(70, "Fever", "2025-03-01T08:30:00Z", nullptr,
                                                                          Json::array()),
                                                             serviceVisit(71, nullptr, "2025-02-01T08:30:00Z",
                                                                          "2025-02-01T10:00:00Z", file),
                                                             serviceVisit(72, nullptr, "2025-01-01T08:30:00Z",
                                                                          "2025-01-01T10:00:00Z", Json::array())})}});
        // One repository stands behind the patient, visit and attachment use cases, so they all go
        // through the same signed-in client.
        bloc = std::make_shared<ActiveVisitBloc>(
            std::make_shared<GetPatientProfileUseCase>(repository), std::make_shared<UpdateVisitTitleUseCase>(repository),
            std::make_shared<DeleteVisitUseCase>(repository),
            std::make_shared<GetPatientPrescriptionsUseCase>(std::make_shared<Prescriptions>()), preferences,
            std::make_shared<WatchWaitingCountUseCase>(queue), std::make_shared<UploadVisitAttachmentUseCase>(repository),
            std::make_shared<GetVisitAttachmentUrlUseCase>(repository),
            std::make_shared<DeleteVisitAttachmentUseCase>(repository),
            std::make_shared<GetPatientAttachmentsUseCase>(repository),
            std::make_shared<GetPatientAttachmentUrlUseCase>(repository),
            std::make_shared<DeletePatientAttachmentUseCase>(repository), nullptr, AcceptedWrites(), clientTime,
            clientTime);
    }
    // Closes the holder while the repository, client and service it works with still exist.
    void TearDown() override { bloc->close(); }

    // Null until the patient has loaded, so each test waits for a value before reading through it.
    const ActiveVisitLoaded* page() const { return bloc->state().get<ActiveVisitLoaded>(); }
    // Keeps the event loop running until the condition holds, for at most five seconds, so replies
    // can arrive meanwhile. It returns void because the ASSERT macros need that.
    template <typename Condition>
    static void waitUntil(Condition condition)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
    }
    // Reads the service's own record, not the page's. A visit that is gone gives a JSON null,
    // which the delete test relies on.
    Json storedVisit(qint64 id) const
    {
        const Json stored = patients.patient(11, 5);
        for (const Json& v : stored["visits"])
            if (v["id"] == id)
                return v;
        return Json();
    }
    std::optional<QString> titleOf(qint64 id) const
    {
        for (const Visit& v : page()->patient.visits)
            if (v.id == id)
                return v.title;
        return std::nullopt;
    }

    // Service and client each have their own virtual clock. No test here moves either one; the
    // waiting is done in real time by waitUntil().
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    // Declared before the session and the patients, which are built on it, and therefore destroyed
    // after them.
    fake::FakeService service{serviceTime};
    fake::FakeSession session{service};
    fake::FakePatients patients{service, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    // Declared after the tokens, status and preferences it is given, so it is destroyed before
    // them.
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<PatientRepositoryImpl> repository;
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::shared_ptr<ActiveVisitBloc> bloc;
};

TEST_F(VisitWorkspaceServiceTest, RenameThenANewComplaintGivesTheTitleBackToTheComplaint)
{
    bloc->add(ActiveVisitStarted{std::nullopt, 5, true, std::nullopt});
    waitUntil([&] { return page() != nullptr; });
    // Visit 70 is the one without a closing time, and therefore the current visit.
    ASSERT_EQ(page()->currentVisitId, 70);

    bloc->add(ActiveVisitVisitTitleEdited{70, QStringLiteral("  Annual check  ")});
    // The status is idle before the save as well, so the wait also looks for the new title. The
    // spaces around the typed name are gone by then.
    waitUntil([&] { return page()->visitTitleStatus == VisitTitleStatus::idle && titleOf(70) == QStringLiteral("Annual check"); });
    EXPECT_EQ(storedVisit(70)["title"], "Annual check");
    EXPECT_FALSE(storedVisit(70)["title_overridden_at"].is_null());

    // A new complaint does not rename a named visit; the holder clears the name.
    patients.recordComplaint(11, 5, QStringLiteral("Cough for three days"));
    EXPECT_EQ(storedVisit(70)["title"], "Annual check");
    // The page still knows visit 70 as named, so the holder asks the service to clear the name,
    // and the title goes back to the latest complaint.
    bloc->add(ActiveVisitPresentingComplaintAccepted{});
    waitUntil([&] { return titleOf(70) == QStringLiteral("Cough for three days"); });
    EXPECT_TRUE(storedVisit(70)["title_overridden_at"].is_null());
    EXPECT_FALSE(page()->titleRestoreFailedVisitId);

    // Following the complaint again, the next complaint renames it by itself.
    patients.recordComplaint(11, 5, QStringLiteral("Fever"));
    // The name is already cleared, so the service has renamed the visit itself and the page just
    // needs to fetch the title.
    bloc->add(ActiveVisitPresentingComplaintAccepted{});
    waitUntil([&] { return titleOf(70) == QStringLiteral("Fever"); });
}

TEST_F(VisitWorkspaceServiceTest, DeletingAVisitWithFilesIsRefusedAndAnEmptyOneGoes)
{
    bloc->add(ActiveVisitStarted{std::nullopt, 5, true, std::nullopt});
    waitUntil([&] { return page() != nullptr; });
    bloc->add(ActiveVisitVisitDeleted{71});
    // The refusal comes from the service because of file 700; its code reaches the page, and the
    // visit stays in the list.
    waitUntil([&] { return page()->visitDeleteStatus == VisitDeleteStatus::error; });
    ASSERT_TRUE(page()->visitDeleteFailure);
    EXPECT_EQ(page()->visitDeleteFailure->code, QStringLiteral("VISIT_HAS_RESOURCES"));
    EXPECT_EQ(page()->patient.visits.size(), 3);

    bloc->add(ActiveVisitVisitDeleted{72});
    // The earlier refusal left the status at error, so idle together with two visits shows that
    // this second delete went through. Success also removes the old failure.
    waitUntil([&] { return page()->visitDeleteStatus == VisitDeleteStatus::idle && page()->patient.visits.size() == 2; });
    EXPECT_TRUE(storedVisit(72).is_null());
    EXPECT_FALSE(page()->visitDeleteFailure);
}

TEST_F(VisitWorkspaceServiceTest, ARefusedFileFallsBackToTheQueueSeed)
{
    // User 101 is the signed-in doctor. The refusal must be in place before the page starts, or
    // the file would load normally.
    patients.refuseFilesTo(101);
    // The seed's name differs from the stored "Ali Hassan", so the name on the page tells which
    // source it came from.
    bloc->add(ActiveVisitStarted{57, 5, false, VisitPatientSeed{5, 11, QStringLiteral("Ali (queue)"),
                                                               QStringLiteral("+9647701112222"), QStringLiteral("male"), 41}});
    waitUntil([&] { return page() != nullptr; });
    EXPECT_TRUE(page()->seeded);
    EXPECT_EQ(page()->patient.fullName, QStringLiteral("Ali (queue)"));
}

TEST_F(VisitWorkspaceServiceTest, AnUploadedPictureArrivesShowsAndOpensWithoutAnAddressInTheVerboseLog)
{
    QStringList lines;
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) { lines << r.message; });
    // Switched on after the listener is attached and before the first request, so the whole
    // exchange is recorded.
    test::await(AppLog::setVerbose(true));
    QTemporaryDir dir;
    // The size is checked again on the thumbnail, which shows that the picture survived the upload
    // and the download.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QByteArray bytes;
    {
        // The inner block ends the buffer's life before the bytes are used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const QString path = dir.filePath(QStringLiteral("rash photo.png"));
    {
        // Leaving this block closes the file, so its content is fully written before the upload
        // reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    bloc->add(ActiveVisitStarted{std::nullopt, 5, true, std::nullopt});
    waitUntil([&] { return page() != nullptr; });
    bloc->add(ActiveVisitAttachmentsAdded{{PendingAttachment{path, QStringLiteral("rash photo.png"), path, bytes.size(),
                                                             AttachmentUploadStatus::queued}}});
    // A finished upload leaves the pending list and appears among the attachments. File 700 of
    // visit 71 is not counted there.
    waitUntil([&] { return page()->pendingAttachments.isEmpty(); });
    ASSERT_EQ(page()->attachments.size(), 1);
    const VisitAttachment stored = page()->attachments.first();
    EXPECT_EQ(stored.fileName, QStringLiteral("rash photo.png"));
    // The bytes went to storage as they are, without the session's token.
    bool put = false;
    // The service keeps the requests it received; the upload is the PUT among them. The flag makes
    // sure the loop did find one, as otherwise its checks would pass without having run.
    for (const auto& r : service.requests()) {
        if (r.method != QLatin1String("PUT"))
            continue;
        put = true;
        EXPECT_EQ(r.raw, bytes);
        EXPECT_FALSE(r.headers.contains(u"authorization"));
    }
    EXPECT_TRUE(put);

    // A thumbnail and the viewer, both through a fresh address.
    const auto address = test::await(bloc->resolveAttachmentUrl(70, stored.id));
    ASSERT_TRUE(address.has_value());
    // A client of its own, built without the session's tokens, so the address alone has to be
    // enough to fetch the picture.
    PlainHttpClient http{{}, QtTimerSource::instance()};
    // The cache lies in the temporary folder, so no picture from an earlier run can answer the
    // load.
    CachedImageLoader images(http, dir.filePath(QStringLiteral("cache")));
    const auto thumbnail = test::await(images.load(QUrl(*address)));
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->size(), QSize(30, 20));
    QWidget window;
    window.resize(800, 600);
    window.show();
    RecordingUrlLauncher launcher;
    test::await(openAttachmentUrl(&window, stored.fileName, stored.mimeType, *address,
                                  AttachmentViewerDeps{&http, &launcher, {}, &images}));
    // The viewer opens as a child of the window passed in, which is how the test finds it.
    auto* viewer = window.findChild<AttachmentImageViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->state(), AttachmentImageViewer::State::shown);
    viewer->dismiss();
    // Verbose logging is a setting of the whole process, so it is switched off again for later
    // tests.
    test::await(AppLog::setVerbose(false));

    const QUrl signedAddress(*address);
    // The query is the text searched for in the log, so the address must have one for the search
    // to mean anything. Likewise there must be lines to search.
    ASSERT_FALSE(signedAddress.query().isEmpty());
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(signedAddress.query())) << line.toStdString();
        // The path is checked as well as the query, so an address logged with its query cut off
        // would still be noticed.
        EXPECT_FALSE(line.contains(QStringLiteral("/s3/"))) << line.toStdString();
    }
}

} // namespace
} // namespace orv
