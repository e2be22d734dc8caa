/*
 * Holds one process-wide set of factories and calls the matching one for each new holder.
 * Installing replaces the whole set, and a factory that is not set makes its function return null.
 */
#include "features/clinical/presentation/widgets/clinical_editor_services.h"

namespace orv {

namespace {
ClinicalEditorServices& installed()
{
    static ClinicalEditorServices services;
    return services;
}
} // namespace

void installClinicalEditorServices(ClinicalEditorServices services) { installed() = std::move(services); }

std::shared_ptr<ChiefComplaintsCubit> newChiefComplaintsCubit()
{
    const auto& make = installed().complaints;
    return make ? make() : nullptr;
}

std::shared_ptr<ClinicalCatalogueCubit> newClinicalCatalogueCubit()
{
    const auto& make = installed().catalogue;
    return make ? make() : nullptr;
}

} // namespace orv
