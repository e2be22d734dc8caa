#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/bloc/state_holder.h"

class QObject;

namespace orv {

// The visit page marks itself with its state holder, which lives as long as
// the page does.
void markVisitPage(QObject* page, Cubit<ActiveVisitState>* state);

// The state holder of the visit page `shown` sits on, or none. A tab's
// body is made before the page takes it in, so it asks once it is shown.
Cubit<ActiveVisitState>* visitPageStateAbove(const QObject* shown);

} // namespace orv
