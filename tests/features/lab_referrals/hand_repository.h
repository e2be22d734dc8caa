/*
 * Each request made through the repository is parked under a text label until a test answers that
 * label with a result of the same type, so the test decides the order and outcome of the replies.
 * A label is the call's name, mostly followed by its arguments, so two requests for different labs
 * can be told apart. The helper at the end builds a LabReferralBloc whose use cases share one
 * repository. A test keeps its own pointer to that repository, drives the bloc, then answers what
 * the bloc asked for.
 */
#pragma once
#include "features/lab_referrals/domain/repositories/lab_referral_repository.h"
#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"

#include "core/analytics/analytics_service.h"

#include "support/held_calls.h"

namespace orv::test {

// A repository whose every call waits until the test answers it by name
// ("getLabTests 3", "attachTest 3 501").
class HandRepository final : public LabReferralRepository, public HeldCalls<> {
public:
    // The key of every send, in order.
    QStringList sendKeys;

    QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64 patientId) override
    {
        return wait<QList<LabReferral>>(QStringLiteral("getReferrals %1").arg(patientId));
    }
    QCoro::Task<Result<QList<Lab>>> getLabs() override { return wait<QList<Lab>>(QStringLiteral("getLabs")); }
    QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64 labId) override
    {
        return wait<QList<LabTest>>(QStringLiteral("getLabTests %1").arg(labId));
    }
    QCoro::Task<Result<LabReferral>> createReferral(qint64 labId, QList<LabReferralLineItem> lineItems, QString notes,
                                                    qint64 patientId, LabReferralUrgency urgency,
                                                    std::optional<qint64> visitId, QString idempotencyKey) override
    {
        // Recorded before the wait, so the key can be read while the send is still unanswered. It
        // is left out of the label, so tests answer plain "createReferral".
        sendKeys << idempotencyKey;
        QStringList tests;
        for (const auto& line : lineItems)
            tests << line.testName;
        // The arguments go to the log as a separate indented line, for example "  lab 3 patient 77
        // visit 12 urgency 2 notes 'x' tests CBC", with "-" for an absent visit. Notes and tests
        // are filled by one two-argument arg() call, so a "%6" typed in the notes stays as text.
        log << QStringLiteral("  lab %1 patient %2 visit %3 urgency %4 notes '%5' tests %6")
                   .arg(labId)
                   .arg(patientId)
                   .arg(visitId ? QString::number(*visitId) : QStringLiteral("-"))
                   .arg(int(urgency))
                   .arg(notes, tests.join(u','));
        return wait<LabReferral>(QStringLiteral("createReferral"));
    }
    QCoro::Task<Result<LabReferral>> getReferral(qint64 referralId) override
    {
        return wait<LabReferral>(QStringLiteral("getReferral %1").arg(referralId));
    }
    QCoro::Task<Result<void>> revokeReferral(qint64 referralId) override
    {
        return wait<void>(QStringLiteral("revoke %1").arg(referralId));
    }
    QCoro::Task<Result<Lab>> createLab(QString name, QString phone) override
    {
        return wait<Lab>(QStringLiteral("createLab %1 %2").arg(name, phone));
    }
    QCoro::Task<Result<LabTest>> createTest(QString code, QString name) override
    {
        // An empty code leaves two spaces in the label: "createTest  Ferritin".
        return wait<LabTest>(QStringLiteral("createTest %1 %2").arg(code, name));
    }
    QCoro::Task<Result<void>> attachTest(qint64 labId, qint64 testId) override
    {
        return wait<void>(QStringLiteral("attachTest %1 %2").arg(labId).arg(testId));
    }
    QCoro::Task<Result<void>> detachTest(qint64 labId, qint64 testId) override
    {
        return wait<void>(QStringLiteral("detachTest %1 %2").arg(labId).arg(testId));
    }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 attachmentId, qint64 referralId) override
    {
        // The label names the referral first, the reverse of the parameter order: attachment 5 of
        // referral 900 waits as "link 900 5".
        return wait<QString>(QStringLiteral("link %1 %2").arg(referralId).arg(attachmentId));
    }
    QCoro::Task<Result<QList<LabTest>>> searchTests(QString query) override
    {
        return wait<QList<LabTest>>(QStringLiteral("search ") + query);
    }
};

// The referral bloc with every use case over one repository.
inline std::unique_ptr<LabReferralBloc> labBloc(const std::shared_ptr<LabReferralRepository>& repo,
                                                std::shared_ptr<AnalyticsService> analytics)
{
    // SearchLabTestsUseCase is not passed here; a test that searches gives the search cubit its
    // own one over the same repository.
    return std::make_unique<LabReferralBloc>(
        std::make_shared<GetPatientLabReferralsUseCase>(repo), std::make_shared<GetLabsUseCase>(repo),
        std::make_shared<GetLabTestsUseCase>(repo), std::make_shared<CreateLabReferralUseCase>(repo),
        ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(repo),
                           std::make_shared<RevokeLabReferralUseCase>(repo),
                           std::make_shared<GetLabAttachmentUrlUseCase>(repo)},
        std::make_shared<CreateLabUseCase>(repo), std::make_shared<CreateLabTestUseCase>(repo),
        std::make_shared<AttachLabTestUseCase>(repo), std::make_shared<DetachLabTestUseCase>(repo),
        std::move(analytics), SecureRandom::instance());
}

} // namespace orv::test
