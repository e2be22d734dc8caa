/*
 * Maps sidebar positions to tabs and announces each chosen tab through one shared signal, which
 * every listener filters by its own tab.
 */
#include "core/widgets/windows/shell_tab.h"

namespace orv {

std::optional<ShellTab> shellTabAt(int index)
{
    if (index < 0 || index >= shellTabCount)
        return std::nullopt;
    return allShellTabs[std::size_t(index)];
}

Observable<ShellTabEnter>& shellTabEnterSignal()
{
    static Observable<ShellTabEnter> signal{ShellTabEnter{}};
    return signal;
}

void enterShellTab(ShellTab tab)
{
    auto& signal = shellTabEnterSignal();
    // From (queue, 0), choosing queue again gives (queue, 1), which compares unequal to the old
    // value.
    signal.set({tab, signal.value().counter + 1});
}

ShellTabEnterListener::ShellTabEnterListener(ShellTab tab, std::function<void()> onEnter, QObject* parent)
    : QObject(parent), tab_(tab), onEnter_(std::move(onEnter))
{
    subscription_ = shellTabEnterSignal().changes().listen([this](const ShellTabEnter& entry) {
        if (entry.tab == tab_ && onEnter_)
            onEnter_();
    });
}

} // namespace orv
