#pragma once
#include "core/di/service_locator.h"

#include <memory>

namespace orv {

// Owns `object` and keeps the instances its constructor was handed by
// reference alive for as long as it lives.
template <typename T, typename... Kept>
std::shared_ptr<T> keeping(T* object, std::shared_ptr<Kept>... kept)
{
    return std::shared_ptr<T>(object, [... kept = std::move(kept)](T* p) { delete p; });
}

// A new use case per lookup, on the feature's one repository.
template <typename UseCase, typename Repository>
void registerUseCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>([](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<Repository>()); });
}

// The same for each of a feature's use cases, in order.
template <typename Repository, typename... UseCases>
void registerUseCases(ServiceLocator& s)
{
    (registerUseCase<UseCases, Repository>(s), ...);
}

// One `Impl` standing for `Interface`, made on the first lookup from the
// registered instances of `Deps`, in order.
template <typename Interface, typename Impl, typename... Deps>
void registerLazyOf(ServiceLocator& s)
{
    s.registerLazySingleton<Interface>([](ServiceLocator& l) { return std::make_shared<Impl>(l.get<Deps>()...); });
}

} // namespace orv
