#pragma once
#include "core/bloc/bloc.h"
#include "features/patients/presentation/state/patients_state.h"

#include <chrono>
#include <memory>

namespace orv {

class GetPatientsUseCase;
class SearchPatientProfilesUseCase;
class TimerSource;

// The Patients tab's list: pages of 20 in one of seven server orders, and a
// search mode over it that leaves the list as it was. One per tab page.
// Handlers run concurrently, except the restartable search. Every first-page
// load starts a new list generation; answers of an older one are dropped,
// so a superseded answer never lands under another order's label.
class PatientsBloc : public Bloc<PatientsEvent, PatientsState> {
public:
    static constexpr std::chrono::milliseconds kSearchPause{300};

    PatientsBloc(std::shared_ptr<GetPatientsUseCase> getPatients,
                 std::shared_ptr<SearchPatientProfilesUseCase> searchProfiles, TimerSource& timers);

private:
    QCoro::Task<> loadFirstPage(PatientsSort sort, Emitter emit);
    QCoro::Task<> nextPage(Emitter emit);
    QCoro::Task<> changeSort(PatientsSort sort, Emitter emit);
    QCoro::Task<> search(QString query, Emitter emit);
    QCoro::Task<> reloadQuietly(PatientsSort sort, Emitter emit);

    std::shared_ptr<GetPatientsUseCase> getPatients_;
    std::shared_ptr<SearchPatientProfilesUseCase> searchProfiles_;
    TimerSource* timers_;
    // The newest first-page request; only its answer lands.
    quint64 firstPageTicket_ = 0;
    // The list shown: a next page lands only on the list it was asked for.
    quint64 listGeneration_ = 0;
};

} // namespace orv
