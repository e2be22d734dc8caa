#pragma once
#include "features/referrals/presentation/state/referral_event.h"
#include "features/referrals/presentation/state/referral_state.h"

#include "core/bloc/bloc.h"
#include "core/bloc/just_made.h"
#include "core/time/random_source.h"

#include <memory>
#include <optional>

namespace orv {

class AnalyticsService;
class ClinicPreferencesService;
class CreateContactUseCase;
class CreateReferralUseCase;
class GenerateReferralLetterDraftUseCase;
class GetContactsUseCase;
class GetPatientProfileUseCase;
class GetReferralAttachmentUrlUseCase;
class GetReferralUseCase;
class GetVisitAttachmentUrlUseCase;
class RevokeReferralUseCase;

// One patient's doctor referrals: the list from the patient file, the
// clinic's doctors, the chosen doctor and delivery, and one action at a
// time. Every event starts at once; a gated action asked while another runs
// is dropped before its first wait. Every emit starts from the state current
// at that moment. A send asked again after it failed without an answer
// carries the same key, so the service does not make a second referral.
// The refresh, the cancel and the reply files of a listed referral.
using ListedDoctorReferrals =
    ListedReferralActions<GetReferralUseCase, RevokeReferralUseCase, GetReferralAttachmentUrlUseCase>;

class ReferralBloc : public Bloc<ReferralEvent, ReferralTabState> {
    Q_OBJECT
public:
    ReferralBloc(std::shared_ptr<GetPatientProfileUseCase> getPatientProfile,
                 std::shared_ptr<GetContactsUseCase> getContacts, std::shared_ptr<CreateContactUseCase> createContact,
                 std::shared_ptr<CreateReferralUseCase> createReferral, ListedDoctorReferrals listed,
                 std::shared_ptr<ClinicPreferencesService> preferences,
                 std::shared_ptr<GetVisitAttachmentUrlUseCase> getVisitAttachmentUrl,
                 std::shared_ptr<GenerateReferralLetterDraftUseCase> generateLetterDraft,
                 std::shared_ptr<AnalyticsService> analytics, RandomSource& random,
                 QObject* parent = nullptr);
    ~ReferralBloc() override;

    // Queries that leave the state alone; none on any failure.
    // The public viewer link of a fresh read's token.
    QCoro::Task<std::optional<QString>> resolveShareUrl(qint64 referralId);
    // A reply file's download link.
    QCoro::Task<std::optional<QString>> resolveAttachmentUrl(qint64 referralId, qint64 fileId) const;
    // One of the patient's visit files' download link.
    QCoro::Task<std::optional<QString>> resolveVisitAttachmentUrl(qint64 fileId, qint64 patientId, qint64 visitId);

private:
    QCoro::Task<> onStarted(ReferralStarted event, Emitter emit);
    QCoro::Task<> onListRefreshed(ReferralListRefreshed event, Emitter emit);
    QCoro::Task<> onDeliveryChanged(ReferralDeliveryChanged event, Emitter emit);
    QCoro::Task<> onContactCreated(ReferralContactCreated event, Emitter emit);
    QCoro::Task<> onCreateRequested(ReferralCreateRequested event, Emitter emit);
    QCoro::Task<> onLetterDraftRequested(ReferralLetterDraftRequested event, Emitter emit);
    void onActionStatusReset(Emitter emit);

    // Loads the patient file into the list; the step of start and refresh.
    QCoro::Task<> loadList(qint64 patientId, Emitter emit);

    std::shared_ptr<GetPatientProfileUseCase> getPatientProfile_;
    std::shared_ptr<GetContactsUseCase> getContacts_;
    std::shared_ptr<CreateContactUseCase> createContact_;
    std::shared_ptr<CreateReferralUseCase> createReferral_;
    ListedDoctorReferrals listed_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
    std::shared_ptr<GetVisitAttachmentUrlUseCase> getVisitAttachmentUrl_;
    std::shared_ptr<GenerateReferralLetterDraftUseCase> generateLetterDraft_;
    ReferralSends sendLog_;
    // Referrals sent here: a list answer asked before a send keeps it in view.
    JustMade<Referral> sent_;
};

} // namespace orv
