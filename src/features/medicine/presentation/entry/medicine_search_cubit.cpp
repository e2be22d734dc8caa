/*
 * Turns edits of a search field into states: an edit stops the pending timer and takes a new
 * generation number, and the timer's callback runs the search with that number. An answer is
 * emitted only if its number is still the current one.
 */
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include <QPointer>

namespace orv {

MedicineSearchCubit::MedicineSearchCubit(std::shared_ptr<SearchMedicinesUseCase> search, TimerSource& timers,
                                         QObject* parent)
    : Cubit(MedicineSearchIdle{}, parent), search_(std::move(search)), debounce_(timers)
{
}

MedicineSearchCubit::~MedicineSearchCubit() = default;

void MedicineSearchCubit::queryChanged(const QString& text)
{
    if (isClosed())
        return;
    const QString query = text.trimmed();
    debounce_.stop();
    // Length is counted after trimming, so "  ab " has 2 characters and goes idle.
    if (query.size() < kMinimumLength) {
        // Stopping the timer does not recall a search already sent; the new number makes its
        // answer stale.
        ++generation_;
        emitState(MedicineSearchIdle{});
        return;
    }
    emitState(MedicineSearchLoading{});
    const quint64 generation = ++generation_;
    debounce_.start(kDebounce, [this, query, generation] { run(query, generation); });
}

void MedicineSearchCubit::clear()
{
    debounce_.stop();
    ++generation_;
    emitState(MedicineSearchIdle{});
}

void MedicineSearchCubit::onClose() { debounce_.stop(); }

QCoro::Task<> MedicineSearchCubit::run(QString query, quint64 generation)
{
    QPointer<MedicineSearchCubit> self(this);
    auto search = search_;
    auto result = co_await search->call(query);
    // self is tested first because the other two conditions read members of a cubit that may have
    // been deleted during the await.
    if (!self || isClosed() || generation != generation_)
        co_return;
    if (result)
        emitState(MedicineSearchResults{std::move(query), std::move(*result)});
    else
        emitState(MedicineSearchError{});
}

} // namespace orv
