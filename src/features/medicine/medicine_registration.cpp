/*
 * Wires the medicine search into the container, from the remote source through the repository and
 * use cases to the search cubit. The registered lambdas resolve their dependencies when they run,
 * not during registration.
 */
#include "features/medicine/medicine_registration.h"

#include "features/medicine/data/datasources/medicine_remote_data_source.h"
#include "features/medicine/data/repositories/medicine_repository_impl.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"

namespace orv {

void registerMedicineServices(ServiceLocator& s)
{
    s.registerLazySingleton<MedicineRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<MedicineRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<MedicineRepository, MedicineRepositoryImpl, MedicineRemoteDataSource>(s);
    registerUseCases<MedicineRepository, SearchMedicinesUseCase, CheckDrugInteractionsUseCase>(s);
    s.registerFactory<MedicineSearchCubit>([](ServiceLocator& l) {
        // The timer source outlives the cubit: it is held with it.
        auto timers = l.get<TimerSource>();
        auto* cubit = new MedicineSearchCubit(l.get<SearchMedicinesUseCase>(), *timers);
        // The deleter's capture is released only after delete has run, so the TimerSource
        // reference inside the cubit's debounce timer is still valid during its destructor.
        return std::shared_ptr<MedicineSearchCubit>(cubit, [timers](MedicineSearchCubit* c) { delete c; });
    });
}

} // namespace orv
