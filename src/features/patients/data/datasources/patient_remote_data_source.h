/*
 * Defines the boundary between the patient feature and the service's patient endpoints: an
 * abstract set of asynchronous calls and the class that carries them out over HTTP. Calls take the
 * clinic explicitly and answer in wire models, which the repository turns into domain entities.
 * Identifiers flow from one call to the next, as a profile yields the visits that the visit calls
 * address. An upload has three stages that depend on each other: obtain an address, send the bytes
 * there, then register the stored object under the key the first stages produced.
 */
#pragma once
#include "features/patients/domain/wire/patient_models.h"

#include "core/network/http_types.h"
#include "core/time/timer_source.h"

#include <QCoroTask>
#include <QDateTime>

#include <expected>
#include <optional>

namespace orv {

// A forward declaration is enough here because this header only binds a reference and stores a
// pointer; code that calls the client needs its full definition.
class HttpClient;

// Holds either the decoded answer or the HttpError, so a caller must test it before dereferencing.
// Testing is not sufficient by itself, since malformed answers and unreadable files travel as
// exceptions; the repository's settle handles both routes.
template <typename T>
using RemoteResult = std::expected<T, HttpError>;

// A transport error comes back as the error; a malformed answer throws
// JsonFormatError; a file that cannot be read throws std::runtime_error.
class PatientRemoteDataSource {
public:
    // Lets an implementation be destroyed correctly through a pointer to this interface.
    virtual ~PatientRemoteDataSource() = default;

    // The strings are taken by value, here and in the other calls, because a coroutine keeps its
    // by-value parameters in its own frame. A reference parameter could dangle once the call
    // suspends and the caller's temporary is gone.
    virtual QCoro::Task<RemoteResult<PatientsPageModel>> getPatients(qint64 clinicId, int page,
                                                                     std::optional<QString> orderBy,
                                                                     std::optional<QString> orderDir) = 0;
    // Returns complete patient models, from which the repository builds either short patients or
    // profile rows, so both of its searches use this one call.
    virtual QCoro::Task<RemoteResult<QList<PatientModel>>> search(qint64 clinicId, QString query) = 0;
    virtual QCoro::Task<RemoteResult<PatientModel>> create(qint64 clinicId, QString fullName, QString gender,
                                                           QString phone, std::optional<int> age) = 0;
    // Each field is optional on its own, so an absent value stays distinct from an empty text. The
    // answer is the patient model, which the repository maps to a profile row.
    virtual QCoro::Task<RemoteResult<PatientModel>> updateBasicInfo(qint64 clinicId, qint64 patientId,
                                                                    std::optional<QString> fullName,
                                                                    std::optional<QString> gender,
                                                                    std::optional<QString> phone) = 0;
    virtual QCoro::Task<RemoteResult<PatientFullProfileModel>> getProfile(qint64 clinicId, qint64 patientId) = 0;
    // The closing time is chosen by the caller, and the answer is the visit itself, so the caller
    // can replace its copy without loading the profile again.
    virtual QCoro::Task<RemoteResult<VisitModel>> closeVisit(qint64 clinicId, qint64 patientId, qint64 visitId,
                                                             QDateTime closedAt) = 0;
    // An absent title and an empty title are different arguments; keep the optional intact when
    // passing it on.
    virtual QCoro::Task<RemoteResult<VisitModel>> updateVisitTitle(qint64 clinicId, qint64 patientId, qint64 visitId,
                                                                   std::optional<QString> title) = 0;
    // Success carries no value, so the result can only be tested, and an error is the sole content
    // to read.
    virtual QCoro::Task<RemoteResult<void>> deleteVisit(qint64 clinicId, qint64 patientId, qint64 visitId) = 0;
    // Answers with the model of the new attachment, unlike the patient-level upload, which reports
    // success alone.
    virtual QCoro::Task<RemoteResult<VisitAttachmentModel>> uploadVisitAttachment(qint64 clinicId, qint64 patientId,
                                                                                  qint64 visitId, QString fileName,
                                                                                  QString filePath,
                                                                                  qint64 fileSize) = 0;
    virtual QCoro::Task<RemoteResult<void>> deleteVisitAttachment(qint64 clinicId, qint64 patientId, qint64 visitId,
                                                                  qint64 attachmentId) = 0;
    // The answer is an address as text and not the file's bytes; fetching the content is left to
    // the caller.
    virtual QCoro::Task<RemoteResult<QString>> getVisitAttachmentDownloadUrl(qint64 clinicId, qint64 patientId,
                                                                             qint64 visitId, qint64 attachmentId) = 0;
    // Rows carry a source, and this contract does not promise to filter on it. The repository
    // keeps the rows whose source is "patient", so another caller has to make that choice itself.
    virtual QCoro::Task<RemoteResult<QList<PatientAttachmentModel>>> getPatientAttachments(qint64 clinicId,
                                                                                           qint64 patientId) = 0;
    // No model comes back, so a caller that needs the uuid of the new document has to ask for the
    // list again.
    virtual QCoro::Task<RemoteResult<void>> uploadPatientAttachment(qint64 clinicId, qint64 patientId,
                                                                    QString fileName, QString filePath,
                                                                    qint64 fileSize) = 0;
    // Patient documents are addressed by uuid, while visit attachments are addressed by their
    // numeric id together with the visit's id; the two are not interchangeable.
    virtual QCoro::Task<RemoteResult<void>> deletePatientAttachment(qint64 clinicId, qint64 patientId,
                                                                    QString uuid) = 0;
    virtual QCoro::Task<RemoteResult<QString>> getPatientAttachmentDownloadUrl(qint64 clinicId, qint64 patientId,
                                                                               QString uuid) = 0;
};

// Sends every request on the REST client. The bytes of an upload go to the
// pre-signed address through a plain client of their own (no token, no
// redirect, no cookie), made per upload.
class PatientRemoteDataSourceImpl final : public PatientRemoteDataSource {
public:
    // Takes references, so neither dependency can be omitted, but keeps only their addresses. Both
    // objects must outlive this one and the tasks it has started.
    explicit PatientRemoteDataSourceImpl(HttpClient& http, TimerSource& timers)
        : http_(&http), timers_(&timers)
    {
    }

    QCoro::Task<RemoteResult<PatientsPageModel>> getPatients(qint64 clinicId, int page, std::optional<QString> orderBy,
                                                             std::optional<QString> orderDir) override;
    QCoro::Task<RemoteResult<QList<PatientModel>>> search(qint64 clinicId, QString query) override;
    QCoro::Task<RemoteResult<PatientModel>> create(qint64 clinicId, QString fullName, QString gender, QString phone,
                                                   std::optional<int> age) override;
    QCoro::Task<RemoteResult<PatientModel>> updateBasicInfo(qint64 clinicId, qint64 patientId,
                                                            std::optional<QString> fullName,
                                                            std::optional<QString> gender,
                                                            std::optional<QString> phone) override;
    QCoro::Task<RemoteResult<PatientFullProfileModel>> getProfile(qint64 clinicId, qint64 patientId) override;
    QCoro::Task<RemoteResult<VisitModel>> closeVisit(qint64 clinicId, qint64 patientId, qint64 visitId,
                                                     QDateTime closedAt) override;
    QCoro::Task<RemoteResult<VisitModel>> updateVisitTitle(qint64 clinicId, qint64 patientId, qint64 visitId,
                                                           std::optional<QString> title) override;
    QCoro::Task<RemoteResult<void>> deleteVisit(qint64 clinicId, qint64 patientId, qint64 visitId) override;
    QCoro::Task<RemoteResult<VisitAttachmentModel>> uploadVisitAttachment(qint64 clinicId, qint64 patientId,
                                                                          qint64 visitId, QString fileName,
                                                                          QString filePath, qint64 fileSize) override;
    QCoro::Task<RemoteResult<void>> deleteVisitAttachment(qint64 clinicId, qint64 patientId, qint64 visitId,
                                                          qint64 attachmentId) override;
    QCoro::Task<RemoteResult<QString>> getVisitAttachmentDownloadUrl(qint64 clinicId, qint64 patientId,
                                                                     qint64 visitId, qint64 attachmentId) override;
    QCoro::Task<RemoteResult<QList<PatientAttachmentModel>>> getPatientAttachments(qint64 clinicId,
                                                                                   qint64 patientId) override;
    QCoro::Task<RemoteResult<void>> uploadPatientAttachment(qint64 clinicId, qint64 patientId, QString fileName,
                                                            QString filePath, qint64 fileSize) override;
    QCoro::Task<RemoteResult<void>> deletePatientAttachment(qint64 clinicId, qint64 patientId, QString uuid) override;
    QCoro::Task<RemoteResult<QString>> getPatientAttachmentDownloadUrl(qint64 clinicId, qint64 patientId,
                                                                       QString uuid) override;

private:
    // Carries what the storage step learned over to the registration step, so the service is told
    // about the object that was really sent.
    struct StoredObject {
        QString mimeType;
        // Names the stored object for the service; registration must use the key that belongs to
        // the same upload.
        QString storageKey;
        // The bytes the PUT sent: what the registration states.
        qint64 size = 0;
    };
    // `pickedSize`: what the caller saw of the file, only compared.
    QCoro::Task<RemoteResult<StoredObject>> presignAndPut(qint64 clinicId, qint64 patientId, QString fileName,
                                                          QString filePath, qint64 pickedSize);
    // The path is an argument, so this step is not bound to one kind of attachment. It returns the
    // raw HttpResult, which leaves decoding, or ignoring, the body to the upload that called it.
    QCoro::Task<HttpResult> registerUpload(QString path, StoredObject object, QString fileName);

    // Not owned; see the constructor for the lifetime it relies on.
    HttpClient* http_;
    // Not owned either, and under the same lifetime rule as the client.
    TimerSource* timers_;
};

} // namespace orv
