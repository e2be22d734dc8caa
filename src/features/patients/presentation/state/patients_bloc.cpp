/*
 * Turns patient list events into states: page loads, sorting, local row patches and a search over
 * the list. Handlers that wait for a request compare counters or check the emitter afterwards,
 * since other events may have run meanwhile; firstPageTicket_ marks the newest first-page request
 * and listGeneration_ the list that a next page belongs to. They then read the state again and
 * emit a changed copy of it, so that what others altered during the wait is kept.
 */
#include "features/patients/presentation/state/patients_bloc.h"

#include "core/time/timer_source.h"
#include "features/patients/domain/usecases/patient_use_cases.h"

namespace orv {

namespace {

// Goes by the count, not by how many rows came: page 3 of 20 reaches the end at a total of 60 (60
// >= 60) but not at 61. A total of 0 counts as the end.
bool endReached(const PatientsPage& page) { return page.page * page.pageSize >= page.total; }

PatientsState loaded(PatientsLoaded l) { return PatientsState{std::move(l)}; }

} // namespace

PatientsBloc::PatientsBloc(std::shared_ptr<GetPatientsUseCase> getPatients,
                           std::shared_ptr<SearchPatientProfilesUseCase> searchProfiles, TimerSource& timers)
    : Bloc(PatientsState{}), getPatients_(std::move(getPatients)), searchProfiles_(std::move(searchProfiles)),
      timers_(&timers)
{
    on<PatientsStarted>([this](const PatientsStarted&, Emitter emit) {
        return loadFirstPage(PatientsSort::defaultOrder, emit);
    });
    // The order is held only by the loaded state, so a refresh while loading or after an error
    // asks for the default order.
    on<PatientsRefreshRequested>([this](const PatientsRefreshRequested&, Emitter emit) {
        const auto* l = emit.state().loaded();
        return loadFirstPage(l ? l->sort : PatientsSort::defaultOrder, emit);
    });
    on<PatientsNextPageRequested>([this](const PatientsNextPageRequested&, Emitter emit) { return nextPage(emit); });
    on<PatientsSortChanged>([this](const PatientsSortChanged& e, Emitter emit) { return changeSort(e.sort, emit); });
    // Restartable, so a newer query ends the run before it; search relies on this for its pause.
    on<PatientsSearchChanged>([this](const PatientsSearchChanged& e, Emitter emit) { return search(e.query, emit); },
                              EventHandling::Restartable);
    onSync<PatientsSearchCleared>([](const PatientsSearchCleared&, Emitter emit) {
        if (const auto* l = emit.state().loaded())
            emit(loaded(l->copyWith({.search = PatientsSearchIdle{}})));
    });
    // The searchMode check makes a repeated entry do nothing, so it can't wipe results already
    // shown.
    onSync<PatientsSearchModeEntered>([](const PatientsSearchModeEntered&, Emitter emit) {
        const auto* l = emit.state().loaded();
        if (l && !l->searchMode)
            emit(loaded(l->copyWith({.search = PatientsSearchIdle{}, .searchMode = true})));
    });
    onSync<PatientsSearchModeExited>([](const PatientsSearchModeExited&, Emitter emit) {
        const auto* l = emit.state().loaded();
        if (l && l->searchMode)
            emit(loaded(l->copyWith({.search = PatientsSearchIdle{}, .searchMode = false})));
    });
    // Swaps the profile in where the row stands, without sorting again. A patient who is not among
    // the loaded rows causes no emit.
    onSync<PatientsPatientUpdated>([](const PatientsPatientUpdated& e, Emitter emit) {
        const auto* l = emit.state().loaded();
        if (!l)
            return;
        auto rows = l->patients;
        for (auto& row : rows) {
            if (row.id == e.profile.id) {
                row = e.profile;
                emit(loaded(l->copyWith({.patients = std::move(rows)})));
                return;
            }
        }
    });
    onSync<PatientsVisitRecorded>([](const PatientsVisitRecorded& e, Emitter emit) {
        const auto* l = emit.state().loaded();
        if (!l)
            return;
        // Works on its own copy of the rows, so the state already emitted stays unchanged while
        // the visit time is set.
        const auto patch = [&e](QList<PatientProfile> rows) {
            for (auto& row : rows) {
                if (row.id == e.patientId)
                    row.lastVisitAt = e.at;
            }
            return rows;
        };
        PatientsLoaded next = l->copyWith({.patients = patch(l->patients)});
        // The new results are fully built from the old ones before the assignment replaces what
        // the pointer refers to.
        if (const auto* results = std::get_if<PatientsSearchResults>(&next.search))
            next.search = PatientsSearchResults{results->query, patch(results->results)};
        emit(loaded(std::move(next)));
    });
}

// Replaces the whole state with loading, then with an error or a fresh list, so the former rows
// and the search do not survive it. reloadQuietly is the variant that keeps them.
QCoro::Task<> PatientsBloc::loadFirstPage(PatientsSort sort, Emitter emit)
{
    // If a second load starts while ticket 1 waits, it takes ticket 2. Answer 1 then finds 1 != 2
    // and is dropped, whichever arrives first, and so is its error.
    const quint64 ticket = ++firstPageTicket_;
    // Raised before the wait, so a next page still in flight for the old list can't be appended to
    // the new one.
    ++listGeneration_;
    emit(PatientsState{PatientsLoading{}});
    auto request = getPatients_->call(1, patientsSortOrderBy(sort), patientsSortOrderDir(sort));
    auto answer = co_await std::move(request);
    if (emit.isDone() || ticket != firstPageTicket_)
        co_return;
    if (!answer) {
        emit(PatientsState{PatientsError{answer.error()}});
        co_return;
    }
    ++listGeneration_;
    PatientsLoaded l;
    l.patients = answer->results;
    l.total = answer->total;
    l.page = answer->page;
    l.hasReachedEnd = endReached(*answer);
    l.sort = sort;
    emit(loaded(std::move(l)));
}

// Appends one page to the list. The isLoadingMore flag is emitted before the wait, so repeated
// requests while scrolling return early instead of fetching the same page twice.
QCoro::Task<> PatientsBloc::nextPage(Emitter emit)
{
    const auto* l = emit.state().loaded();
    if (!l || l->isLoadingMore || l->hasReachedEnd)
        co_return;
    // These values are taken before the emit below replaces the state that l points into.
    const quint64 generation = listGeneration_;
    const qint64 page = l->page + 1;
    const PatientsSort sort = l->sort;
    emit(loaded(l->copyWith({.isLoadingMore = true, .clearLoadMoreError = true})));
    auto request = getPatients_->call(int(page), patientsSortOrderBy(sort), patientsSortOrderDir(sort));
    auto answer = co_await std::move(request);
    // Dropped when the list was replaced meanwhile: its rows belong to another list.
    if (emit.isDone() || generation != listGeneration_)
        co_return;
    // Read afresh, because a search or a patched row may have changed the state during the wait.
    const auto* now = emit.state().loaded();
    if (!now)
        co_return;
    if (!answer) {
        // The page number stays as it was, so the next request asks for the same page again.
        emit(loaded(now->copyWith({.isLoadingMore = false, .loadMoreError = answer.error()})));
        co_return;
    }
    auto rows = now->patients;
    rows.append(answer->results);
    emit(loaded(now->copyWith({.patients = std::move(rows), .total = answer->total, .page = answer->page,
                               .isLoadingMore = false, .hasReachedEnd = endReached(*answer)})));
}

// Outside search mode a new order is a plain first-page load. In search mode that would drop the
// search, so the results at hand are sorted locally at once and the list behind them is reloaded
// quietly.
QCoro::Task<> PatientsBloc::changeSort(PatientsSort sort, Emitter emit)
{
    const auto* l = emit.state().loaded();
    if (!l || !l->searchMode) {
        if (l && l->sort == sort)
            co_return;
        auto load = loadFirstPage(sort, emit);
        co_await std::move(load);
        co_return;
    }
    if (l->sort == sort)
        co_return;
    PatientsLoaded next = l->copyWith({.sort = sort});
    if (const auto* results = std::get_if<PatientsSearchResults>(&next.search))
        next.search = PatientsSearchResults{results->query, sortPatientProfiles(results->results, sort)};
    emit(loaded(std::move(next)));
    auto reload = reloadQuietly(sort, emit);
    co_await std::move(reload);
}

QCoro::Task<> PatientsBloc::reloadQuietly(PatientsSort sort, Emitter emit)
{
    // Shares the ticket with loadFirstPage, so whichever of the two started last wins.
    const quint64 ticket = ++firstPageTicket_;
    auto request = getPatients_->call(1, patientsSortOrderBy(sort), patientsSortOrderDir(sort));
    auto answer = co_await std::move(request);
    if (emit.isDone() || ticket != firstPageTicket_ || !answer)
        co_return;
    const auto* now = emit.state().loaded();
    if (!now)
        co_return;
    // Raised only on arrival, unlike in loadFirstPage, since the old rows remain in the state
    // until now.
    ++listGeneration_;
    // A next page of the former list is dropped, so its flags go with it.
    emit(loaded(now->copyWith({.patients = answer->results, .total = answer->total, .page = answer->page,
                               .isLoadingMore = false, .hasReachedEnd = endReached(*answer),
                               .clearLoadMoreError = true})));
}

// Takes the query by value, since the coroutine can outlive the event that carried it.
QCoro::Task<> PatientsBloc::search(QString query, Emitter emit)
{
    if (!emit.state().loaded())
        co_return;
    const QString trimmed = query.trimmed();
    // A blank query goes back to idle without a pause or a request.
    if (trimmed.isEmpty()) {
        emit(loaded(emit.state().loaded()->copyWith({.search = PatientsSearchIdle{}})));
        co_return;
    }
    emit(loaded(emit.state().loaded()->copyWith({.search = PatientsSearchLoading{}})));
    // Three keystrokes less than 300 ms apart send one request, for the last text, as each restart
    // ends the former run during its sleep.
    auto pause = timers_->sleep(kSearchPause);
    co_await std::move(pause);
    if (emit.isDone())
        co_return;
    auto request = searchProfiles_->call(trimmed);
    auto answer = co_await std::move(request);
    if (emit.isDone())
        co_return;
    const auto* now = emit.state().loaded();
    if (!now)
        co_return;
    if (!answer) {
        emit(loaded(now->copyWith({.search = PatientsSearchFailure{trimmed}})));
        co_return;
    }
    // Sorted by the order in force now, which may have changed while the request ran.
    emit(loaded(now->copyWith({.search = PatientsSearchResults{trimmed, sortPatientProfiles(*answer, now->sort)}})));
}

} // namespace orv
