/*
 * Turns report events into requests and folds the answers into one state object. The four actions
 * follow the same path: leave if busy, announce the action through begin, await the use case, then
 * emit a failure or a success under the same request id. List loads run beside the actions and
 * touch the list fields alone. Because several handlers can be suspended at once, each one reads
 * the state afresh after its wait and changes only its own fields.
 */
#include "features/medical_reports/presentation/state/medical_report_bloc.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/json/json_view.h"

#include <algorithm>

namespace orv {

namespace {
using Status = ReportActionStatus;
} // namespace

// Handlers are registered as concurrent, so a list load or a reset goes through while an action
// waits for its answer. The one-action rule therefore rests on the busy check at the top of each
// action handler, not on the event queue.
MedicalReportBloc::MedicalReportBloc(std::shared_ptr<GetPatientReportsUseCase> getReports,
                                     std::shared_ptr<GenerateReportUseCase> generate,
                                     std::shared_ptr<SaveReportUseCase> save,
                                     std::shared_ptr<UpdateReportUseCase> update,
                                     std::shared_ptr<SignReportUseCase> sign,
                                     std::shared_ptr<AnalyticsService> analytics, RandomSource& random,
                                     QObject* parent)
    : Bloc(MedicalReportState{}, parent), getReports_(std::move(getReports)), generate_(std::move(generate)),
      save_(std::move(save)), update_(std::move(update)), sign_(std::move(sign)), analytics_(std::move(analytics)),
      keys_(random)
{
    constexpr auto concurrent = EventHandling::Concurrent;
    on<MedicalReportStarted>([this](const MedicalReportStarted& e, Emitter em) { return onStarted(e, em); },
                             concurrent);
    on<MedicalReportListRefreshed>(
        [this](const MedicalReportListRefreshed& e, Emitter em) { return loadList(e.patientId, em); }, concurrent);
    on<MedicalReportGenerateRequested>(
        [this](const MedicalReportGenerateRequested& e, Emitter em) { return onGenerate(e, em); }, concurrent);
    on<MedicalReportSaveRequested>([this](const MedicalReportSaveRequested& e, Emitter em) { return onSave(e, em); },
                                   concurrent);
    on<MedicalReportUpdateRequested>(
        [this](const MedicalReportUpdateRequested& e, Emitter em) { return onUpdate(e, em); }, concurrent);
    on<MedicalReportSignRequested>([this](const MedicalReportSignRequested& e, Emitter em) { return onSign(e, em); },
                                   concurrent);
    onSync<MedicalReportActionReset>([this](const MedicalReportActionReset&, Emitter em) { onReset(em); });
}

MedicalReportBloc::~MedicalReportBloc() = default;

// Called straight after the busy check, with no wait between them: the emitted inProgress is what
// makes the next action see the bloc as busy. The first action gets id 1, and nextActionRequestId
// then gives 2. Without a busyReport the busyReportId already in the state is left as it is.
quint64 MedicalReportBloc::begin(ReportOp op, const Emitter& emit, std::optional<qint64> busyReport, bool clearDraft)
{
    const quint64 id = nextRequestId_++;
    MedicalReportState s = emit.state();
    s.actionStatus = Status::inProgress;
    s.lastOp = op;
    s.actionError.reset();
    s.actionRequestId = id;
    if (busyReport)
        s.busyReportId = busyReport;
    if (clearDraft)
        s.lastDraft.reset();
    emit(std::move(s));
    return id;
}

// Starts from the current state, so a list that arrived during the wait is kept. The busy report
// is cleared for update and sign, the two operations that set it in begin.
void MedicalReportBloc::failAction(ReportOp op, quint64 requestId, const Failure& failure, const Emitter& emit)
{
    MedicalReportState s = emit.state();
    s.actionStatus = Status::error;
    s.lastOp = op;
    s.actionError = failure;
    s.actionRequestId = requestId;
    if (op == ReportOp::update || op == ReportOp::sign)
        s.busyReportId.reset();
    emit(std::move(s));
}

QCoro::Task<> MedicalReportBloc::loadList(qint64 patientId, Emitter emit)
{
    // The mark is taken before the request goes out. If a report is saved while the list is on its
    // way, keepIn compares against this mark and the older answer cannot drop the new report.
    const quint64 savesBefore = saved_.mark();
    // The local shared pointer keeps the use case alive across the wait even if the bloc is
    // destroyed meanwhile; the action handlers do the same.
    auto useCase = getReports_;
    auto result = co_await useCase->call(patientId);
    if (emit.isDone())
        co_return;
    MedicalReportState s = emit.state();
    // A failed load changes status and error but leaves the reports already shown in place.
    if (!result) {
        s.listStatus = ReportLoadStatus::failure;
        s.listError = result.error();
        emit(std::move(s));
        co_return;
    }
    QList<MedicalReport> reports = std::move(*result);
    saved_.keepIn(reports, savesBefore);
    s.listStatus = ReportLoadStatus::success;
    s.reports = std::move(reports);
    s.listError.reset();
    emit(std::move(s));
}

// Shows the loading status first, then shares loadList with the refresh event, which reloads
// without that status so the view does not fall back to loading.
QCoro::Task<> MedicalReportBloc::onStarted(MedicalReportStarted e, Emitter emit)
{
    MedicalReportState s = emit.state();
    s.listStatus = ReportLoadStatus::loading;
    s.listError.reset();
    emit(std::move(s));
    co_await loadList(e.patientId, emit);
}

QCoro::Task<> MedicalReportBloc::onGenerate(MedicalReportGenerateRequested e, Emitter emit)
{
    if (busy())
        co_return;
    // Clears the previous draft as the action starts, so a draft found in the state after success
    // belongs to this request.
    const quint64 id = begin(ReportOp::generate, emit, std::nullopt, true);
    auto useCase = generate_;
    auto draft = co_await useCase->call(e.options, e.patientId);
    if (emit.isDone())
        co_return;
    if (!draft) {
        failAction(ReportOp::generate, id, draft.error(), emit);
        co_return;
    }
    MedicalReportState s = emit.state();
    s.actionStatus = Status::success;
    s.lastOp = ReportOp::generate;
    s.actionError.reset();
    s.lastDraft = *draft;
    s.actionRequestId = id;
    emit(std::move(s));
    // Not awaited: a failed capture is the analytics service's own business.
    analytics_->capture(QStringLiteral("medical_report_generated"),
                        AnalyticsProperties::patient(e.patientId));
}

QCoro::Task<> MedicalReportBloc::onSave(MedicalReportSaveRequested e, Emitter emit)
{
    if (busy())
        co_return;
    const quint64 id = begin(ReportOp::save, emit, std::nullopt, false);
    // The text names the operation and all fields that are sent, so an unchanged retry yields the
    // same text and a changed title yields another. The JSON array keeps neighbouring values
    // apart: patient 1 with visit 23 and patient 12 with visit 3 would otherwise both read 123.
    const QString request = toQString(Json::array({"save", e.patientId, e.visitId, toStd(e.title),
                                                   int(e.language), toStd(e.body)})
                                          .dump());
    const QString key = keys_.keyFor(request);
    auto useCase = save_;
    auto saved = co_await useCase->call(e.body, e.language, e.patientId, e.title, e.visitId, key);
    if (emit.isDone())
        co_return;
    // The key is settled with the outcome, an error or none, before the branches below part, so
    // both ways out have reported it.
    keys_.settle(request, saved ? std::nullopt : std::optional(saved.error()));
    if (!saved) {
        failAction(ReportOp::save, id, saved.error(), emit);
        co_return;
    }
    // Recorded before the state is emitted, so a list request still in flight will keep this
    // report when its answer comes.
    saved_.made(*saved);
    MedicalReportState s = emit.state();
    // A retry answered with the first save may find it listed already.
    s.reports.removeIf([id = saved->id](const MedicalReport& r) { return r.id == id; });
    s.reports.prepend(*saved);
    // The list now holds at least this report, so it counts as loaded even if no load has
    // succeeded yet.
    s.listStatus = ReportLoadStatus::success;
    s.actionStatus = Status::success;
    s.lastOp = ReportOp::save;
    s.actionError.reset();
    s.lastMutated = *saved;
    s.actionRequestId = id;
    emit(std::move(s));
}

void MedicalReportBloc::replaced(ReportOp op, quint64 requestId, const MedicalReport& report, const Emitter& emit)
{
    MedicalReportState s = emit.state();
    // A report that is not in the list is not added; the caller still finds it in lastMutated.
    for (MedicalReport& r : s.reports) {
        if (r.id == report.id)
            r = report;
    }
    s.actionStatus = Status::success;
    s.lastOp = op;
    s.actionError.reset();
    s.lastMutated = report;
    s.busyReportId.reset();
    s.actionRequestId = requestId;
    emit(std::move(s));
}

QCoro::Task<> MedicalReportBloc::onUpdate(MedicalReportUpdateRequested e, Emitter emit)
{
    if (busy())
        co_return;
    const quint64 id = begin(ReportOp::update, emit, e.reportId, false);
    auto useCase = update_;
    auto updated = co_await useCase->call(e.body, e.reportId, e.title);
    if (emit.isDone())
        co_return;
    if (!updated) {
        failAction(ReportOp::update, id, updated.error(), emit);
        co_return;
    }
    replaced(ReportOp::update, id, *updated, emit);
}

QCoro::Task<> MedicalReportBloc::onSign(MedicalReportSignRequested e, Emitter emit)
{
    if (busy())
        co_return;
    const quint64 id = begin(ReportOp::sign, emit, e.reportId, false);
    // The report id alone identifies a signing: for report 12 the text is ["sign",12] on the first
    // try and on each retry.
    const QString request = toQString(Json::array({"sign", e.reportId}).dump());
    const QString key = keys_.keyFor(request);
    auto useCase = sign_;
    auto signedReport = co_await useCase->call(e.reportId, key);
    if (emit.isDone())
        co_return;
    keys_.settle(request, signedReport ? std::nullopt : std::optional(signedReport.error()));
    if (!signedReport) {
        failAction(ReportOp::sign, id, signedReport.error(), emit);
        co_return;
    }
    replaced(ReportOp::sign, id, *signedReport, emit);
}

// Clearing the request id of a finished action also ends its ownership: a view that compares ids
// no longer takes the state for its own outcome.
void MedicalReportBloc::onReset(const Emitter& emit)
{
    MedicalReportState s = emit.state();
    s.actionError.reset();
    s.lastDraft.reset();
    s.lastMutated.reset();
    // A running action keeps its own fields until it ends.
    if (s.actionStatus != Status::inProgress) {
        s.actionStatus = Status::idle;
        s.lastOp.reset();
        s.busyReportId.reset();
        s.actionRequestId.reset();
    }
    emit(std::move(s));
}

} // namespace orv
