#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace orv {

// The process-wide list of actions that want the system back action before
// the route does (a tab in a mode of its own). Each is added with a handle
// and removed by it.
class BackInterceptRegistry {
public:
    using Action = std::function<void()>;
    using Handle = std::shared_ptr<const Action>;

    static Handle add(Action action);
    static void remove(const Handle& handle);
    // The newest action, run; false when none is registered.
    static bool runLatest();
    static std::size_t size();

private:
    static std::vector<Handle>& actions();
};

} // namespace orv
