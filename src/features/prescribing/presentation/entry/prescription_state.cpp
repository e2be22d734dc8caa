/*
 * Derives the next bloc state by copying the current one and overwriting just the fields that a
 * change set names.
 */
#include "features/prescribing/presentation/entry/prescription_state.h"

namespace orv {

namespace {
template <typename T>
void replace(T& field, const std::optional<T>& with)
{
    // For a Replacement field T is itself an optional, so an outer value that holds an empty inner
    // one passes this test and empties the field.
    if (with)
        field = *with;
}
} // namespace

PrescriptionStatus PrescriptionState::status() const
{
    return prescription ? prescription->status() : PrescriptionStatus::Draft;
}

PrescriptionState PrescriptionState::copyWith(const PrescriptionStateChanges& c) const
{
    PrescriptionState out = *this;
    replace(out.prescription, c.prescription);
    replace(out.actionStatus, c.actionStatus);
    replace(out.lastOp, c.lastOp);
    replace(out.actionError, c.actionError);
    replace(out.interactions, c.interactions);
    replace(out.ddiLoading, c.ddiLoading);
    replace(out.ddiFailed, c.ddiFailed);
    replace(out.lastSentAt, c.lastSentAt);
    replace(out.amending, c.amending);
    replace(out.amendCreated, c.amendCreated);
    replace(out.amendVoided, c.amendVoided);
    return out;
}

} // namespace orv
