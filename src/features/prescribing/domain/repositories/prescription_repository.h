#pragma once
#include "features/prescribing/domain/entities/prescription.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

// A visit's prescriptions in the selected clinic. Every operation reads the
// clinic at the call; none selected fails "NO_CLINIC_SELECTED" unsent.
class PrescriptionRepository {
public:
    virtual ~PrescriptionRepository() = default;
    // Every prescription of the patient, across visits, in answer order.
    virtual QCoro::Task<Result<QList<Prescription>>> fetchForPatient(qint64 patientId) = 0;
    // `idempotencyKey`: the user action's, kept across its retries.
    virtual QCoro::Task<Result<Prescription>> create(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                                     qint64 visitId, QString idempotencyKey) = 0;
    // Replaces every line of a draft.
    virtual QCoro::Task<Result<Prescription>> update(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                                     qint64 prescriptionId, qint64 visitId) = 0;
    virtual QCoro::Task<Result<Prescription>> sign(qint64 patientId, qint64 prescriptionId, qint64 visitId,
                                                   QString idempotencyKey) = 0;
    virtual QCoro::Task<Result<Prescription>> revoke(qint64 patientId, qint64 prescriptionId, qint64 visitId) = 0;
    // Delivers a signed prescription to the patient.
    virtual QCoro::Task<Result<void>> send(qint64 patientId, qint64 prescriptionId, qint64 visitId) = 0;
};

} // namespace orv
