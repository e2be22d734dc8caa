#pragma once
#include <functional>
#include <memory>

namespace orv {

class ChiefComplaintsCubit;
class ClinicalCatalogueCubit;

// What the clinical editors take from outside: a new suggestions holder
// per editor (none when the application has none). The composition root
// installs it once; "today" comes with the screen's drafts.
struct ClinicalEditorServices {
    std::function<std::shared_ptr<ChiefComplaintsCubit>()> complaints;
    std::function<std::shared_ptr<ClinicalCatalogueCubit>()> catalogue;
};

void installClinicalEditorServices(ClinicalEditorServices services);
// New holders, or null.
std::shared_ptr<ChiefComplaintsCubit> newChiefComplaintsCubit();
std::shared_ptr<ClinicalCatalogueCubit> newClinicalCatalogueCubit();

} // namespace orv
