/*
 * Keeps a last-in, first-run stack of shared actions in one list, where a handle is both the
 * stored entry and the key that removes it.
 */
#include "core/navigation/back_intercept_registry.h"

#include <algorithm>

namespace orv {

std::vector<BackInterceptRegistry::Handle>& BackInterceptRegistry::actions()
{
    static std::vector<Handle> list;
    return list;
}

BackInterceptRegistry::Handle BackInterceptRegistry::add(Action action)
{
    auto handle = std::make_shared<const Action>(std::move(action));
    actions().push_back(handle);
    return handle;
}

void BackInterceptRegistry::remove(const Handle& handle)
{
    auto& list = actions();
    // Handles compare by pointer, so an unknown or already removed one changes nothing.
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

bool BackInterceptRegistry::runLatest()
{
    const auto& list = actions();
    if (list.empty())
        return false;
    // A copy: the action may remove itself.
    const Handle latest = list.back();
    // An empty action is not called, yet still counts as handled.
    if (*latest)
        (*latest)();
    return true;
}

std::size_t BackInterceptRegistry::size() { return actions().size(); }

} // namespace orv
