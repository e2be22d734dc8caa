/*
 * Resolves services by type, running the registered factory on each lookup or once for a
 * singleton. Factories receive the locator and may look up their own dependencies, so resolve can
 * re-enter itself.
 */
#include "core/di/service_locator.h"

namespace orv {

void ServiceLocator::put(std::type_index type, Lifetime lifetime, ErasedFactory make)
{
    // Registering a type again replaces its entry and forgets a built instance; existing holders
    // keep theirs.
    entries_.insert_or_assign(type, Entry{lifetime, std::move(make), nullptr, false});
}

std::shared_ptr<void> ServiceLocator::resolve(std::type_index type)
{
    auto it = entries_.find(type);
    if (it == entries_.end())
        throw std::logic_error(std::string("ServiceLocator: type not registered: ") + type.name());
    if (it->second.lifetime == Lifetime::PerLookup)
        return it->second.make(*this);
    if (it->second.instance)
        return it->second.instance;
    // If A's factory looks up B and B's looks up A, the second lookup of A finds the flag set and
    // throws instead of recursing forever.
    if (it->second.building)
        throw std::logic_error(std::string("ServiceLocator: dependency cycle at ") + type.name());
    it->second.building = true;
    std::shared_ptr<void> made;
    try {
        made = it->second.make(*this);
    } catch (...) {
        // Not stored: the next lookup builds again.
        entries_.at(type).building = false;
        throw;
    }
    // The factory may have registered or looked up others; find the entry again.
    auto& entry = entries_.at(type);
    entry.building = false;
    entry.instance = made;
    return made;
}

ServiceLocator& serviceLocator()
{
    static ServiceLocator locator;
    return locator;
}

} // namespace orv
