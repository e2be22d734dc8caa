#pragma once
#include "features/medical_reports/presentation/state/medical_report_state.h"

#include "core/bloc/bloc.h"
#include "core/bloc/just_made.h"
#include "core/error/idempotency_keys.h"
#include "core/time/random_source.h"

#include <memory>

namespace orv {

class AnalyticsService;
class GenerateReportUseCase;
class GetPatientReportsUseCase;
class SaveReportUseCase;
class SignReportUseCase;
class UpdateReportUseCase;

// One patient's medical reports and the four report actions, one at a time:
// an action asked while another is in progress is dropped without a
// request. Handlers run as their events arrive. Each accepted action gets an
// id that its outcome carries; a reset during an action clears earlier
// outcomes but not the running action's. A save or a sign asked again after
// it failed without an answer carries the same key, so the service neither
// stores a second report nor sends the patient a second message.
class MedicalReportBloc final : public Bloc<MedicalReportEvent, MedicalReportState> {
    Q_OBJECT
public:
    MedicalReportBloc(std::shared_ptr<GetPatientReportsUseCase> getReports,
                      std::shared_ptr<GenerateReportUseCase> generate, std::shared_ptr<SaveReportUseCase> save,
                      std::shared_ptr<UpdateReportUseCase> update, std::shared_ptr<SignReportUseCase> sign,
                      std::shared_ptr<AnalyticsService> analytics, RandomSource& random,
                      QObject* parent = nullptr);
    ~MedicalReportBloc() override;

    // The id the next accepted action will get.
    quint64 nextActionRequestId() const { return nextRequestId_; }

private:
    QCoro::Task<> onStarted(MedicalReportStarted e, Emitter emit);
    QCoro::Task<> onGenerate(MedicalReportGenerateRequested e, Emitter emit);
    QCoro::Task<> onSave(MedicalReportSaveRequested e, Emitter emit);
    QCoro::Task<> onUpdate(MedicalReportUpdateRequested e, Emitter emit);
    QCoro::Task<> onSign(MedicalReportSignRequested e, Emitter emit);
    void onReset(const Emitter& emit);

    QCoro::Task<> loadList(qint64 patientId, Emitter emit);
    bool busy() const { return state().actionStatus == ReportActionStatus::inProgress; }
    quint64 begin(ReportOp op, const Emitter& emit, std::optional<qint64> busyReport, bool clearDraft);
    void failAction(ReportOp op, quint64 requestId, const Failure& failure, const Emitter& emit);
    // Update and sign: the answered report replaces its namesakes.
    void replaced(ReportOp op, quint64 requestId, const MedicalReport& report, const Emitter& emit);

    std::shared_ptr<GetPatientReportsUseCase> getReports_;
    std::shared_ptr<GenerateReportUseCase> generate_;
    std::shared_ptr<SaveReportUseCase> save_;
    std::shared_ptr<UpdateReportUseCase> update_;
    std::shared_ptr<SignReportUseCase> sign_;
    std::shared_ptr<AnalyticsService> analytics_;

    IdempotencyKeys keys_;
    quint64 nextRequestId_ = 1;
    // Reports saved here: a list answer asked before a save keeps it in view.
    JustMade<MedicalReport> saved_;
};

} // namespace orv
