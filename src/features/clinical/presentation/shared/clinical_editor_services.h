#pragma once
#include <functional>
#include <memory>

namespace orv {

class ChiefComplaintsCubit;
class ClinicalCatalogueCubit;
class Clock;

// What the clinical editors take from outside: a new suggestions holder
// per editor (none when the application has none) and the clock of
// "today". The composition root installs it once.
struct ClinicalEditorServices {
    std::function<std::shared_ptr<ChiefComplaintsCubit>()> complaints;
    std::function<std::shared_ptr<ClinicalCatalogueCubit>()> catalogue;
    const Clock* clock = nullptr;
};

void installClinicalEditorServices(ClinicalEditorServices services);
// New holders, or null.
std::shared_ptr<ChiefComplaintsCubit> newChiefComplaintsCubit();
std::shared_ptr<ClinicalCatalogueCubit> newClinicalCatalogueCubit();
const Clock& clinicalEditorClock();

} // namespace orv
