#pragma once
#include "features/lab_referrals/presentation/state/lab_referral_event.h"
#include "features/lab_referrals/presentation/state/lab_referral_state.h"

#include "core/bloc/bloc.h"
#include "core/bloc/just_made.h"
#include "core/time/random_source.h"

#include <memory>

namespace orv {

class AnalyticsService;
class AttachLabTestUseCase;
class CreateLabReferralUseCase;
class CreateLabTestUseCase;
class CreateLabUseCase;
class DetachLabTestUseCase;
class GetLabAttachmentUrlUseCase;
class GetLabReferralUseCase;
class GetLabTestsUseCase;
class GetLabsUseCase;
class GetPatientLabReferralsUseCase;
class RevokeLabReferralUseCase;

// One patient's lab referrals, the clinic's labs, the draft being composed
// and the one action (send, add a lab, add or remove a test, refresh or
// cancel a referral) that may run at a time: an action arriving while
// another is in progress is dropped. Every handler runs as its event
// arrives, beside those still waiting; each emit copies the state current at
// that moment. A menu answer lands only while its lab is still selected. A
// send asked again after it failed without an answer carries the same key,
// so the service does not order the tests twice.
// The refresh, the cancel and the result files of a listed referral.
using ListedLabReferrals =
    ListedReferralActions<GetLabReferralUseCase, RevokeLabReferralUseCase, GetLabAttachmentUrlUseCase>;

class LabReferralBloc final : public Bloc<LabReferralEvent, LabReferralState> {
    Q_OBJECT
public:
    LabReferralBloc(std::shared_ptr<GetPatientLabReferralsUseCase> getReferrals,
                    std::shared_ptr<GetLabsUseCase> getLabs, std::shared_ptr<GetLabTestsUseCase> getLabTests,
                    std::shared_ptr<CreateLabReferralUseCase> createReferral, ListedLabReferrals listed,
                    std::shared_ptr<CreateLabUseCase> createLab, std::shared_ptr<CreateLabTestUseCase> createTest,
                    std::shared_ptr<AttachLabTestUseCase> attachTest,
                    std::shared_ptr<DetachLabTestUseCase> detachTest, std::shared_ptr<AnalyticsService> analytics,
                    RandomSource& random, QObject* parent = nullptr);
    ~LabReferralBloc() override;

    // The download link of a result file, or none when it cannot be had; the
    // state is not touched.
    QCoro::Task<std::optional<QString>> resolveAttachmentUrl(qint64 referralId, qint64 attachmentId) const;

private:
    QCoro::Task<> onStarted(LabReferralStarted e, Emitter emit);
    QCoro::Task<> onListRefreshed(LabReferralListRefreshed e, Emitter emit);
    QCoro::Task<> onLabSelected(LabSelected e, Emitter emit);
    QCoro::Task<> onLabCreateRequested(LabCreateRequested e, Emitter emit);
    void onDraftTestToggled(const LabDraftTestToggled& e, const Emitter& emit);
    QCoro::Task<> onCatalogueTestPicked(LabCatalogueTestPicked e, Emitter emit);
    QCoro::Task<> onNewTestCreated(LabNewTestCreated e, Emitter emit);
    QCoro::Task<> onMenuTestDeleted(LabMenuTestDeleted e, Emitter emit);
    QCoro::Task<> onCreateRequested(LabReferralCreateRequested e, Emitter emit);
    void onActionStatusReset(const Emitter& emit);

    bool isSelected(qint64 labId) const { return state().selectedLab && state().selectedLab->id == labId; }
    QCoro::Task<> loadReferrals(qint64 patientId, Emitter emit);
    // Loads the lab's menu and shows it only while that lab is still selected.
    QCoro::Task<> loadMenu(qint64 labId, bool setStatus, Emitter emit);

    std::shared_ptr<GetPatientLabReferralsUseCase> getReferrals_;
    std::shared_ptr<GetLabsUseCase> getLabs_;
    std::shared_ptr<GetLabTestsUseCase> getLabTests_;
    std::shared_ptr<CreateLabReferralUseCase> createReferral_;
    ListedLabReferrals listed_;
    std::shared_ptr<CreateLabUseCase> createLab_;
    std::shared_ptr<CreateLabTestUseCase> createTest_;
    std::shared_ptr<AttachLabTestUseCase> attachTest_;
    std::shared_ptr<DetachLabTestUseCase> detachTest_;
    ReferralSends sendLog_;
    // Referrals sent here: a list answer asked before a send keeps it in view.
    JustMade<LabReferral> sent_;
};

} // namespace orv
