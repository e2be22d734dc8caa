/*
 * Declares the repository that stands between the lab use cases and the remote data source. Each
 * override starts one remote request and answers a Result. The two shared pointers set in the
 * constructor are the only members, so concurrent calls share no changing data of the repository's
 * own.
 */
#pragma once
#include "features/lab_referrals/data/datasources/lab_referral_remote_data_source.h"
#include "features/lab_referrals/domain/repositories/lab_referral_repository.h"

#include <memory>

namespace orv {

// A forward declaration is enough for the shared_ptr member; the source file includes the full
// type where it calls getClinicId().
class ClinicPreferencesService;

// Adds the selected clinic (none: "NO_CLINIC_SELECTED", nothing sent),
// builds the bodies and maps answers; no cache, no state.
class LabReferralRepositoryImpl final : public LabReferralRepository {
public:
    // Shares ownership of both collaborators. Neither may be null: they are dereferenced without a
    // check.
    LabReferralRepositoryImpl(std::shared_ptr<LabReferralRemoteDataSource> remote,
                              std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences))
    {
    }

    QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64 patientId) override;
    QCoro::Task<Result<QList<Lab>>> getLabs() override;
    QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64 labId) override;
    QCoro::Task<Result<LabReferral>> createReferral(qint64 labId, QList<LabReferralLineItem> lineItems, QString notes,
                                                    qint64 patientId, LabReferralUrgency urgency,
                                                    std::optional<qint64> visitId, QString idempotencyKey) override;
    QCoro::Task<Result<LabReferral>> getReferral(qint64 referralId) override;
    QCoro::Task<Result<void>> revokeReferral(qint64 referralId) override;
    QCoro::Task<Result<Lab>> createLab(QString name, QString phone) override;
    QCoro::Task<Result<LabTest>> createTest(QString code, QString name) override;
    QCoro::Task<Result<void>> attachTest(qint64 labId, qint64 testId) override;
    QCoro::Task<Result<void>> detachTest(qint64 labId, qint64 testId) override;
    // The attachment comes first and the referral second, both plain ids.
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 attachmentId, qint64 referralId) override;
    QCoro::Task<Result<QList<LabTest>>> searchTests(QString query) override;

    // The new-referral body, keys in the service's order.
    static Json referralBody(qint64 labId, const QList<LabReferralLineItem>& lineItems, const QString& notes,
                             qint64 patientId, LabReferralUrgency urgency, std::optional<qint64> visitId);

private:
    // Copied into each request's closure, so a request in flight holds the data source itself.
    std::shared_ptr<LabReferralRemoteDataSource> remote_;
    // Asked for the clinic id anew on each clinic-scoped call, so a changed selection applies from
    // the next call on; createTest and searchTests do not use it.
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
