/*
 * Declares the repository that carries prescription operations to the remote data source and adds
 * the selected clinic to each of them. Callers pass no clinic, so a change of selection takes
 * effect with the next call, while a request already under way keeps the clinic it began with.
 */
#pragma once
#include "features/prescribing/data/datasources/prescription_remote_data_source.h"
#include "features/prescribing/domain/repositories/prescription_repository.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

class PrescriptionRepositoryImpl final : public PrescriptionRepository {
public:
    PrescriptionRepositoryImpl(std::shared_ptr<PrescriptionRemoteDataSource> remote,
                               std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences))
    {
    }

    QCoro::Task<Result<QList<Prescription>>> fetchForPatient(qint64 patientId) override;
    QCoro::Task<Result<Prescription>> create(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                             qint64 visitId, QString idempotencyKey) override;
    QCoro::Task<Result<Prescription>> update(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                             qint64 prescriptionId, qint64 visitId) override;
    QCoro::Task<Result<Prescription>> sign(qint64 patientId, qint64 prescriptionId, qint64 visitId,
                                           QString idempotencyKey) override;
    QCoro::Task<Result<Prescription>> revoke(qint64 patientId, qint64 prescriptionId, qint64 visitId) override;
    QCoro::Task<Result<void>> send(qint64 patientId, qint64 prescriptionId, qint64 visitId) override;

private:
    // Shared, so that a running operation can hold a copy of its own past the life of this object.
    std::shared_ptr<PrescriptionRemoteDataSource> remote_;
    // Read once at the start of each operation, never after a wait.
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
