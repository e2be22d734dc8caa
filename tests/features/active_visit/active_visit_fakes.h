/*
 * Provides sample data, fake repositories and a fixture that puts a real state holder on top of
 * them. A test writes answers into the public fields of the fakes, and the holder reaches them
 * through real use cases; the fakes also record the calls they get. Waits run on one VirtualTime,
 * so a delayed answer comes when the test moves time forward. The fixture records the states its
 * holder emits, and start() and page() are the usual way in and out. Its members depend on one
 * another in the order they are declared.
 */
#pragma once
// The visit page's holder over scripted patients, prescriptions and queue,
// on virtual time, for the holder's and the page's tests.
#include "features/active_visit/presentation/state/active_visit_bloc.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"

#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/end_visit_dialog.h"
#include "features/patients/patient_fakes.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QSet>

#include <deque>

namespace orv::test::visit {

using namespace std::chrono_literals;

constexpr qint64 kPatient = 12;
// A fixed moment in UTC, from which the tests derive their times by offsets, so that dates and
// ordering don't depend on the machine's clock or zone.
inline const QDateTime kNine(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// A closed visit ends half an hour after it was created. Each visit has one file whose id is ten
// times its own, so visit 2 owns file 20 and a test can tell whose files are shown.
inline Visit visit(qint64 id, QDateTime createdAt, bool closed = false)
{
    Visit v;
    v.id = id;
    v.patientId = kPatient;
    v.createdAt = createdAt;
    if (closed)
        v.closedAt = createdAt.addSecs(1800);
    v.attachments = {VisitAttachment{.id = id * 10, .visitId = id, .fileName = QStringLiteral("scan.pdf")}};
    return v;
}

// The name differs from the one in kSeed, which lets a test tell a page built from the loaded file
// from one built from the seed.
inline PatientFullProfile file(QList<Visit> visits)
{
    PatientFullProfile p;
    p.id = kPatient;
    p.fullName = QStringLiteral("Sara Ali");
    p.gender = QStringLiteral("female");
    p.age = 34;
    p.clinicId = 3;
    p.visits = std::move(visits);
    return p;
}

// The three lines cover the ways a drug is given: one with an id and a name, one with an override
// name alone, and one with a name but no id. A signed prescription is signed a minute after its
// creation.
inline Prescription rx(qint64 id, qint64 visitId, QDateTime createdAt, bool signedToo = false)
{
    Prescription p;
    p.id = id;
    p.visitId = visitId;
    p.createdAt = createdAt;
    if (signedToo)
        p.signedAt = createdAt.addSecs(60);
    PrescriptionLineItem a;
    a.id = 7;
    a.drugName = QStringLiteral("Amoxil");
    PrescriptionLineItem b;
    b.drugNameOverride = QStringLiteral("Honey syrup");
    PrescriptionLineItem c;
    c.drugName = QStringLiteral("Panadol");
    p.lineItems = {a, b, c};
    return p;
}

// Two failures of the same code compare equal in the tests, so a script and its expectation can
// each call this.
inline Failure failure(const char* code) { return Failure{FailureKind::Validation, QString::fromLatin1(code)}; }

// The end-visit dialog on screen, if any.
inline EndVisitDialog* endVisitDialog()
{
    // allWidgets() also lists hidden widgets, among them dialogs that were closed but not yet
    // deleted, hence the test for visibility. It needs a running QApplication.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<EndVisitDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The patient file, visit deletion and documents answered from scripts,
// each after its delay in virtual time.
class Patients final : public FakePatientRepository {
public:
    // Keeps the address only, so the VirtualTime has to outlive this object.
    explicit Patients(VirtualTime& time) : time_(&time) {}
    // Answers for successive loads, each used once from the front. When none is left, fallback
    // answers and stays in place for the loads after it; by default that is a network failure.
    std::deque<Result<PatientFullProfile>> files;
    Result<PatientFullProfile> fallback = fail(Failure::network());
    std::chrono::milliseconds fileDelay{0};
    Result<QList<PatientAttachment>> documents = QList<PatientAttachment>{};
    // Unlike files, an empty queue here means success.
    std::deque<Result<void>> deletions;
    std::chrono::milliseconds deleteDelay{0};
    int fileLoads = 0;
    QList<qint64> deleted;

    QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64) override
    {
        // Counted before the wait, so a test sees a load as soon as it starts. The answer is
        // picked after the wait: a script changed in the meantime still counts, and overlapping
        // loads take their answers in the order they wake.
        ++fileLoads;
        auto* time = time_;
        co_await time->sleep(fileDelay);
        if (files.empty())
            co_return fallback;
        auto next = files.front();
        files.pop_front();
        co_return next;
    }
    QCoro::Task<Result<void>> deleteVisit(qint64, qint64 visitId) override
    {
        // Recorded before the wait, so even a deletion that is later refused appears in the list.
        deleted << visitId;
        auto* time = time_;
        co_await time->sleep(deleteDelay);
        if (deletions.empty())
            co_return Result<void>{};
        auto next = deletions.front();
        deletions.pop_front();
        co_return next;
    }
    QList<qint64> closed;
    std::deque<Failure> closeFailures;
    QCoro::Task<Result<Visit>> closeVisit(qint64, qint64 visitId, QDateTime closedAt) override
    {
        // Answers without a wait. Failures are used up first, one per call, and after them a close
        // succeeds with a visit that has just its id and closing time set, so a caller can't take
        // other fields from it.
        closed << visitId;
        if (!closeFailures.empty()) {
            const Failure f = closeFailures.front();
            closeFailures.pop_front();
            co_return fail(f);
        }
        Visit v;
        v.id = visitId;
        v.closedAt = closedAt;
        co_return v;
    }
    QCoro::Task<Result<QList<PatientAttachment>>> getPatientAttachments(qint64) override
    {
        auto out = documents;
        co_return out;
    }
    // Title changes: each answers the next scripted failure, else the visit
    // named (or, with none, given back the title "Cough") after the delay.
    QList<std::pair<qint64, std::optional<QString>>> titleCalls;
    std::deque<Failure> titleFailures;
    std::chrono::milliseconds titleDelay{0};
    QCoro::Task<Result<Visit>> updateVisitTitle(qint64, qint64 visitId, std::optional<QString> title) override
    {
        titleCalls << std::pair{visitId, title};
        auto* time = time_;
        co_await time->sleep(titleDelay);
        if (!titleFailures.empty()) {
            const Failure f = titleFailures.front();
            titleFailures.pop_front();
            co_return fail(f);
        }
        Visit v;
        v.id = visitId;
        v.title = title.value_or(QStringLiteral("Cough"));
        // The time marks a title given by the caller; it stays unset when the title was handed
        // back to the default.
        if (title)
            v.titleOverriddenAt = kNine;
        co_return v;
    }

    // Visit files: an upload answers after the delay of its file name (at once
    // without one), failing while the name is in failUploads; addresses and
    // deletions answer their scripts.
    struct Upload {
        qint64 visitId = 0;
        QString fileName;
        QString path;
        qint64 size = 0;
    };
    QList<Upload> uploads;
    QHash<QString, std::chrono::milliseconds> uploadDelay;
    QSet<QString> failUploads;
    // Raised before use, so the first stored file gets 901. A failed upload takes no number.
    qint64 nextFileId = 900;
    QCoro::Task<Result<VisitAttachment>> uploadVisitAttachment(qint64, qint64 visitId, QString fileName, QString path,
                                                               qint64 size) override
    {
        uploads << Upload{visitId, fileName, path, size};
        auto* time = time_;
        // Without a delay the coroutine doesn't suspend here and answers at once.
        if (const auto delay = uploadDelay.value(fileName, 0ms); delay > 0ms)
            co_await time->sleep(delay);
        // Looked up after the wait, so a test can make an upload fail, or let it pass, while it is
        // under way. Removing the name lets a retry of the same file succeed.
        if (failUploads.contains(fileName))
            co_return fail(Failure::network());
        co_return VisitAttachment{.id = ++nextFileId, .visitId = visitId, .fileName = fileName};
    }
    // One standing answer instead of a queue: it serves each call until a test replaces it.
    Result<void> fileDeletion = Result<void>{};
    QList<std::pair<qint64, qint64>> deletedFiles;
    QCoro::Task<Result<void>> deleteVisitAttachment(qint64, qint64 visitId, qint64 attachmentId) override
    {
        deletedFiles << std::pair{visitId, attachmentId};
        auto out = fileDeletion;
        co_return out;
    }
    Result<QString> fileUrl = QStringLiteral("https://files.example/f");
    QList<std::pair<qint64, qint64>> fileUrlCalls;
    // Shared by the addresses of visit files and of patient documents. As the answer is copied
    // after the wait, a test can still change it meanwhile.
    std::chrono::milliseconds urlDelay{0};
    QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64, qint64 visitId, qint64 attachmentId) override
    {
        fileUrlCalls << std::pair{visitId, attachmentId};
        auto* time = time_;
        if (urlDelay > 0ms)
            co_await time->sleep(urlDelay);
        auto out = fileUrl;
        co_return out;
    }
    Result<void> documentDeletion = Result<void>{};
    QStringList deletedDocuments;
    QCoro::Task<Result<void>> deletePatientAttachment(qint64, QString uuid) override
    {
        deletedDocuments << uuid;
        auto out = documentDeletion;
        co_return out;
    }
    Result<QString> documentUrl = QStringLiteral("https://files.example/d");
    QStringList documentUrlCalls;
    QCoro::Task<Result<QString>> getPatientAttachmentUrl(qint64, QString uuid) override
    {
        documentUrlCalls << uuid;
        auto* time = time_;
        if (urlDelay > 0ms)
            co_await time->sleep(urlDelay);
        auto out = documentUrl;
        co_return out;
    }

private:
    VirtualTime* time_;
};

class Prescriptions final : public PrescriptionRepository {
public:
    // The one scripted answer of this repository; the other operations fail with an unexpected
    // failure.
    Result<QList<Prescription>> list = QList<Prescription>{};
    QCoro::Task<Result<QList<Prescription>>> fetchForPatient(qint64) override
    {
        auto out = list;
        co_return out;
    }
    QCoro::Task<Result<Prescription>> create(QList<PrescriptionLineItem>, qint64, qint64, QString) override
    {
        co_return no();
    }
    QCoro::Task<Result<Prescription>> update(QList<PrescriptionLineItem>, qint64, qint64, qint64) override
    {
        co_return no();
    }
    QCoro::Task<Result<Prescription>> sign(qint64, qint64, qint64, QString) override { co_return no(); }
    QCoro::Task<Result<Prescription>> revoke(qint64, qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<void>> send(qint64, qint64, qint64) override { co_return no(); }

private:
    // Returns the bare error, which converts to a Result of any value type, so one helper serves
    // all the operations.
    static std::unexpected<Failure> no() { return fail(Failure::unexpected()); }
};

// Only the waiting count is live; every operation fails.
class Queue final : public QueueRepository {
public:
    // A test adds counts here, and they reach the holder through watchWaitingCount().
    StreamController<int> waiting;
    Stream<QueueStreamState> watchQueue() override { return {}; }
    QCoro::Task<Result<void>> loadMore(int) override { co_return fail(Failure::unexpected()); }
    void disconnect() override {}
    Stream<int> watchWaitingCount() override { return waiting.stream(); }
    QCoro::Task<Result<QueueEntry>> pay(qint64, qint64, QString, PaymentMethod, QString) override { co_return no(); }
    QCoro::Task<Result<QueueEntry>> refund(qint64, qint64, QString, PaymentMethod, QString) override { co_return no(); }
    QCoro::Task<Result<QueueEntry>> call(qint64) override { co_return no(); }
    QList<qint64> completed;
    QCoro::Task<Result<QueueEntry>> complete(qint64 entryId) override
    {
        // This operation succeeds: it records the entry's id, then answers with a default-made
        // entry.
        completed << entryId;
        co_return QueueEntry{};
    }
    QCoro::Task<Result<void>> remove(qint64) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<QList<QueueEntry>>> reorder(qint64, qint64) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<QueueEntry>> arrive(qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<QueueEntry>> assignPatient(qint64, qint64) override { co_return no(); }

private:
    static std::unexpected<Failure> no() { return fail(Failure::unexpected()); }
};

// Stands for what the queue knows of the patient: the same id and age as file(), but another name.
inline const VisitPatientSeed kSeed{kPatient, 3, QStringLiteral("Sara (queue)"), QStringLiteral("+9647701234567"),
                             QStringLiteral("female"), 34};

class ActiveVisitFixture : public ::testing::Test {
protected:
    ActiveVisitFixture()
    {
        // This body runs after the member initializers, so the holder already exists when the
        // clinic and doctor are saved. The doctor id 5 seen on a loaded page is therefore read
        // later than the holder's construction.
        preferences->saveClinic({.id = 3, .permissions = {QStringLiteral("patient.read_profile"), QStringLiteral("visit.close")}});
        preferences->saveDoctorId(5);
    }
    // Closes the holder while all members still live. The recording slot writes to states, which
    // is destroyed before the holder, so an emit after that point would touch a dead list.
    ~ActiveVisitFixture() override { holder->close(); }

    // Queue entry 57 is passed unless the page is opened from the patient's visits. The flush
    // finishes work that is already due, such as a load with a delay of 0 ms; a longer delay
    // leaves the page loading until the test advances time. Earlier states are kept, so a repeated
    // start adds to the list.
    void start(bool fromPatientVisits = false, std::optional<VisitPatientSeed> seed = kSeed)
    {
        bloc.add(ActiveVisitStarted{fromPatientVisits ? std::nullopt : std::optional<qint64>(57), kPatient,
                                    fromPatientVisits, seed});
        time.flush();
    }
    const ActiveVisitLoaded& page() const
    {
        const auto* p = bloc.state().get<ActiveVisitLoaded>();
        // Marks the test as failed but lets it run on, with an empty page in place of a null
        // pointer. The reference belongs to the holder's present state, so call page() again after
        // a further event.
        EXPECT_NE(p, nullptr);
        static const ActiveVisitLoaded none;
        return p ? *p : none;
    }
    int emits() const { return int(states.size()); }

    // Declared first because the patients fake and the holder use it, and so destroyed after both.
    VirtualTime time;
    std::shared_ptr<Patients> patients = std::make_shared<Patients>(time);
    std::shared_ptr<Prescriptions> prescriptions = std::make_shared<Prescriptions>();
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    StreamController<clinical::AcceptedWrite> writes;
    // A new holder over the same scripts (a page closes its holder with it).
    std::shared_ptr<ActiveVisitBloc> makeHolder()
    {
        // The repositories, preferences and analytics are shared with the fixture, while the use
        // cases are made anew. The lambda reads writes through this, so a holder made here must
        // not outlive the fixture.
        return std::make_shared<ActiveVisitBloc>(std::make_shared<GetPatientProfileUseCase>(patients),
                         std::make_shared<UpdateVisitTitleUseCase>(patients),
                         std::make_shared<DeleteVisitUseCase>(patients),
                         std::make_shared<GetPatientPrescriptionsUseCase>(prescriptions),
                         preferences,
                         std::make_shared<WatchWaitingCountUseCase>(queue),
                         std::make_shared<UploadVisitAttachmentUseCase>(patients),
                         std::make_shared<GetVisitAttachmentUrlUseCase>(patients),
                         std::make_shared<DeleteVisitAttachmentUseCase>(patients),
                         std::make_shared<GetPatientAttachmentsUseCase>(patients),
                         std::make_shared<GetPatientAttachmentUrlUseCase>(patients),
                         std::make_shared<DeletePatientAttachmentUseCase>(patients),
                         analytics,
                         [this] { return writes.stream(); },
                         time,
                         time);
    }
    // Stands below everything makeHolder() uses, since members are initialized in the order of
    // declaration.
    std::shared_ptr<ActiveVisitBloc> holder = makeHolder();
    ActiveVisitBloc& bloc = *holder;
    QList<ActiveVisitState> states = [this] {
        // The initializer exists for its side effect: it connects the recorder, then returns an
        // empty list. The signal is read without arguments, so the slot fetches the state itself.
        // It listens to the fixture's own holder alone; states of another one from makeHolder()
        // aren't recorded.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states << bloc.state(); });
        return QList<ActiveVisitState>{};
    }();
};

} // namespace orv::test::visit
