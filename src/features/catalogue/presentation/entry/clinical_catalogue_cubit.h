/*
 * Defines the states of a pick-list editor and the cubit that moves between them. The cubit starts
 * in Loading; load returns it there and then ends in Loaded or Error. Error carries no detail of
 * the failure, so a view can only tell that loading failed.
 */
#pragma once
#include "core/bloc/state_holder.h"
#include "features/catalogue/domain/usecases/get_catalogue_use_case.h"

#include <QCoroTask>

#include <memory>
#include <variant>

namespace orv {

struct ClinicalCatalogueLoading {
    friend bool operator==(const ClinicalCatalogueLoading&, const ClinicalCatalogueLoading&) = default;
};
struct ClinicalCatalogueLoaded {
    // The full answer, with the choices still in it.
    QList<CatalogueItem> items;
    QList<CatalogueItem> choices; // the items marked as choices, in answer order
    friend bool operator==(const ClinicalCatalogueLoaded&, const ClinicalCatalogueLoaded&) = default;
};
struct ClinicalCatalogueError {
    friend bool operator==(const ClinicalCatalogueError&, const ClinicalCatalogueError&) = default;
};
using ClinicalCatalogueState = std::variant<ClinicalCatalogueLoading, ClinicalCatalogueLoaded, ClinicalCatalogueError>;

// One list editor's pick list.
class ClinicalCatalogueCubit : public Cubit<ClinicalCatalogueState> {
    Q_OBJECT
public:
    explicit ClinicalCatalogueCubit(std::shared_ptr<GetCatalogueUseCase> getCatalogue, QObject* parent = nullptr);

    // Emits Loading on each call, so it also serves to retry after an error.
    QCoro::Task<> load(CatalogueKind kind);

private:
    std::shared_ptr<GetCatalogueUseCase> getCatalogue_;
};

} // namespace orv
