/*
 * Implements the patient repository by joining the selected clinic, the remote data source and the
 * entity mappers. Each operation follows the same path: read the clinic, stop with a failure if
 * there is none, start the matching remote call, then hand its task to settle. That helper is the
 * single place where errors and exceptions become failures and where wire models become entities.
 * A new operation should keep this order, because the clinic is dereferenced right after the check
 * and awaiting a remote task outside the helper would let its exceptions escape.
 */
#include "features/patients/data/repositories/patient_repository_impl.h"

#include "features/patients/domain/wire/patient_mappers.h"

#include "core/error/transport_failure.h"
#include "core/services/clinic_preferences_service.h"

#include <exception>
#include <type_traits>

namespace orv {

namespace {

// Awaits the data source and maps its answer; a transport error, a
// malformed answer or anything else thrown becomes the matching failure.
template <typename R, typename M, typename Map>
QCoro::Task<Result<R>> settle(QCoro::Task<RemoteResult<M>> call, Map map)
{
    // The try covers both the await and the mapping, so an exception from a mapper is turned into
    // a failure just like one from the data source.
    try {
        // An exception thrown inside a coroutine is stored in its task and rethrown here, when the
        // task is awaited, and not where the call was made.
        auto answer = co_await std::move(call);
        if (!answer)
            co_return fail(mapTransportError(answer.error()));
        // Chosen at compile time because a void result has no value to dereference or map. With a
        // void R the function returns before the map is reached.
        if constexpr (std::is_void_v<R>) {
            co_return Result<void>{};
        } else if constexpr (std::is_void_v<M>) {
            co_return map();
        } else {
            // Reached only after the error test above, which makes the dereference valid.
            co_return map(*answer);
        }
    } catch (const JsonFormatError&) {
        // Handlers are tried in order, so the specific one must stay ahead of the general one to
        // keep its own failure.
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

// Fills the map parameter for operations that return nothing; settle answers those without calling
// it.
struct Nothing {
    void operator()() const {}
};

// Passes an answer through unchanged, for the download addresses whose wire form and domain form
// are both a QString. It is needed because settle calls a map for every non-void result.
template <typename M>
M same(const M& model)
{
    return model;
}

// The totals are copied as the service gave them and the rows are appended in order, so an empty
// page still reports its total.
PatientsPage toPage(const PatientsPageModel& m)
{
    PatientsPage page{m.total, m.page, m.pageSize, {}};
    for (const PatientModel& row : m.results)
        page.results << PatientModelMapper::toProfileEntity(row);
    return page;
}

// Gives the short form, which has no age or dates; toProfiles keeps these for the same models.
QList<Patient> toPatients(const QList<PatientModel>& models)
{
    QList<Patient> out;
    for (const PatientModel& m : models)
        out << PatientModelMapper::toEntity(m);
    return out;
}

QList<PatientProfile> toProfiles(const QList<PatientModel>& models)
{
    QList<PatientProfile> out;
    for (const PatientModel& m : models)
        out << PatientModelMapper::toProfileEntity(m);
    return out;
}

QList<PatientAttachment> toPatientDocuments(const QList<PatientAttachmentModel>& models)
{
    QList<PatientAttachment> out;
    for (const PatientAttachmentModel& m : models) {
        // Other sources are skipped without an error: three rows of which the second has another
        // source give two documents, the first and the third.
        if (m.source == u"patient")
            out << PatientAttachmentModelMapper::toEntity(m);
    }
    return out;
}

} // namespace

// Declares the clinic in the caller's scope and leaves the coroutine when there is none. It
// expands to two statements, so it must stand alone in a block and not as the body of an unbraced
// if. It needs a member coroutine returning a Result, and the semicolon after its use completes
// the co_return.
#define ORV_CLINIC_OR_FAIL(clinic)                                                                                    \
    const auto clinic = preferences_->getClinicId();                                                                  \
    if (!clinic)                                                                                                      \
    co_return fail(Failure::noClinicSelected())

QCoro::Task<Result<PatientsPage>> PatientRepositoryImpl::getPatients(int page, std::optional<QString> orderBy,
                                                                     std::optional<QString> orderDir)
{
    ORV_CLINIC_OR_FAIL(clinic);
    // The clinic's value is handed over now, so a later change of selection does not affect this
    // request.
    auto call = remote_->getPatients(*clinic, page, std::move(orderBy), std::move(orderDir));
    // Only the result type is written out, because it cannot be deduced from the arguments; the
    // model and map types can.
    co_return co_await settle<PatientsPage>(std::move(call), &toPage);
}

QCoro::Task<Result<QList<Patient>>> PatientRepositoryImpl::search(QString query)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->search(*clinic, std::move(query));
    co_return co_await settle<QList<Patient>>(std::move(call), &toPatients);
}

// Sends the same request as search and differs only in the mapping, so a change to the remote
// search affects both.
QCoro::Task<Result<QList<PatientProfile>>> PatientRepositoryImpl::searchProfiles(QString query)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->search(*clinic, std::move(query));
    co_return co_await settle<QList<PatientProfile>>(std::move(call), &toProfiles);
}

QCoro::Task<Result<Patient>> PatientRepositoryImpl::create(QString fullName, QString gender, QString phone,
                                                           std::optional<int> age)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->create(*clinic, std::move(fullName), std::move(gender), std::move(phone), age);
    // The map's type is deduced from the function's address, so adding an overload of this mapper
    // function would make the call ambiguous. The age is sent, but Patient has no field for it and
    // the result does not show it.
    co_return co_await settle<Patient>(std::move(call), &PatientModelMapper::toEntity);
}

QCoro::Task<Result<PatientProfile>> PatientRepositoryImpl::updateBasicInfo(qint64 patientId,
                                                                           std::optional<QString> fullName,
                                                                           std::optional<QString> gender,
                                                                           std::optional<QString> phone)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->updateBasicInfo(*clinic, patientId, std::move(fullName), std::move(gender), std::move(phone));
    co_return co_await settle<PatientProfile>(std::move(call), &PatientModelMapper::toProfileEntity);
}

QCoro::Task<Result<PatientFullProfile>> PatientRepositoryImpl::getPatientProfile(qint64 patientId)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->getProfile(*clinic, patientId);
    co_return co_await settle<PatientFullProfile>(std::move(call), &PatientFullProfileModelMapper::toEntity);
}

QCoro::Task<Result<Visit>> PatientRepositoryImpl::closeVisit(qint64 patientId, qint64 visitId, QDateTime closedAt)
{
    ORV_CLINIC_OR_FAIL(clinic);
    // The time is passed on as given; this layer does not convert its zone.
    auto call = remote_->closeVisit(*clinic, patientId, visitId, std::move(closedAt));
    co_return co_await settle<Visit>(std::move(call), &VisitModelMapper::toEntity);
}

QCoro::Task<Result<Visit>> PatientRepositoryImpl::updateVisitTitle(qint64 patientId, qint64 visitId,
                                                                   std::optional<QString> title)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->updateVisitTitle(*clinic, patientId, visitId, std::move(title));
    co_return co_await settle<Visit>(std::move(call), &VisitModelMapper::toEntity);
}

QCoro::Task<Result<void>> PatientRepositoryImpl::deleteVisit(qint64 patientId, qint64 visitId)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->deleteVisit(*clinic, patientId, visitId);
    // Success says only that the remote call succeeded; visits the caller already holds are not
    // changed.
    co_return co_await settle<void>(std::move(call), Nothing{});
}

QCoro::Task<Result<VisitAttachment>> PatientRepositoryImpl::uploadVisitAttachment(qint64 patientId, qint64 visitId,
                                                                                  QString fileName, QString filePath,
                                                                                  qint64 fileSize)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->uploadVisitAttachment(*clinic, patientId, visitId, std::move(fileName), std::move(filePath),
                                               fileSize);
    co_return co_await settle<VisitAttachment>(std::move(call), &VisitAttachmentModelMapper::toEntity);
}

QCoro::Task<Result<void>> PatientRepositoryImpl::deleteVisitAttachment(qint64 patientId, qint64 visitId,
                                                                       qint64 attachmentId)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->deleteVisitAttachment(*clinic, patientId, visitId, attachmentId);
    co_return co_await settle<void>(std::move(call), Nothing{});
}

QCoro::Task<Result<QString>> PatientRepositoryImpl::getVisitAttachmentUrl(qint64 patientId, qint64 visitId,
                                                                          qint64 attachmentId)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->getVisitAttachmentDownloadUrl(*clinic, patientId, visitId, attachmentId);
    co_return co_await settle<QString>(std::move(call), &same<QString>);
}

QCoro::Task<Result<QList<PatientAttachment>>> PatientRepositoryImpl::getPatientAttachments(qint64 patientId)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->getPatientAttachments(*clinic, patientId);
    // The filter runs on the received list, so the result can be empty even when the service sent
    // rows.
    co_return co_await settle<QList<PatientAttachment>>(std::move(call), &toPatientDocuments);
}

QCoro::Task<Result<void>> PatientRepositoryImpl::uploadPatientAttachment(qint64 patientId, QString fileName,
                                                                         QString filePath, qint64 fileSize)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->uploadPatientAttachment(*clinic, patientId, std::move(fileName), std::move(filePath), fileSize);
    // The new document is not returned; getPatientAttachments has to be called again to see it.
    co_return co_await settle<void>(std::move(call), Nothing{});
}

QCoro::Task<Result<void>> PatientRepositoryImpl::deletePatientAttachment(qint64 patientId, QString uuid)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->deletePatientAttachment(*clinic, patientId, std::move(uuid));
    co_return co_await settle<void>(std::move(call), Nothing{});
}

QCoro::Task<Result<QString>> PatientRepositoryImpl::getPatientAttachmentUrl(qint64 patientId, QString uuid)
{
    ORV_CLINIC_OR_FAIL(clinic);
    auto call = remote_->getPatientAttachmentDownloadUrl(*clinic, patientId, std::move(uuid));
    // The address is passed on without being opened or checked here.
    co_return co_await settle<QString>(std::move(call), &same<QString>);
}

#undef ORV_CLINIC_OR_FAIL

} // namespace orv
