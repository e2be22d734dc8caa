/*
 * Holds one process-wide counter; each request makes a new value, so listeners notice repeated
 * ones.
 */
#include "features/patients/presentation/widgets/patients_tab_reset.h"

namespace orv {

Observable<int>& patientsTabResetSignal()
{
    static Observable<int> signal(0);
    return signal;
}

void requestPatientsTabReset() { patientsTabResetSignal().set(patientsTabResetSignal().value() + 1); }

} // namespace orv
