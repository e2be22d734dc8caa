/*
 * Gives the rest of the program an abstract way to read and change prescriptions on the server,
 * and one implementation of it over HttpClient. Callers hold the interface, await an Answer and
 * look at its error before using the value. The implementation adds two private helpers that carry
 * the shared request and parsing steps.
 */
#pragma once
#include "features/prescribing/data/models/prescription_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

// A forward declaration is enough, as this header uses the client by pointer and reference only.
class HttpClient;

// The six prescription routes of a visit. A transport error comes back as
// the error; a malformed answer throws JsonFormatError. `lineItems` are
// request objects, one per line in line order.
class PrescriptionRemoteDataSource {
public:
    // Awaiting it can fail in two ways: a transport error sits in the expected, while a parsing
    // exception is thrown at the co_await.
    template <typename T>
    using Answer = QCoro::Task<std::expected<T, HttpError>>;

    virtual ~PrescriptionRemoteDataSource() = default;
    // Spans all visits of the patient, so it takes no visit id.
    virtual Answer<QList<PrescriptionModel>> fetchForPatient(qint64 clinicId, qint64 patientId) = 0;
    // `idempotencyKey`: the user action's, kept across its retries.
    virtual Answer<PrescriptionModel> create(qint64 clinicId, qint64 patientId, qint64 visitId, Json lineItems,
                                             QString idempotencyKey) = 0;
    // Has no idempotency key, and the request is a PATCH rather than a POST.
    virtual Answer<PrescriptionModel> update(qint64 clinicId, qint64 patientId, qint64 visitId,
                                             qint64 prescriptionId, Json lineItems) = 0;
    virtual Answer<PrescriptionModel> sign(qint64 clinicId, qint64 patientId, qint64 visitId,
                                           qint64 prescriptionId, QString idempotencyKey) = 0;
    virtual Answer<PrescriptionModel> revoke(qint64 clinicId, qint64 patientId, qint64 visitId,
                                             qint64 prescriptionId) = 0;
    // Any success status counts; the answer is not read.
    virtual Answer<void> send(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId) = 0;
};

class PrescriptionRemoteDataSourceImpl final : public PrescriptionRemoteDataSource {
public:
    // The client is not owned and must outlive this object.
    explicit PrescriptionRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    Answer<QList<PrescriptionModel>> fetchForPatient(qint64 clinicId, qint64 patientId) override;
    Answer<PrescriptionModel> create(qint64 clinicId, qint64 patientId, qint64 visitId, Json lineItems,
                                     QString idempotencyKey) override;
    Answer<PrescriptionModel> update(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId,
                                     Json lineItems) override;
    Answer<PrescriptionModel> sign(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId,
                                   QString idempotencyKey) override;
    Answer<PrescriptionModel> revoke(qint64 clinicId, qint64 patientId, qint64 visitId,
                                     qint64 prescriptionId) override;
    Answer<void> send(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId) override;

private:
    // The default key serves revoke(), the one caller that has none to give.
    Answer<PrescriptionModel> postForOne(QString path, RequestBody body, QString idempotencyKey = {});
    Answer<PrescriptionModel> patchForOne(QString path, RequestBody body);

    HttpClient* http_;
};

} // namespace orv
