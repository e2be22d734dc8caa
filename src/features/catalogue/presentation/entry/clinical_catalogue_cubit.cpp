/*
 * Loads one pick list into the cubit's state: Loading first, then Error, or Loaded with the
 * choices picked out.
 */
#include "features/catalogue/presentation/entry/clinical_catalogue_cubit.h"

#include <QPointer>

namespace orv {

ClinicalCatalogueCubit::ClinicalCatalogueCubit(std::shared_ptr<GetCatalogueUseCase> getCatalogue, QObject* parent)
    : Cubit(ClinicalCatalogueLoading{}, parent), getCatalogue_(std::move(getCatalogue))
{
}

QCoro::Task<> ClinicalCatalogueCubit::load(CatalogueKind kind)
{
    emitState(ClinicalCatalogueLoading{});
    // The cubit can be destroyed while the call is suspended, so this guard is checked before a
    // member is touched again.
    QPointer<ClinicalCatalogueCubit> self(this);
    auto useCase = getCatalogue_;
    auto result = co_await useCase->call(kind);
    if (!self || isClosed())
        co_return;
    if (!result) {
        emitState(ClinicalCatalogueError{});
        co_return;
    }
    ClinicalCatalogueLoaded loaded{*result, {}};
    // If A and C of the items A, B, C are choices, choices becomes A, C and items keeps all three.
    for (const auto& item : *result) {
        if (item.isChoice)
            loaded.choices.append(item);
    }
    emitState(std::move(loaded));
}

} // namespace orv
