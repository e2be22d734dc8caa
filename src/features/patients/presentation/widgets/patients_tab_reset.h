#pragma once
#include "core/async/observable.h"

namespace orv {

// Changes each time the shell enters, leaves or re-picks the Patients tab;
// every search-mode scope of the tab listens and leaves search mode.
Observable<int>& patientsTabResetSignal();
// Adds one to the signal, telling its listeners.
void requestPatientsTabReset();

} // namespace orv
