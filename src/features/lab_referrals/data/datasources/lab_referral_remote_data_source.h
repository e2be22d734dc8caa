/*
 * Sets the boundary between the lab referral code and the web service: an abstract interface and
 * its implementation over HttpClient. Callers await the Answer of a method and get models or the
 * transport error. Code that holds only the interface can be given another implementation. The
 * implementation's only state is the client pointer, so calls share no results; they are tied only
 * by the ids that one call returns and another takes.
 */
#pragma once
#include "features/lab_referrals/data/models/lab_model.h"
#include "features/lab_referrals/data/models/lab_referral_model.h"
#include "features/lab_referrals/data/models/lab_test_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// The lab routes. A transport error comes back as the error; an answer of
// the wrong shape throws JsonFormatError.
class LabReferralRemoteDataSource {
public:
    // Check the expected before reading its value. The JsonFormatError is not part of it: it
    // leaves as an exception when the task is awaited, so callers have two failure paths to
    // handle.
    template <typename T>
    using Answer = QCoro::Task<std::expected<T, HttpError>>;

    // Lets an implementation be deleted through a pointer to this interface.
    virtual ~LabReferralRemoteDataSource() = default;
    virtual Answer<QList<LabReferralModel>> listForPatient(qint64 clinicId, qint64 patientId) = 0;
    virtual Answer<QList<LabModel>> getLabs(qint64 clinicId) = 0;
    virtual Answer<QList<LabTestModel>> getLabTests(qint64 clinicId, qint64 labId) = 0;
    // Sent with the user action's key: a retry is answered with the first result.
    virtual Answer<LabReferralModel> create(Json body, qint64 clinicId, QString idempotencyKey) = 0;
    virtual Answer<LabReferralModel> get(qint64 clinicId, qint64 referralId) = 0;
    // Any success status counts; the answer is not read.
    virtual Answer<void> revoke(qint64 clinicId, qint64 referralId) = 0;
    // The phone goes out in international form.
    virtual Answer<LabModel> createLab(qint64 clinicId, QString name, QString phone) = 0;
    // Code first, then name: both are QString, so swapped arguments compile unnoticed.
    virtual Answer<LabTestModel> createTest(QString code, QString name) = 0;
    virtual Answer<void> attachTest(qint64 clinicId, qint64 labId, qint64 testId) = 0;
    virtual Answer<void> detachTest(qint64 clinicId, qint64 labId, qint64 testId) = 0;
    virtual Answer<QString> getAttachmentDownloadUrl(qint64 attachmentId, qint64 clinicId, qint64 referralId) = 0;
    virtual Answer<QList<LabTestModel>> searchTests(QString query) = 0;
};

class LabReferralRemoteDataSourceImpl final : public LabReferralRemoteDataSource {
public:
    explicit LabReferralRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    Answer<QList<LabReferralModel>> listForPatient(qint64 clinicId, qint64 patientId) override;
    Answer<QList<LabModel>> getLabs(qint64 clinicId) override;
    Answer<QList<LabTestModel>> getLabTests(qint64 clinicId, qint64 labId) override;
    Answer<LabReferralModel> create(Json body, qint64 clinicId, QString idempotencyKey) override;
    Answer<LabReferralModel> get(qint64 clinicId, qint64 referralId) override;
    Answer<void> revoke(qint64 clinicId, qint64 referralId) override;
    Answer<LabModel> createLab(qint64 clinicId, QString name, QString phone) override;
    Answer<LabTestModel> createTest(QString code, QString name) override;
    Answer<void> attachTest(qint64 clinicId, qint64 labId, qint64 testId) override;
    Answer<void> detachTest(qint64 clinicId, qint64 labId, qint64 testId) override;
    Answer<QString> getAttachmentDownloadUrl(qint64 attachmentId, qint64 clinicId, qint64 referralId) override;
    Answer<QList<LabTestModel>> searchTests(QString query) override;

private:
    // Defined in the .cpp file, so it can be used only there. Model needs a static fromJson that
    // takes a JsonView.
    template <typename Model>
    Answer<QList<Model>> getList(QString path);
    template <typename Model>
    Answer<Model> postForOne(QString path, Json body, RequestOptions options = {});
    // Awaits a request that the caller has already made and keeps only success or the error.
    Answer<void> noAnswer(QCoro::Task<HttpResult> pending);

    // Not owned: the client must outlive this object. It is set from a reference in the
    // constructor.
    HttpClient* http_;
};

} // namespace orv
