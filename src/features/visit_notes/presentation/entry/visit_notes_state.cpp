/*
 * Builds a new state from an old one and a set of changes, leaving the original untouched.
 */
#include "features/visit_notes/presentation/entry/visit_notes_state.h"

namespace orv {

VisitNotesState VisitNotesState::copyWith(const VisitNotesStateChanges& c) const
{
    VisitNotesState out = *this;
    // A patient can be replaced but not cleared this way, since an absent value means no change.
    if (c.patientId)
        out.patientId = c.patientId;
    if (c.loadStatus)
        out.loadStatus = *c.loadStatus;
    if (c.actionStatus)
        out.actionStatus = *c.actionStatus;
    // An empty function keeps the field; a function that returns nullopt clears it.
    if (c.visitId)
        out.visitId = c.visitId();
    if (c.currentDoctorId)
        out.currentDoctorId = c.currentDoctorId();
    if (c.note)
        out.note = c.note();
    if (c.loadError)
        out.loadError = c.loadError();
    if (c.lastOp)
        out.lastOp = c.lastOp();
    if (c.actionError)
        out.actionError = c.actionError();
    return out;
}

} // namespace orv
