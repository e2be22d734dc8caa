#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/bloc/state_holder.h"

class QWidget;

namespace orv {

// The state holder of the visit page `shown` sits on, or none. A tab's
// body is made before the page takes it in, so it asks once it is shown.
Cubit<ActiveVisitState>* visitPageStateAbove(const QWidget* shown);

} // namespace orv
