/*
 * Turns typed text into delayed catalogue searches and publishes idle, loading, results or error.
 * Each change or clear raises runs_, and a search whose number is no longer the current one drops
 * its answer.
 */
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"

#include <QPointer>

namespace orv {

LabTestSearchCubit::LabTestSearchCubit(std::shared_ptr<SearchLabTestsUseCase> search, TimerSource& timers,
                                       QObject* parent)
    : Cubit(LabTestSearchState{LabTestSearchIdle{}}, parent), search_(std::move(search)), pause_(timers)
{
}

LabTestSearchCubit::~LabTestSearchCubit() = default;

void LabTestSearchCubit::toIdle()
{
    if (!state().is<LabTestSearchIdle>())
        emitState(LabTestSearchState{LabTestSearchIdle{}});
}

void LabTestSearchCubit::queryChanged(const QString& text)
{
    if (isClosed())
        return;
    // Outer spaces do not count: " a " is one character and goes to idle.
    const QString query = text.trimmed();
    pause_.stop();
    if (query.size() < kMinimumLength) {
        // Stopping the timer cannot recall a search already running; the new number makes its
        // answer stale.
        ++runs_;
        toIdle();
        return;
    }
    emitState(LabTestSearchState{LabTestSearchLoading{}});
    const quint64 runNumber = ++runs_;
    pause_.start(kPause, [this, query, runNumber] { run(query, runNumber); });
}

void LabTestSearchCubit::clear()
{
    pause_.stop();
    ++runs_;
    toIdle();
}

void LabTestSearchCubit::onClose() { pause_.stop(); }

QCoro::Task<> LabTestSearchCubit::run(QString query, quint64 runNumber)
{
    // The cubit may be destroyed during the wait, so self is tested before any member is read.
    QPointer<LabTestSearchCubit> self(this);
    auto search = search_;
    auto result = co_await search->call(std::move(query));
    if (!self || isClosed() || runNumber != runs_)
        co_return;
    if (result)
        emitState(LabTestSearchState{LabTestSearchResults{std::move(*result)}});
    else
        emitState(LabTestSearchState{LabTestSearchError{}});
}

} // namespace orv
