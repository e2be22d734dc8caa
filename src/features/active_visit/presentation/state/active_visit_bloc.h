#pragma once
#include "features/active_visit/presentation/state/active_visit_event.h"
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/async/stream.h"
#include "core/async/subscription.h"
#include "core/bloc/bloc.h"
#include "core/clinical/resolve/view_types.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>

namespace orv {

class AnalyticsService;
class ClinicPreferencesService;
class DeletePatientAttachmentUseCase;
class DeleteVisitAttachmentUseCase;
class DeleteVisitUseCase;
class GetPatientAttachmentUrlUseCase;
class GetPatientAttachmentsUseCase;
class GetPatientPrescriptionsUseCase;
class GetPatientProfileUseCase;
class GetVisitAttachmentUrlUseCase;
class UpdateVisitTitleUseCase;
class UploadVisitAttachmentUseCase;
struct WatchWaitingCountUseCase;

// The clinical engine's accepted writes, as the clinical session publishes them.
using AcceptedWrites = std::function<Stream<clinical::AcceptedWrite>()>;

// The visit page's one state holder: loads the patient file with its visits
// and prescriptions, the user's identity and rights and the patient's
// documents, decides the current visit, follows the waiting count and the
// patient's accepted clinical writes, and runs the page's own actions.
// Every event is handled at once; the refresh and the deletion guard
// themselves with their status.
class ActiveVisitBloc final : public Bloc<ActiveVisitEvent, ActiveVisitState> {
    Q_OBJECT
public:
    // Waits between the three tries of a visit-list reload.
    static constexpr std::chrono::milliseconds kRefreshWaits[] = {std::chrono::seconds(1), std::chrono::seconds(3)};
    static constexpr int kRefreshTries = 3;
    // The wait before the one retry of a title restore.
    static constexpr std::chrono::milliseconds kTitleRestoreRetry = std::chrono::seconds(2);

    ActiveVisitBloc(std::shared_ptr<GetPatientProfileUseCase> getProfile,
                    std::shared_ptr<UpdateVisitTitleUseCase> updateTitle, std::shared_ptr<DeleteVisitUseCase> deleteVisit,
                    std::shared_ptr<GetPatientPrescriptionsUseCase> getPrescriptions,
                    std::shared_ptr<ClinicPreferencesService> preferences,
                    std::shared_ptr<WatchWaitingCountUseCase> watchWaitingCount,
                    std::shared_ptr<UploadVisitAttachmentUseCase> uploadAttachment,
                    std::shared_ptr<GetVisitAttachmentUrlUseCase> visitAttachmentUrl,
                    std::shared_ptr<DeleteVisitAttachmentUseCase> deleteAttachment,
                    std::shared_ptr<GetPatientAttachmentsUseCase> getPatientAttachments,
                    std::shared_ptr<GetPatientAttachmentUrlUseCase> patientAttachmentUrl,
                    std::shared_ptr<DeletePatientAttachmentUseCase> deletePatientAttachment,
                    std::shared_ptr<AnalyticsService> analytics, AcceptedWrites acceptedWrites, const Clock& clock,
                    TimerSource& timers, QObject* parent = nullptr);
    ~ActiveVisitBloc() override;

    std::optional<int> lastWaitingCount() const { return lastWaitingCount_; }

    // What the attachment cards call; outside a loaded page each answers at
    // once (false, or no address). Addresses are asked for anew every time.
    QCoro::Task<bool> deleteAttachment(qint64 visitId, qint64 attachmentId);
    QCoro::Task<std::optional<QString>> resolveAttachmentUrl(qint64 visitId, qint64 attachmentId);
    QCoro::Task<bool> deletePatientAttachment(QString uuid);
    QCoro::Task<std::optional<QString>> resolvePatientAttachmentUrl(QString uuid);

    // The list with every entry of that key given the status; the others unchanged, in order.
    static QList<PendingAttachment> withStatus(const QList<PendingAttachment>& list, const QString& key,
                                               AttachmentUploadStatus status);

protected:
    void onClose() override;

private:
    QCoro::Task<> onStarted(ActiveVisitStarted e, Emitter emit);
    QCoro::Task<> onVisitsRefreshed(Emitter emit);
    QCoro::Task<> onVisitDeleted(qint64 visitId, Emitter emit);
    void onWaitingCountChanged(int count, const Emitter& emit);
    void onTabChanged(VisitTab tab, const Emitter& emit);
    void onHistoryViewed(qint64 visitId, const Emitter& emit);
    void onReturnedToCurrent(const Emitter& emit);
    void onPrescriptionUpserted(const Prescription& prescription, const Emitter& emit);
    void onVisitClosed(qint64 visitId, const Emitter& emit);
    QCoro::Task<> onPresentingComplaintAccepted(Emitter emit);
    QCoro::Task<> refreshVisitTitles(Emitter emit);
    QCoro::Task<> onVisitTitleEdited(ActiveVisitVisitTitleEdited e, Emitter emit);
    QCoro::Task<> onVisitTitleRestoreRequested(qint64 visitId, Emitter emit);
    void onVisitTitleNoticeDismissed(const Emitter& emit);
    void onAttachmentsAdded(const QList<PendingAttachment>& files, const Emitter& emit);
    void onPendingAttachmentRemoved(const QString& key, const Emitter& emit);
    QCoro::Task<> onAttachmentUploadRequested(QString key, Emitter emit);
    void onAttachmentRemoved(qint64 attachmentId, const Emitter& emit);
    void onPatientAttachmentRemoved(const QString& uuid, const Emitter& emit);

    const ActiveVisitLoaded* loaded() const { return state().get<ActiveVisitLoaded>(); }
    void capture(const char* event, qint64 patientId, std::optional<QString> action = std::nullopt);

    std::shared_ptr<GetPatientProfileUseCase> getProfile_;
    std::shared_ptr<UpdateVisitTitleUseCase> updateTitle_;
    std::shared_ptr<DeleteVisitUseCase> deleteVisit_;
    std::shared_ptr<GetPatientPrescriptionsUseCase> getPrescriptions_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
    std::shared_ptr<WatchWaitingCountUseCase> watchWaitingCount_;
    std::shared_ptr<UploadVisitAttachmentUseCase> uploadAttachment_;
    std::shared_ptr<GetVisitAttachmentUrlUseCase> visitAttachmentUrl_;
    std::shared_ptr<DeleteVisitAttachmentUseCase> deleteAttachment_;
    std::shared_ptr<GetPatientAttachmentsUseCase> getPatientAttachments_;
    std::shared_ptr<GetPatientAttachmentUrlUseCase> patientAttachmentUrl_;
    std::shared_ptr<DeletePatientAttachmentUseCase> deletePatientAttachment_;
    std::shared_ptr<AnalyticsService> analytics_;
    AcceptedWrites acceptedWrites_;
    const Clock* clock_;
    TimerSource* timers_;

    Subscription waitingCount_;
    Subscription writes_;
    std::optional<int> lastWaitingCount_;
};

} // namespace orv
