// The lab referral dialogs, over a repository that answers at once.
#include "gallery.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/widgets/lab_dialogs.h"

#include "core/time/random_source.h"
#include "core/analytics/analytics_service.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"

#include <QLineEdit>

namespace orv::gallery {
namespace {

// The lists and the search come back empty and the other calls fail with a network failure, so a
// dialog that gets as far as submitting cannot create or remove anything. No call waits, so the
// outcome is there at once.
class HeldLabs final : public LabReferralRepository {
public:
    QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64) override { co_return QList<LabReferral>{}; }
    QCoro::Task<Result<QList<Lab>>> getLabs() override { co_return QList<Lab>{}; }
    QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64) override { co_return QList<LabTest>{}; }
    QCoro::Task<Result<LabReferral>> createReferral(qint64, QList<LabReferralLineItem>, QString, qint64,
                                                    LabReferralUrgency, std::optional<qint64>, QString) override
    {
        co_return fail(Failure::network());
    }
    QCoro::Task<Result<LabReferral>> getReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> revokeReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<Lab>> createLab(QString, QString) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<LabTest>> createTest(QString, QString) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> attachTest(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> detachTest(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QList<LabTest>>> searchTests(QString) override { co_return QList<LabTest>{}; }
};

// Builds a bloc that is a child of the window, so the reference handed to a dialog stays valid
// after the page handler returns.
LabReferralBloc* holder(QWidget& window)
{
    auto r = std::make_shared<HeldLabs>();
    auto* bloc = new LabReferralBloc(
        std::make_shared<GetPatientLabReferralsUseCase>(r), std::make_shared<GetLabsUseCase>(r),
        std::make_shared<GetLabTestsUseCase>(r), std::make_shared<CreateLabReferralUseCase>(r),
        ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(r), std::make_shared<RevokeLabReferralUseCase>(r),
                           std::make_shared<GetLabAttachmentUrlUseCase>(r)},
        std::make_shared<CreateLabUseCase>(r), std::make_shared<CreateLabTestUseCase>(r),
        std::make_shared<AttachLabTestUseCase>(r), std::make_shared<DetachLabTestUseCase>(r),
        silentAnalytics(), SecureRandom::instance(), &window);
    // The repository lists no labs, so the lab is handed over in the event itself. The dialogs
    // then open with a lab already selected, as adding or removing a test concerns a lab.
    bloc->add(LabSelected{Lab{3, QStringLiteral("Central Lab")}});
    return bloc;
}

// Finds the dialog that was just opened on the window. The result is null when no modal is open or
// when its content is of another type, so callers test it before use. The cast needs Dialog to be
// a QObject class with its own meta-object.
template <typename Dialog>
Dialog* shown(QWidget& window)
{
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
}

const Register addLab(QStringLiteral("lab-add-lab"), {900, 600},
                      [](QWidget& window, const Look&) { showCreateLabDialog(&window, *holder(window)); });

// Opens the same dialog as the page above and then submits it, so that its messages show.
const Register addLabMessages(QStringLiteral("lab-add-lab-messages"), {900, 600}, [](QWidget& window, const Look& look) {
    showCreateLabDialog(&window, *holder(window));
    if (auto* d = shown<CreateLabDialog>(window)) {
        // The number is cut short, with six digits in either script, and nothing else is filled
        // in. It must be entered before submit, which looks at the fields as they are then.
        d->phoneField()->input()->setText(look.pick(QStringLiteral("0770 12"), QStringLiteral("٠٧٧٠ ١٢")));
        d->submit();
    }
});

// Submitted with the fields untouched, right after opening, so the page shows the dialog's answer
// to missing input.
const Register addTest(QStringLiteral("lab-add-test"), {900, 600}, [](QWidget& window, const Look&) {
    showCreateTestDialog(&window, *holder(window));
    if (auto* d = shown<CreateTestDialog>(window))
        d->submit();
});

// The test is built here and passed in, since the repository has none to list. It has no code, and
// confirming would end in the network failure of detachTest.
const Register removeTest(QStringLiteral("lab-remove-test"), {900, 600}, [](QWidget& window, const Look& look) {
    showRemoveTestDialog(&window, *holder(window),
                         LabTest{501, look.pick(QStringLiteral("Complete blood count"), QStringLiteral("تعداد الدم الكامل")), {}});
});

} // namespace
} // namespace orv::gallery
