/*
 * Keeps a template list and runs changes to it against the use cases. Each change checks that
 * nothing else is running, calls begin, awaits the answer and then edits the list in place, so no
 * reload is needed after a change. The cubit may be deleted or closed during a wait, so each
 * coroutine tests for that before it touches a member again. After the wait the state is read
 * anew, because a load and a change can overlap.
 */
#include "features/medical_reports/presentation/state/template_cubit.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"

#include <QPointer>

namespace orv {

TemplateCubit::TemplateCubit(std::shared_ptr<GetTemplatesUseCase> getTemplates,
                             std::shared_ptr<CreateTemplateUseCase> create,
                             std::shared_ptr<CreateTemplateFromSampleUseCase> fromSample,
                             std::shared_ptr<UpdateTemplateUseCase> update,
                             std::shared_ptr<DeleteTemplateUseCase> remove, QObject* parent)
    : Cubit(TemplateState{}, parent), getTemplates_(std::move(getTemplates)), create_(std::move(create)),
      fromSample_(std::move(fromSample)), update_(std::move(update)), delete_(std::move(remove))
{
}

TemplateCubit::~TemplateCubit() = default;

// Emits inProgress before the caller's first wait, and isBusy reads that status, so a second
// change started meanwhile returns at once. A busyId is given for update and delete, which act on
// a template already listed.
void TemplateCubit::begin(TemplateOp op, std::optional<qint64> busyId)
{
    TemplateState s = state();
    s.actionStatus = TemplateActionStatus::inProgress;
    s.lastOp = op;
    s.actionError.reset();
    if (busyId)
        s.busyTemplateId = busyId;
    emitState(std::move(s));
}

// The default leaves busyTemplateId alone, which suits the two create operations as they never set
// it. Update and delete pass true.
void TemplateCubit::emitActionError(TemplateOp op, const Failure& failure, bool clearBusy)
{
    TemplateState s = state();
    s.actionStatus = TemplateActionStatus::error;
    s.lastOp = op;
    s.actionError = failure;
    if (clearBusy)
        s.busyTemplateId.reset();
    emitState(std::move(s));
}

// Shared ending of both create operations: the new template goes to the front, so the first entry
// is the latest one made here until a load replaces the list.
void TemplateCubit::created(TemplateOp op, const MedicalReportTemplate& t)
{
    TemplateState s = state();
    s.templates.prepend(t);
    s.actionStatus = TemplateActionStatus::success;
    s.lastOp = op;
    s.actionError.reset();
    s.lastMutated = t;
    emitState(std::move(s));
}

QCoro::Task<> TemplateCubit::load()
{
    // A coroutine can outlive its object. The guarded pointer turns null when the cubit is
    // deleted, and it must be tested before isClosed, which is itself a member call.
    QPointer<TemplateCubit> self(this);
    TemplateState s = state();
    s.listStatus = TemplateLoadStatus::loading;
    s.listError.reset();
    emitState(std::move(s));
    auto useCase = getTemplates_;
    auto result = co_await useCase->call();
    if (!self || isClosed())
        co_return;
    // The copy made before the wait may be stale by now: a template created during the load has
    // already changed the state, including the action fields that must be kept.
    TemplateState next = state();
    if (result) {
        next.listStatus = TemplateLoadStatus::success;
        next.templates = std::move(*result);
        next.listError.reset();
    } else {
        // The old templates stay in the list on failure, beside the error.
        next.listStatus = TemplateLoadStatus::failure;
        next.listError = result.error();
    }
    emitState(std::move(next));
}

QCoro::Task<> TemplateCubit::createTemplate(QString body, QString title)
{
    if (isBusy() || isClosed())
        co_return;
    QPointer<TemplateCubit> self(this);
    begin(TemplateOp::create, std::nullopt);
    auto useCase = create_;
    auto result = co_await useCase->call(std::move(body), std::move(title));
    if (!self || isClosed())
        co_return;
    if (result)
        created(TemplateOp::create, *result);
    else
        emitActionError(TemplateOp::create, result.error());
}

QCoro::Task<> TemplateCubit::createFromSample(QString sample)
{
    if (isBusy() || isClosed())
        co_return;
    QPointer<TemplateCubit> self(this);
    begin(TemplateOp::fromSample, std::nullopt);
    auto useCase = fromSample_;
    auto result = co_await useCase->call(std::move(sample));
    if (!self || isClosed())
        co_return;
    if (result)
        created(TemplateOp::fromSample, *result);
    else
        emitActionError(TemplateOp::fromSample, result.error());
}

QCoro::Task<> TemplateCubit::updateTemplate(QString body, qint64 id, QString title)
{
    if (isBusy() || isClosed())
        co_return;
    QPointer<TemplateCubit> self(this);
    begin(TemplateOp::update, id);
    auto useCase = update_;
    auto result = co_await useCase->call(std::move(body), id, std::move(title));
    if (!self || isClosed())
        co_return;
    if (!result) {
        emitActionError(TemplateOp::update, result.error(), true);
        co_return;
    }
    TemplateState s = state();
    // The answered template replaces the entry with the same id and keeps its position. If the
    // list no longer has that id, the list stays as it is and lastMutated still carries the
    // answer.
    for (MedicalReportTemplate& t : s.templates) {
        if (t.id == result->id)
            t = *result;
    }
    s.actionStatus = TemplateActionStatus::success;
    s.lastOp = TemplateOp::update;
    s.actionError.reset();
    s.lastMutated = *result;
    s.busyTemplateId.reset();
    emitState(std::move(s));
}

QCoro::Task<> TemplateCubit::deleteTemplate(qint64 id)
{
    if (isBusy() || isClosed())
        co_return;
    QPointer<TemplateCubit> self(this);
    begin(TemplateOp::delete_, id);
    auto useCase = delete_;
    auto result = co_await useCase->call(id);
    if (!self || isClosed())
        co_return;
    if (!result) {
        emitActionError(TemplateOp::delete_, result.error(), true);
        co_return;
    }
    TemplateState s = state();
    // Removal waits for the service's answer, so a failed delete leaves the entry visible.
    s.templates.removeIf([id](const MedicalReportTemplate& t) { return t.id == id; });
    s.actionStatus = TemplateActionStatus::success;
    s.lastOp = TemplateOp::delete_;
    s.actionError.reset();
    s.busyTemplateId.reset();
    emitState(std::move(s));
}

// Clears the outcome fields and leaves the list and its load status untouched.
void TemplateCubit::resetAction()
{
    TemplateState s = state();
    s.actionStatus = TemplateActionStatus::idle;
    s.lastOp.reset();
    s.actionError.reset();
    s.lastMutated.reset();
    s.busyTemplateId.reset();
    emitState(std::move(s));
}

} // namespace orv
