/*
 * Closes a holder once, setting the flag first so that emits from onClose() are dropped.
 */
#include "core/bloc/state_holder.h"

namespace orv {

StateHolderBase::~StateHolderBase() = default;

void StateHolderBase::close()
{
    if (closed_)
        return;
    closed_ = true;
    onClose();
    Q_EMIT closedChanged();
}

} // namespace orv
