// The patient data layer against the local test service: what reaches the
// service for every operation, search encoding, closing times, the two-step
// upload and its refusals, and malformed answers.
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/auth/log_capture.h"
#include "core/logging/app_log.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_patients.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

// The "create without age" call registers a patient under these same digits and still expects ok,
// so a phone shared between a signed-in user and a patient does not count as taken.
const QString kPhone = QStringLiteral("+9647701234567");

// Folds success and failure into one string, so a table row can state either as plain text. The
// value inside a successful result is dropped; tests that care about it look at the result
// directly.
template <typename T>
std::string patientDataItOutcome(const Result<T>& r)
{
    return r ? "ok" : r.error().code.toStdString();
}

// The patient file of the fixture: an open visit, a closed one with a file,
// one without anything, and documents of three sources.
Json fixturePatient()
{
    // A null closedAt makes the visit open. Patient 5 and clinic 11 are fixed here and have to
    // match the patient id below and the clinic under which SetUp adds the patient.
    const auto visit = [](qint64 id, Json closedAt, Json files) {
        return Json{{"id", id}, {"patient", 5}, {"clinic", 11}, {"created_by", 101}, {"title", nullptr},
                    {"title_overridden_at", nullptr}, {"created_at", "2025-03-01T08:30:00Z"}, {"closed_at", closedAt},
                    {"notes", Json::array()}, {"attachments", files}};
    };
    // The uuid doubles as the file name. The source is what the document listing filters on, so it
    // decides whether a document shows up there.
    const auto doc = [](qint64 id, const char* source, const char* uuid) {
        return Json{{"id", id}, {"source", source}, {"uuid", uuid}, {"file_name", uuid},
                    {"created_at", "2025-03-01T08:30:00Z"}, {"mime_type", nullptr}};
    };
    // These ids are repeated as literals in the operations table and the tests: visit 70 is
    // closed, retitled and given files, 71 holds file 700, and 72 is the one deleted. doc-b stands
    // before doc-a on purpose of order: a client that sorted by name would be noticed.
    return Json{{"id", 5},
                {"full_name", "Ali Hassan"},
                {"phone", "+9647701112222"},
                {"gender", "male"},
                {"age", 41},
                {"visits", Json::array({visit(70, nullptr, Json::array()),
                                        visit(71, "2025-02-01T10:00:00Z",
                                              Json::array({Json{{"id", 700}, {"visit", 71}, {"uploaded_by", 101},
                                                                {"created_at", "2025-02-01T10:00:00Z"}}})),
                                        visit(72, "2025-01-01T10:00:00Z", Json::array())})},
                {"documents", Json::array({doc(1, "patient", "doc-b"), doc(2, "visit", "doc-v"),
                                           doc(3, "patient", "doc-a"), doc(4, "lab", "doc-l")})}};
}

// Each test gets a fresh service, session and client, so changes such as a deleted visit or a
// stored upload do not carry over to the next test.
class PatientDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service has to listen before its base address is read for the client below. A fatal
        // failure in SetUp also makes the framework skip the test body.
        ASSERT_TRUE(service.listen());
        session.addUser(kPhone, Json{{"id", 101}, {"full_name", "Dr. Layla Hassan"}});
        // Signing in goes through the fake session, not the client, and leaves no entry in the
        // request log: a later test expects that log to be empty straight after SetUp.
        const auto pair = session.signIn(kPhone);
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        // The client works on its own virtual clock, apart from the one that drives the service.
        api = std::make_unique<ApiClient>(tokens, status, *clinicPrefs,
                                          HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime, clientTime);
        ClinicSelection clinic;
        clinic.id = 11;
        clinic.name = QStringLiteral("Hassan Family Clinic");
        // Clinic 11 becomes the first path segment of the patient requests, as in "/11/patients/".
        // Without a saved selection the repository answers NO_CLINIC_SELECTED.
        ASSERT_TRUE(clinicPrefs->saveClinic(clinic));
        remote = std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime);
        repository = std::make_shared<PatientRepositoryImpl>(remote, clinicPrefs);
        patients.addPatient(11, fixturePatient());
        // The phone of this second patient is the one the "taken phone" row tries to give to
        // patient 5.
        patients.addPatient(11, Json{{"id", 6}, {"full_name", "زينب علي"}, {"phone", "+9647703334444"}});
        ASSERT_TRUE(folder.isValid());
    }

    // "VERB /path?query body" of a logged request, the path as sent
    // (percent-encoded) and without "/api".
    static std::string described(const LoggedRequest& r)
    {
        // Dropping four characters removes "/api". The encoded path is used so that an escaped
        // slash stays visible as %2F instead of looking like a path separator.
        std::string out = r.method.toStdString() + ' ' + r.encodedPath.mid(4).toStdString();
        if (!r.query.isEmpty())
            out += '?' + r.query.toStdString();
        // The dump keeps the key order of the body. Expected strings such as full_name, phone,
        // gender are not alphabetical, so the order of keys is part of the comparison.
        if (!r.json.is_null())
            out += ' ' + r.json.dump();
        return out;
    }
    // An empty log gives "none", which also avoids asking an empty list for its last entry.
    std::string lastRequest() const { return service.requests().isEmpty() ? "none" : described(service.requests().last()); }

    // Matches by prefix: "/" finds any request with the given method, while
    // "/11/patients/5/attachments/" also matches longer paths below it. The entries are copies, so
    // they outlive a cleared log.
    QList<LoggedRequest> requestsTo(const QString& method, const QString& pathStart) const
    {
        QList<LoggedRequest> out;
        for (const auto& r : service.requests()) {
            if (r.method == method && r.path.startsWith(QStringLiteral("/api") + pathStart))
                out << r;
        }
        return out;
    }

    // The file is closed, and so flushed, when the QFile goes out of scope on return; the upload
    // then reads the complete bytes. EXPECT is used because ASSERT does not compile in a function
    // that returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Replaces the first step of an upload, so a test picks the address the client is told to put
    // to. The storage key is always "k1" here, unlike the "obj-" keys the service hands out
    // itself.
    void answerUploadUrlWith(const QString& address)
    {
        service.script(QStringLiteral("POST"), QStringLiteral("/{clinicId}/patients/{patientId}/upload-url/"),
                       FakeScript{.status = 200, .body = Json{{"storage_key", "k1"}, {"upload_url", toStd(address)}}});
    }

    template <typename UseCase>
    UseCase use() const
    {
        return UseCase(repository);
    }

    // Declaration order matters from here on: the service takes its clock, the session takes the
    // service, and the patients take both. Members are built top down and destroyed in reverse, so
    // users go before what they use.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakePatients patients{service, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    std::unique_ptr<ApiClient> api;
    MemoryPreferenceStore store;
    // Built from the store declared just above, and shared between the client and the repository,
    // so the clinic saved in SetUp reaches both.
    std::shared_ptr<ClinicPreferencesService> clinicPrefs = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<PatientRemoteDataSourceImpl> remote;
    std::shared_ptr<PatientRepository> repository;
    // Removes itself with its files at the end of the test.
    QTemporaryDir folder;
};

// One row of the operations table. The repository is a parameter, so the same rows run against the
// one with a clinic and the one without; the latter run ignores the expected request and result.
struct Call {
    const char* name;
    std::function<std::string(PatientRepository&)> run;
    const char* request; // what the service logged, or "none"
    const char* result;
};

// Every operation but the uploads and closing, with what the service sees.
std::vector<Call> operations()
{
    using R = std::shared_ptr<PatientRepository>;
    // Use cases want a shared pointer, but the caller owns the repository. The empty deleter makes
    // a pointer that does not own it, which is sound as long as the repository outlives the
    // awaited call.
    const auto shared = [](PatientRepository& r) { return R(&r, [](PatientRepository*) {}); };
    // The rows run top to bottom against one service, so order counts: the link of file 700 is
    // fetched before the row that deletes that file.
    return {
        {"first page", [=](auto& r) { return patientDataItOutcome(test::await(GetPatientsUseCase(shared(r)).call(1))); },
         "GET /11/patients/?page=1&page_size=20", "ok"},
        {"sorted page",
         [=](auto& r) {
             // The page size of 20 is sent although no caller names one. Sort keys appear only
             // when given: the row above leaves them out and expects neither order_by nor
             // order_dir.
             return patientDataItOutcome(test::await(
                 GetPatientsUseCase(shared(r)).call(2, QStringLiteral("last_visit_at"), QStringLiteral("desc"))));
         },
         "GET /11/patients/?page=2&page_size=20&order_by=last_visit_at&order_dir=desc", "ok"},
        {"search", [=](auto& r) { return patientDataItOutcome(test::await(SearchPatientsUseCase(shared(r)).call(QStringLiteral("Ali")))); },
         "GET /11/patients/search/?q=Ali", "ok"},
        {"search rows",
         [=](auto& r) {
             // A search drops the leading zero and the spaces: 0770 111 2222 becomes 7701112222,
             // which also occurs inside the stored +9647701112222.
             return patientDataItOutcome(test::await(SearchPatientProfilesUseCase(shared(r)).call(QStringLiteral("0770 111 2222"))));
         },
         "GET /11/patients/search/?q=7701112222", "ok"},
        {"create without age",
         [=](auto& r) {
             // Creating stores the full international form instead: the leading zero of 0770 123
             // 4567 is replaced by +964. A missing age leaves its key out, while date_of_birth is
             // sent as null.
             return patientDataItOutcome(test::await(CreatePatientUseCase(shared(r))
                                            .call(QStringLiteral("Sara Ahmed"), QStringLiteral("female"),
                                                  QStringLiteral("0770 123 4567"))));
         },
         R"(POST /11/patients/ {"full_name":"Sara Ahmed","phone":"+9647701234567","gender":"female","date_of_birth":null})",
         "ok"},
        {"create with age",
         [=](auto& r) {
             // A number already in international form goes out unchanged, and the given age adds
             // its key before date_of_birth.
             return patientDataItOutcome(test::await(CreatePatientUseCase(shared(r))
                                            .call(QStringLiteral("Omar"), QStringLiteral("male"),
                                                  QStringLiteral("+9647705556666"), 34)));
         },
         R"(POST /11/patients/ {"full_name":"Omar","phone":"+9647705556666","gender":"male","age":34,"date_of_birth":null})",
         "ok"},
        {"gender only",
         [=](auto& r) {
             // Fields without a value are left out of the body, so the service can tell
             // "unchanged" from a new value.
             return patientDataItOutcome(test::await(UpdatePatientBasicInfoUseCase(shared(r))
                                            .call(5, std::nullopt, QStringLiteral("female"), std::nullopt)));
         },
         R"(PATCH /11/patients/5/basic-info/ {"gender":"female"})", "ok"},
        {"every basic field",
         [=](auto& r) {
             // The arguments run name, gender, phone, but the body runs name, phone, gender. All
             // are strings, so swapping two arguments would still compile.
             return patientDataItOutcome(test::await(UpdatePatientBasicInfoUseCase(shared(r))
                                            .call(5, QStringLiteral("Ali H."), QStringLiteral("male"),
                                                  QStringLiteral("0771 000 0000"))));
         },
         R"(PATCH /11/patients/5/basic-info/ {"full_name":"Ali H.","phone":"+9647710000000","gender":"male"})", "ok"},
        {"taken phone",
         [=](auto& r) {
             // The request does go out, with the number normalised to patient 6's +9647703334444;
             // the refusal comes from the service.
             return patientDataItOutcome(test::await(UpdatePatientBasicInfoUseCase(shared(r))
                                            .call(5, std::nullopt, std::nullopt, QStringLiteral("07703334444"))));
         },
         R"(PATCH /11/patients/5/basic-info/ {"phone":"+9647703334444"})", "VALIDATION_ERROR"},
        {"profile", [=](auto& r) { return patientDataItOutcome(test::await(GetPatientProfileUseCase(shared(r)).call(5))); },
         "GET /11/patients/5/profile/", "ok"},
        {"title cleared",
         [=](auto& r) { return patientDataItOutcome(test::await(UpdateVisitTitleUseCase(shared(r)).call(5, 70, std::nullopt))); },
         R"(PATCH /11/patients/5/visits/70/title/ {"title":null})", "ok"},
        {"title set",
         [=](auto& r) {
             // The row above passes no title and expects an explicit null, which clears it. That
             // differs from the basic fields, where a missing value leaves the key out.
             return patientDataItOutcome(test::await(UpdateVisitTitleUseCase(shared(r)).call(5, 70, QStringLiteral("Review"))));
         },
         R"(PATCH /11/patients/5/visits/70/title/ {"title":"Review"})", "ok"},
        {"visit file link",
         [=](auto& r) { return patientDataItOutcome(test::await(GetVisitAttachmentUrlUseCase(shared(r)).call(5, 71, 700))); },
         "GET /11/patients/5/visits/71/attachments/700/url/", "ok"},
        {"visit file deleted",
         [=](auto& r) { return patientDataItOutcome(test::await(DeleteVisitAttachmentUseCase(shared(r)).call(5, 71, 700))); },
         "DELETE /11/patients/5/visits/71/attachments/700/", "ok"},
        {"visit deleted", [=](auto& r) { return patientDataItOutcome(test::await(DeleteVisitUseCase(shared(r)).call(5, 72))); },
         "DELETE /11/patients/5/visits/72/", "ok"},
        {"documents", [=](auto& r) { return patientDataItOutcome(test::await(GetPatientAttachmentsUseCase(shared(r)).call(5))); },
         "GET /11/patients/5/attachments/", "ok"},
        {"document link",
         [=](auto& r) {
             // Patient documents are addressed by uuid, visit files by numeric id.
             return patientDataItOutcome(test::await(GetPatientAttachmentUrlUseCase(shared(r)).call(5, QStringLiteral("doc-a"))));
         },
         "GET /11/patients/5/attachments/doc-a/url/", "ok"},
        {"document with a path in its uuid",
         [=](auto& r) {
             // The slash is sent as %2F, so the text stays one path segment and the service looks
             // up a document with that odd uuid. Sent raw, it would change which path is
             // addressed.
             return patientDataItOutcome(test::await(DeletePatientAttachmentUseCase(shared(r)).call(5, QStringLiteral("../x"))));
         },
         "DELETE /11/patients/5/attachments/..%2Fx/", "ATTACHMENT_NOT_FOUND"},
        {"document deleted",
         [=](auto& r) {
             return patientDataItOutcome(test::await(DeletePatientAttachmentUseCase(shared(r)).call(5, QStringLiteral("doc-b"))));
         },
         "DELETE /11/patients/5/attachments/doc-b/", "ok"},
    };
}

} // namespace

TEST_F(PatientDataTest, EveryOperationSendsItsRequestInTheSelectedClinic)
{
    for (const auto& c : operations()) {
        // Counting before and after shows that an operation costs exactly one request; comparing
        // the last request alone would miss an extra one sent earlier.
        const auto before = service.requests().size();
        EXPECT_EQ(c.run(*repository), c.result) << c.name;
        EXPECT_EQ(service.requests().size(), before + 1) << c.name;
        EXPECT_EQ(lastRequest(), c.request) << c.name;
    }
    // The service saw the token, never a request without it.
    for (const auto& r : service.requests())
        EXPECT_TRUE(r.headers.value(u"authorization").value_or(QString()).startsWith(QLatin1String("Bearer ")));
}

TEST_F(PatientDataTest, WithoutASelectedClinicNothingIsSent)
{
    // A store of its own keeps the clinic saved in SetUp out of view. The remote source is still
    // the fixture's, so a request sent by mistake would land in the log checked at the end.
    MemoryPreferenceStore empty;
    PatientRepositoryImpl unselected(remote, std::make_shared<ClinicPreferencesService>(empty));
    for (const auto& c : operations())
        EXPECT_EQ(c.run(unselected), "NO_CLINIC_SELECTED") << c.name;
    // Uploads and closing are not in the operations table, so they are tried separately. The file
    // exists, which rules out a missing file as the cause of the failure.
    const QString file = writeFile(QStringLiteral("a.pdf"), "x");
    EXPECT_EQ(patientDataItOutcome(test::await(unselected.uploadPatientAttachment(5, QStringLiteral("a.pdf"), file, 1))),
              "NO_CLINIC_SELECTED");
    EXPECT_EQ(patientDataItOutcome(test::await(unselected.closeVisit(5, 70, QDateTime::currentDateTime()))), "NO_CLINIC_SELECTED");
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(PatientDataTest, SearchTextsReachTheServiceAsOneNormalisedValue)
{
    // Numbers lose their separators and their national prefix: "(+964) (0)772 872.6738" drops 964,
    // then the zero, and leaves 7728726738. Only a plus or 00 marks the country code, so "964 772"
    // keeps it as 964772, and a foreign +44 number loses just its plus.
    struct Case {
        // Arabic-Indic and Persian digits become ASCII, even inside a name: "علي ٣" ends in "+3".
        // If removing prefixes would leave nothing, the digits stay, as in "+964 (0)", which is
        // sent as 9640.
        QString typed;
        // The query as it travels, form-encoded: a space is "+", so two spaces give "++", and a
        // typed plus becomes %2B.
        const char* query;
    } cases[] = {
        {QStringLiteral("0770 123 4567"), "q=7701234567"},
        {QStringLiteral("٠٧٧٠ ١٢٣ ٤٥٦٧"), "q=7701234567"},
        {QStringLiteral("۰۷۷۰۱۲۳۴۵۶۷"), "q=7701234567"},
        {QStringLiteral("0"), "q=0"},
        {QStringLiteral("٠"), "q=0"},
        {QStringLiteral("+964 770 123"), "q=770123"},
        {QStringLiteral("+9647728726738"), "q=7728726738"},
        {QStringLiteral("0772-872-6738"), "q=7728726738"},
        {QStringLiteral("(+964) (0)772 872.6738"), "q=7728726738"},
        {QStringLiteral("00964 772 872 6738"), "q=7728726738"},
        {QStringLiteral("+٩٦٤ ٧٧٢ ٨٧٢ ٦٧٣٨"), "q=7728726738"},
        {QStringLiteral("+44 20 7946 0958"), "q=442079460958"},
        {QStringLiteral("964 772"), "q=964772"},
        {QStringLiteral("+"), "q=%2B"},
        // A prefix alone is no empty search.
        {QStringLiteral("00"), "q=00"},
        {QStringLiteral("٠٠"), "q=00"},
        {QStringLiteral("+964"), "q=964"},
        {QStringLiteral("+964 (0)"), "q=9640"},
        {QStringLiteral("00964"), "q=964"},
        {QStringLiteral(" 00 "), "q=00"},
        {QStringLiteral("Zainab Ali  Hussein"), "q=Zainab+Ali++Hussein"},
        {QStringLiteral("علي ٣"), "q=%D8%B9%D9%84%D9%8A+3"},
        {QStringLiteral("a&b#c=d+e"), "q=a%26b%23c%3Dd%2Be"},
    };
    SearchPatientsUseCase search(repository);
    for (const auto& c : cases) {
        EXPECT_EQ(patientDataItOutcome(test::await(search.call(c.typed))), "ok") << c.query;
        EXPECT_EQ(service.requests().last().query.toStdString(), c.query);
    }

    // Every written form of one number finds its patient.
    for (const QString& typed : {QStringLiteral("0770 111 2222"), QStringLiteral("+9647701112222"),
                                QStringLiteral("0770-111-2222"), QStringLiteral("+964 (770) 111-2222")}) {
        // The stored number is +9647701112222. The four spellings reduce to 7701112222, this time
        // through the search that returns profile rows.
        const auto found = test::await(SearchPatientProfilesUseCase(repository).call(typed));
        ASSERT_TRUE(found) << typed.toStdString();
        // Has to stop the test on a wrong count, because first() on an empty list is not allowed.
        ASSERT_EQ(found->size(), 1) << typed.toStdString();
        EXPECT_EQ(found->first().fullName, QStringLiteral("Ali Hassan"));
        EXPECT_EQ(found->first().age, 41);
    }
}

TEST_F(PatientDataTest, ClosingSendsTheLocalTimeInUtcWithMilliseconds)
{
    const char* previous = std::getenv("TZ");
    // Copied at once, since the pointer from getenv may no longer be valid after setenv.
    const std::string restore = previous ? previous : "";
    setenv("TZ", "Asia/Baghdad", 1);
    tzset();
    // Built after tzset, because a local time is resolved with the zone of the process. Baghdad is
    // three hours ahead of UTC, so 14:05:09 here is 11:05:09Z in the request.
    const QDateTime closing(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);
    const auto closed = test::await(CloseVisitUseCase(repository).call(5, 70, closing));
    // The zone is put back before the first assertion, so a failing one cannot leave later tests
    // in Baghdad time. A variable that was unset is removed again, not set to an empty text.
    if (previous)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    EXPECT_EQ(lastRequest(), R"(POST /11/patients/5/visits/70/close/ {"closed_recorded_at":"2025-03-01T11:05:09.000Z"})");
    ASSERT_TRUE(closed) << closed.error().code.toStdString();
    EXPECT_EQ(closed->closedAt, QDateTime(QDate(2025, 3, 1), QTime(11, 5, 9), Qt::UTC));
    EXPECT_EQ(closed->id, 70);
}

TEST_F(PatientDataTest, DocumentsOfOtherSourcesAreLeftOutInTheServicesOrder)
{
    const auto documents = test::await(GetPatientAttachmentsUseCase(repository).call(5));
    ASSERT_TRUE(documents);
    QStringList uuids;
    for (const auto& d : *documents)
        uuids << d.uuid;
    // The fixture lists doc-b, doc-v, doc-a, doc-l. Dropping the visit and lab sources leaves
    // doc-b before doc-a, so the client neither sorts nor reverses.
    EXPECT_EQ(uuids, (QStringList{QStringLiteral("doc-b"), QStringLiteral("doc-a")}));
}

TEST_F(PatientDataTest, AnUploadStreamsTheFileToTheSignedAddressThenRegistersTheBytesSent)
{
    test::LogCapture log(QStringLiteral("PatientUpload"));
    // These are 36 bytes, while the upload below is told 999. The upper-case extension of the file
    // name also has to resolve to application/pdf.
    const QByteArray bytes("%PDF-1.4 scan of the referral letter");
    const QString path = writeFile(QStringLiteral("letter.PDF"), bytes);
    // The picker's size is older than the file: the service is told what went out.
    const auto uploaded = test::await(UploadPatientAttachmentUseCase(repository).call(5, QStringLiteral("letter.PDF"), path, 999));
    ASSERT_EQ(patientDataItOutcome(uploaded), "ok");

    const auto& log0 = service.requests();
    // Three requests in a fixed order: ask for an address, put the bytes, register the document.
    // The count stops the test before the log is indexed.
    ASSERT_EQ(log0.size(), 3);
    EXPECT_EQ(described(log0[0]), R"(POST /11/patients/5/upload-url/ {"file_name":"letter.PDF","mime_type":"application/pdf"})");
    const LoggedRequest& put = log0[1];
    EXPECT_EQ(put.method, QStringLiteral("PUT"));
    EXPECT_TRUE(put.path.startsWith(QLatin1String("/api/s3/obj-")));
    EXPECT_TRUE(put.query.contains(QLatin1String("X-Signature="))) << "the signed address is used as handed out";
    EXPECT_EQ(put.raw, bytes);
    EXPECT_EQ(put.headers.value(u"content-type"), QStringLiteral("application/pdf"));
    EXPECT_EQ(put.headers.value(u"content-length"), QString::number(bytes.size()));
    // The put goes to a signed address that carries its own permission in the query, so the user's
    // token must not travel with it.
    EXPECT_FALSE(put.headers.contains(u"authorization"));
    EXPECT_FALSE(put.headers.contains(u"cookie"));
    // The service makes up the key, so it is read from the put's path and then compared with what
    // was stored and what was registered.
    const QString key = put.path.mid(QStringLiteral("/api/s3/").size());
    EXPECT_EQ(patients.storedObject(key), bytes);
    // The size registered is 36, the bytes that went out, not the 999 from the picker.
    EXPECT_EQ(described(log0[2]), R"(POST /11/patients/5/attachments/ {"storage_key":")" + key.toStdString()
                                      + R"(","file_name":"letter.PDF","mime_type":"application/pdf","file_size":)"
                                      + std::to_string(bytes.size()) + "}");

    // The log names the document by its media type and, once stored, its id;
    // never the signed address, the storage key or the file's name.
    ASSERT_EQ(log.records.size(), 2);
    // Both sizes are logged, which makes a file that changed after picking visible. Of the
    // address, the host alone appears.
    EXPECT_EQ(log.records[0].message,
              QStringLiteral("putting document (application/pdf) of patient 5 (%1 bytes, 999 when picked) to 127.0.0.1")
                  .arg(bytes.size()));
    EXPECT_TRUE(log.records[1].message.startsWith(QLatin1String("stored document ")));
    EXPECT_TRUE(log.records[1].message.endsWith(QLatin1String(" (application/pdf)")));
    EXPECT_FALSE(log.records[1].message.contains(u'?')) << "the service's id is named";
    for (const auto& r : log.records) {
        EXPECT_FALSE(r.message.contains(QLatin1String("letter"))) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(QLatin1String("X-Signature")));
        EXPECT_FALSE(r.message.contains(key));
    }
}

TEST_F(PatientDataTest, AnUploadInVerboseModeNamesTheFileByItsExtensionOnly)
{
    test::LogCapture log(QStringLiteral("PatientUpload"));
    test::await(AppLog::setVerbose(true));
    // The space ends the second hex escape; a hex digit right after it would be read as part of
    // the escape.
    const QString path = writeFile(QStringLiteral("Sara Kareem scan.jpeg"), "\xff\xd8 picture");
    const auto uploaded = test::await(
        UploadVisitAttachmentUseCase(repository).call(5, 70, QStringLiteral("Sara Kareem scan.jpeg"), path, 11));
    // Verbose mode is switched off before the first assertion that can end the test, so it does
    // not stay on for others.
    test::await(AppLog::setVerbose(false));
    ASSERT_TRUE(uploaded) << uploaded.error().code.toStdString();
    ASSERT_EQ(log.records.size(), 2);
    // Verbose mode adds the extension, but the name before it is replaced by stars, since it may
    // hold a patient's name.
    EXPECT_TRUE(log.records[0].message.startsWith(QLatin1String("putting document (image/jpeg, file ***.jpeg) of patient 5 ")))
        << log.records[0].message.toStdString();
    EXPECT_EQ(log.records[1].message, QStringLiteral("stored document %1 (image/jpeg)").arg(uploaded->id));
    for (const auto& r : log.records)
        EXPECT_FALSE(r.message.contains(QLatin1String("Sara"))) << r.message.toStdString();
}

TEST_F(PatientDataTest, AVisitFileWithAnUnknownExtensionGoesAsOctetStream)
{
    const QString path = writeFile(QStringLiteral("ecg.xyz"), "trace");
    const auto uploaded = test::await(UploadVisitAttachmentUseCase(repository).call(5, 70, QStringLiteral("ecg.xyz"), path, 5));
    ASSERT_TRUE(uploaded) << uploaded.error().code.toStdString();
    EXPECT_EQ(uploaded->visitId, 70);
    EXPECT_EQ(uploaded->fileName, QStringLiteral("ecg.xyz"));
    EXPECT_EQ(uploaded->mimeType, QStringLiteral("application/octet-stream"));
    const auto& log0 = service.requests();
    ASSERT_EQ(log0.size(), 3);
    // The fallback type has to agree in the address request, the put and the registration, as all
    // three are checked here.
    EXPECT_EQ(log0[0].json["mime_type"], "application/octet-stream");
    EXPECT_EQ(log0[1].headers.value(u"content-type"), QStringLiteral("application/octet-stream"));
    // The 45 characters cover the verb, the path and the start of the body. The rest holds a
    // storage key the service picks, so it cannot be compared as fixed text.
    EXPECT_EQ(described(log0[2]).substr(0, 45), "POST /11/patients/5/visits/70/attachments/ {\"");
    EXPECT_EQ(log0[2].json["mime_type"], "application/octet-stream");
}

TEST_F(PatientDataTest, NothingIsRegisteredAfterARefusedOrFailedPut)
{
    // A redirect from the storage address is refused, not followed.
    service.route(QStringLiteral("PUT"), QStringLiteral("/moved/{key}"), [this](const FakeRequest&) {
        // A 307 keeps the method, so a client that followed it would put the file again to /s3/k1.
        // The count at the end of the loop would show that.
        FakeAnswer moved = FakeAnswer::json(307, Json());
        moved.headers.add(QStringLiteral("Location"), service.baseUrl().toString() + QStringLiteral("/s3/k1"));
        return moved;
    });
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // False means the address itself is turned down before a byte leaves; true means the put
        // was sent and then failed.
        bool putSent;
        const char* result;
    } cases[] = {
        {"expired address", [&] { service.script(QStringLiteral("PUT"), QStringLiteral("/s3/{key}"), FakeScript{.status = 403}); },
         true, "FORBIDDEN"},
        {"plain http to another host", [&] { answerUploadUrlWith(QStringLiteral("http://storage.example/k1?X-Signature=s")); },
         false, "unexpected"},
        {"not an address", [&] { answerUploadUrlWith(QStringLiteral("k1")); }, false, "unexpected"},
        {"redirect", [&] { answerUploadUrlWith(service.baseUrl().toString() + QStringLiteral("/moved/k1")); }, true,
         "unexpected"},
        {"storage unreachable", [&] { service.script(QStringLiteral("PUT"), QStringLiteral("/s3/{key}"), FakeScript{.drop = true, .times = 0}); },
         true, "network_error"},
    };
    const QString path = writeFile(QStringLiteral("scan.png"), "png bytes");
    for (const auto& c : cases) {
        // Log and scripts are cleared before arranging, so the counts belong to this case and an
        // earlier script cannot answer for it. The /moved route is set once above and has to
        // survive the clearing.
        service.clearLog();
        service.clearScripts();
        c.arrange();
        const auto result = test::await(UploadPatientAttachmentUseCase(repository).call(5, QStringLiteral("scan.png"), path, 9));
        EXPECT_EQ(patientDataItOutcome(result), c.result) << c.name;
        // The transport may try a dropped connection twice.
        EXPECT_EQ(!requestsTo(QStringLiteral("PUT"), QStringLiteral("/")).isEmpty(), c.putSent) << c.name;
        EXPECT_TRUE(requestsTo(QStringLiteral("POST"), QStringLiteral("/11/patients/5/attachments/")).isEmpty()) << c.name;
        // Holds for the other cases too: where the service hands out the address itself, the key
        // starts with "obj-", so k1 is reached through the redirect alone.
        EXPECT_EQ(service.countOf(QStringLiteral("PUT"), QStringLiteral("/s3/k1")), 0) << "no redirect is followed";
    }
}

TEST_F(PatientDataTest, AFailedRegistrationOrAVanishedFileIsReported)
{
    // The code in the body of the 500 answer is what the caller gets, not a general server error.
    service.script(QStringLiteral("POST"), QStringLiteral("/{clinicId}/patients/{patientId}/attachments/"),
                   FakeScript{.status = 500, .body = Json{{"code", "STORAGE_FAILED"}}});
    const QString path = writeFile(QStringLiteral("scan.png"), "png bytes");
    EXPECT_EQ(patientDataItOutcome(test::await(UploadPatientAttachmentUseCase(repository).call(5, QStringLiteral("scan.png"), path, 9))),
              "STORAGE_FAILED");
    // The bytes were already stored when the registration failed, so exactly one put is on record.
    EXPECT_EQ(requestsTo(QStringLiteral("PUT"), QStringLiteral("/s3/")).size(), 1);

    service.clearLog();
    // The path is never written. The check below covers puts alone; whether an address was asked
    // for first is left open.
    const QString gone = folder.filePath(QStringLiteral("gone.pdf"));
    EXPECT_EQ(patientDataItOutcome(test::await(UploadPatientAttachmentUseCase(repository).call(5, QStringLiteral("gone.pdf"), gone, 9))),
              "unexpected");
    EXPECT_TRUE(requestsTo(QStringLiteral("PUT"), QStringLiteral("/")).isEmpty());
}

TEST_F(PatientDataTest, AMalformedAnswerFailsAsAWholeWithInvalidResponse)
{
    // Five ways to be malformed: a page row with just an id and a name, an age of 34.0 where a
    // whole number is due, an object in place of a list, a visit id sent as text deep inside a
    // referral, and a link answer under an unknown key.
    struct Case {
        const char* method;
        const char* route;
        Json body;
        std::function<std::string()> call;
    } cases[] = {
        {"GET", "/{clinicId}/patients/",
         Json{{"results", Json::array({Json{{"id", 1}, {"full_name", "A"}}})}, {"total", 1}, {"page", 1}, {"page_size", 20}},
         [&] { return patientDataItOutcome(test::await(GetPatientsUseCase(repository).call(1))); }},
        {"GET", "/{clinicId}/patients/search/", Json::array({Json{{"id", 1}, {"full_name", "A"}, {"phone", "1"}, {"age", 34.0}}}),
         [&] { return patientDataItOutcome(test::await(SearchPatientsUseCase(repository).call(QStringLiteral("A")))); }},
        {"GET", "/{clinicId}/patients/search/", Json::object(),
         [&] { return patientDataItOutcome(test::await(SearchPatientsUseCase(repository).call(QStringLiteral("A")))); }},
        {"GET", "/{clinicId}/patients/{patientId}/profile/",
         Json{{"id", 5}, {"full_name", "A"}, {"clinic", 11},
              {"referrals", Json::array({Json{{"id", 1}, {"contact_id", 2}, {"patient_id", 5},
                                              {"created_at", "2025-03-01T08:30:00Z"}, {"shared_visits", Json::array({"70"})}}})}},
         [&] { return patientDataItOutcome(test::await(GetPatientProfileUseCase(repository).call(5))); }},
        {"GET", "/{clinicId}/patients/{patientId}/attachments/{uuid}/url/", Json{{"link", "x"}},
         [&] { return patientDataItOutcome(test::await(GetPatientAttachmentUrlUseCase(repository).call(5, QStringLiteral("doc-a")))); }},
    };
    for (const auto& c : cases) {
        // Status 200 makes sure the failure comes from reading the body. One bad row fails the
        // whole answer; it is not skipped.
        service.script(QString::fromLatin1(c.method), QString::fromLatin1(c.route), FakeScript{.status = 200, .body = c.body});
        EXPECT_EQ(c.call(), "invalid_response") << c.route;
    }
}
