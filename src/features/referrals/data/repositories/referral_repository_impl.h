/*
 * Declares the referral repository that works through a remote data source and takes the clinic
 * from the preferences. The request methods are coroutines that take strings and lists by value,
 * so the arguments live in the coroutine's frame and outlast the caller's own. createBody is
 * static and depends on its arguments alone, so a body can be built without a repository.
 */
#pragma once
#include "features/referrals/data/datasources/referral_remote_data_source.h"
#include "features/referrals/domain/repositories/referral_repository.h"

#include <memory>

namespace orv {

// A forward declaration is enough for the shared_ptr member; the source file includes the full
// type.
class ClinicPreferencesService;

class ReferralRepositoryImpl final : public ReferralRepository {
public:
    ReferralRepositoryImpl(std::shared_ptr<ReferralRemoteDataSource> remote,
                           std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<Referral>> createReferral(qint64 contactId, ContactSource contactSource, QString letter,
                                                 qint64 patientId, QList<qint64> sharedFileIds,
                                                 QList<qint64> sharedVisitIds, ReferralUrgency urgency,
                                                 QString idempotencyKey) override;
    QCoro::Task<Result<Referral>> getReferral(qint64 referralId) override;
    QCoro::Task<Result<void>> revokeReferral(qint64 referralId) override;
    QCoro::Task<Result<QString>> generateLetterDraft(qint64 patientId, QString reason, qint64 visitId) override;
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 fileId, qint64 referralId) override;

    // The body of a new referral: "letter" trimmed and left out when blank,
    // both id lists always present.
    static Json createBody(qint64 contactId, ContactSource contactSource, const QString& letter, qint64 patientId,
                           const QList<qint64>& sharedFileIds, const QList<qint64>& sharedVisitIds,
                           ReferralUrgency urgency);

private:
    // Shared ownership lets each request's lambda hold its own reference to the data source.
    std::shared_ptr<ReferralRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
