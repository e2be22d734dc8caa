/*
 * Loads one patient's visits table and emits each step as a state: loading first, then the rows or
 * a failure. The patient id is stored before the request starts, so a retry also works after a
 * failed load.
 */
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"

#include "features/active_visit/domain/usecases/get_visits_table_usecase.h"

#include <QPointer>

namespace orv {

VisitsTableCubit::VisitsTableCubit(std::shared_ptr<GetVisitsTableUseCase> getTable, QObject* parent)
    : Cubit(VisitsTableState{}, parent), getTable_(std::move(getTable))
{
}

VisitsTableCubit::~VisitsTableCubit() = default;

QCoro::Task<> VisitsTableCubit::load(qint64 patientId)
{
    QPointer<VisitsTableCubit> self(this);
    patientId_ = patientId;
    // Starting from the current state keeps the earlier rows during a reload.
    VisitsTableState loading = state();
    loading.status = VisitsTableStatus::loading;
    loading.failure.reset();
    emitState(std::move(loading));
    // The local shared pointer keeps the use case alive during the await, even if the cubit is
    // destroyed.
    auto useCase = getTable_;
    auto result = co_await useCase->call(patientId);
    // The pointer must be tested first, since isClosed() is itself a call on the cubit.
    if (!self || isClosed())
        co_return;
    VisitsTableState next = state();
    if (result) {
        next.status = VisitsTableStatus::loaded;
        next.rows = std::move(*result);
    } else {
        next.status = VisitsTableStatus::error;
        next.failure = result.error();
    }
    emitState(std::move(next));
}

QCoro::Task<> VisitsTableCubit::retry()
{
    if (!patientId_)
        co_return;
    const qint64 id = *patientId_;
    co_await load(id);
}

} // namespace orv
