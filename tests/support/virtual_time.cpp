/*
 * Keeps timers in a map ordered by due time and order number, so advance() takes the first entry
 * again and again until none is due by the target. start() and restart() build their keys from
 * elapsed_, which advance() moves up to each timer's due time before running it.
 */
#include "support/virtual_time.h"

namespace orv::test {

TimerId VirtualTime::start(std::chrono::milliseconds delay, std::function<void()> fn)
{
    const TimerId id = nextId_++;
    timers_.emplace(std::make_pair(elapsed_ + std::max<qint64>(0, delay.count()), nextOrder_++),
                    Pending{id, std::move(fn)});
    return id;
}

void VirtualTime::cancel(TimerId id)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.id == id) {
            timers_.erase(it);
            return;
        }
    }
}

bool VirtualTime::restart(TimerId id, std::chrono::milliseconds delay)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.id == id) {
            auto node = timers_.extract(it);
            node.key() = std::make_pair(elapsed_ + std::max<qint64>(0, delay.count()), nextOrder_++);
            timers_.insert(std::move(node));
            return true;
        }
    }
    return false;
}

void VirtualTime::advance(std::chrono::milliseconds by)
{
    const qint64 target = elapsed_ + by.count();
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        // The entry leaves the map before fn() runs, so the callback may start, cancel or restart
        // other timers; its own id is no longer found.
        auto node = timers_.extract(timers_.begin());
        elapsed_ = std::max(elapsed_, node.key().first);
        node.mapped().fn();
    }
    elapsed_ = target;
}

std::optional<std::chrono::milliseconds> VirtualTime::nextDelay() const
{
    if (timers_.empty())
        return std::nullopt;
    return std::chrono::milliseconds(timers_.begin()->first.first - elapsed_);
}

} // namespace orv::test
