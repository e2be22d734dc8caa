#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/patients/domain/entities/referral.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

// Doctor referrals of the clinic selected at the call. Never throws; nothing
// is cached.
class ReferralRepository {
public:
    virtual ~ReferralRepository() = default;
    // `idempotencyKey`: the user action's, kept across its retries.
    virtual QCoro::Task<Result<Referral>> createReferral(qint64 contactId, ContactSource contactSource, QString letter,
                                                         qint64 patientId, QList<qint64> sharedFileIds,
                                                         QList<qint64> sharedVisitIds, ReferralUrgency urgency,
                                                         QString idempotencyKey) = 0;
    virtual QCoro::Task<Result<Referral>> getReferral(qint64 referralId) = 0;
    // Only the cancel request; reading the referral again is the caller's.
    virtual QCoro::Task<Result<void>> revokeReferral(qint64 referralId) = 0;
    virtual QCoro::Task<Result<QString>> generateLetterDraft(qint64 patientId, QString reason, qint64 visitId) = 0;
    virtual QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 fileId, qint64 referralId) = 0;
};

} // namespace orv
