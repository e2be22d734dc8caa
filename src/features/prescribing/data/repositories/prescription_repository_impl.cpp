/*
 * Runs the prescription operations against the remote data source for the clinic selected when the
 * call is made. Each operation reads the clinic first, sends its request, and turns the answer
 * into entities or a Failure. Operations that answer with one prescription share oneOf for that
 * last step; the list and the send have answers of another shape and handle them on their own.
 */
#include "features/prescribing/data/repositories/prescription_repository_impl.h"

#include "features/prescribing/data/mappers/prescription_mappers.h"

#include "core/error/transport_failure.h"
#include "core/services/clinic_preferences_service.h"

#include <exception>

namespace orv {

namespace {

// Line order is kept, and an empty list gives an empty array rather than null.
Json requestLines(const QList<PrescriptionLineItem>& lines)
{
    Json out = Json::array();
    for (const PrescriptionLineItem& line : lines)
        out.push_back(PrescriptionLineItemRequest::toRequestJson(line));
    return out;
}

// The one failure order of every operation: transport, then a malformed
// answer, then anything else.
QCoro::Task<Result<Prescription>> oneOf(PrescriptionRemoteDataSource::Answer<PrescriptionModel> pending)
{
    // An exception thrown inside the awaited request comes out at the co_await, so the wait has to
    // stand inside the try together with the mapping.
    try {
        auto model = co_await std::move(pending);
        if (!model)
            co_return fail(mapTransportError(model.error()));
        co_return PrescriptionModelMapper::toEntity(*model);
    } catch (const JsonFormatError&) {
        // The mapper also lands here, for a created_at that the model took as text but that is not
        // a date-time.
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace

QCoro::Task<Result<QList<Prescription>>> PrescriptionRepositoryImpl::fetchForPatient(qint64 patientId)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    // The local copy lives in the coroutine's frame, so the data source stays alive during the
    // wait even if this repository goes away.
    auto remote = remote_;
    try {
        auto models = co_await remote->fetchForPatient(*clinicId, patientId);
        if (!models)
            co_return fail(mapTransportError(models.error()));
        QList<Prescription> out;
        out.reserve(models->size());
        // All or nothing: one prescription that does not map throws and fails the whole list, so a
        // caller never gets a shortened one.
        for (const PrescriptionModel& model : *models)
            out.append(PrescriptionModelMapper::toEntity(model));
        co_return out;
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

QCoro::Task<Result<Prescription>> PrescriptionRepositoryImpl::create(QList<PrescriptionLineItem> lineItems,
                                                                     qint64 patientId, qint64 visitId,
                                                                     QString idempotencyKey)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto remote = remote_;
    Json lines = requestLines(lineItems);
    auto pending = remote->create(*clinicId, patientId, visitId, std::move(lines), std::move(idempotencyKey));
    // oneOf takes the pending answer by value, so its own frame owns the request until it
    // completes.
    co_return co_await oneOf(std::move(pending));
}

QCoro::Task<Result<Prescription>> PrescriptionRepositoryImpl::update(QList<PrescriptionLineItem> lineItems,
                                                                     qint64 patientId, qint64 prescriptionId,
                                                                     qint64 visitId)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto remote = remote_;
    Json lines = requestLines(lineItems);
    // The data source wants the visit before the prescription, the reverse of this method's
    // parameters. Both are qint64, so a swap would compile unnoticed; sign, revoke and send below
    // reorder them in the same way.
    auto pending = remote->update(*clinicId, patientId, visitId, prescriptionId, std::move(lines));
    co_return co_await oneOf(std::move(pending));
}

QCoro::Task<Result<Prescription>> PrescriptionRepositoryImpl::sign(qint64 patientId, qint64 prescriptionId,
                                                                   qint64 visitId, QString idempotencyKey)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto remote = remote_;
    auto pending = remote->sign(*clinicId, patientId, visitId, prescriptionId, std::move(idempotencyKey));
    co_return co_await oneOf(std::move(pending));
}

QCoro::Task<Result<Prescription>> PrescriptionRepositoryImpl::revoke(qint64 patientId, qint64 prescriptionId,
                                                                     qint64 visitId)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto remote = remote_;
    auto pending = remote->revoke(*clinicId, patientId, visitId, prescriptionId);
    co_return co_await oneOf(std::move(pending));
}

QCoro::Task<Result<void>> PrescriptionRepositoryImpl::send(qint64 patientId, qint64 prescriptionId, qint64 visitId)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto remote = remote_;
    try {
        // A send answers with no prescription, so there is nothing to map and no separate case for
        // a malformed answer.
        auto sent = co_await remote->send(*clinicId, patientId, visitId, prescriptionId);
        if (!sent)
            co_return fail(mapTransportError(sent.error()));
        co_return {};
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace orv
