#pragma once
#include "features/lab_referrals/domain/entities/lab.h"
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/lab_referrals/domain/entities/lab_test.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace orv {

// Labs, their menus and a patient's lab referrals in the selected clinic,
// and the shared test catalogue. Every call answers a failure or the value.
class LabReferralRepository {
public:
    virtual ~LabReferralRepository() = default;
    virtual QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64 patientId) = 0;
    virtual QCoro::Task<Result<QList<Lab>>> getLabs() = 0;
    virtual QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64 labId) = 0;
    // `idempotencyKey`: the user action's, kept across its retries.
    virtual QCoro::Task<Result<LabReferral>> createReferral(qint64 labId, QList<LabReferralLineItem> lineItems,
                                                            QString notes, qint64 patientId,
                                                            LabReferralUrgency urgency, std::optional<qint64> visitId,
                                                            QString idempotencyKey) = 0;
    virtual QCoro::Task<Result<LabReferral>> getReferral(qint64 referralId) = 0;
    virtual QCoro::Task<Result<void>> revokeReferral(qint64 referralId) = 0;
    virtual QCoro::Task<Result<Lab>> createLab(QString name, QString phone) = 0;
    // The catalogue is shared: no clinic.
    virtual QCoro::Task<Result<LabTest>> createTest(QString code, QString name) = 0;
    virtual QCoro::Task<Result<void>> attachTest(qint64 labId, qint64 testId) = 0;
    virtual QCoro::Task<Result<void>> detachTest(qint64 labId, qint64 testId) = 0;
    virtual QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 attachmentId, qint64 referralId) = 0;
    virtual QCoro::Task<Result<QList<LabTest>>> searchTests(QString query) = 0;
};

} // namespace orv
