/*
 * Gives each prescription operation an object of its own with a single call method, so a consumer
 * can be handed just the operations it uses. The classes share one shape: a shared repository
 * taken at construction, a copy of it made when the call starts, and a co_await whose result or
 * failure is passed on as it came. None of them keeps anything from one call to the next.
 */
#pragma once
#include "features/prescribing/domain/repositories/prescription_repository.h"

#include <memory>

namespace orv {

// Each use case forwards its arguments unchanged to the repository.

class GetPatientPrescriptionsUseCase {
public:
    explicit GetPatientPrescriptionsUseCase(std::shared_ptr<PrescriptionRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<Prescription>>> call(qint64 patientId)
    {
        // The copy lives in the coroutine's frame and keeps the repository alive until the answer
        // is in. The use case may be destroyed during the wait, and repository_ goes with it.
        auto repository = repository_;
        co_return co_await repository->fetchForPatient(patientId);
    }

private:
    std::shared_ptr<PrescriptionRepository> repository_;
};

class CreatePrescriptionUseCase {
public:
    explicit CreatePrescriptionUseCase(std::shared_ptr<PrescriptionRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Prescription>> call(QList<PrescriptionLineItem> lineItems, qint64 patientId, qint64 visitId,
                                           QString idempotencyKey)
    {
        auto repository = repository_;
        // Lines and key came in by value, so the coroutine owns them and can move them on; the
        // caller's own list may change meanwhile.
        co_return co_await repository->create(std::move(lineItems), patientId, visitId, std::move(idempotencyKey));
    }

private:
    std::shared_ptr<PrescriptionRepository> repository_;
};

class UpdatePrescriptionUseCase {
public:
    explicit UpdatePrescriptionUseCase(std::shared_ptr<PrescriptionRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Prescription>> call(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                           qint64 prescriptionId, qint64 visitId)
    {
        auto repository = repository_;
        // The prescription comes before the visit here. Both are qint64, so swapped arguments
        // would still compile.
        co_return co_await repository->update(std::move(lineItems), patientId, prescriptionId, visitId);
    }

private:
    std::shared_ptr<PrescriptionRepository> repository_;
};

class SignPrescriptionUseCase {
public:
    explicit SignPrescriptionUseCase(std::shared_ptr<PrescriptionRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Prescription>> call(qint64 patientId, qint64 prescriptionId, qint64 visitId,
                                           QString idempotencyKey)
    {
        auto repository = repository_;
        // The key is passed on as received; choosing it and repeating it for a retry is up to the
        // caller.
        co_return co_await repository->sign(patientId, prescriptionId, visitId, std::move(idempotencyKey));
    }

private:
    std::shared_ptr<PrescriptionRepository> repository_;
};

class RevokePrescriptionUseCase {
public:
    explicit RevokePrescriptionUseCase(std::shared_ptr<PrescriptionRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Prescription>> call(qint64 patientId, qint64 prescriptionId, qint64 visitId)
    {
        auto repository = repository_;
        co_return co_await repository->revoke(patientId, prescriptionId, visitId);
    }

private:
    std::shared_ptr<PrescriptionRepository> repository_;
};

class SendPrescriptionUseCase {
public:
    explicit SendPrescriptionUseCase(std::shared_ptr<PrescriptionRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<void>> call(qint64 patientId, qint64 prescriptionId, qint64 visitId)
    {
        auto repository = repository_;
        // Success carries no prescription, so a caller has nothing newer to show after a send.
        co_return co_await repository->send(patientId, prescriptionId, visitId);
    }

private:
    std::shared_ptr<PrescriptionRepository> repository_;
};

} // namespace orv
