#pragma once
#include "core/widgets/responsive_modal.h"

#include <functional>

namespace orv {

// The close action of content opened in a modal: the modal holding host
// goes, then the optional follow-up runs (a message, the next dialog).
inline std::function<void()> closingModalOf(QWidget* host, std::function<void()> then = {})
{
    return [host, then = std::move(then)] {
        if (auto* m = ResponsiveModal::of(host))
            m->dismiss();
        if (then)
            then();
    };
}

} // namespace orv
