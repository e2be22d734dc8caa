#pragma once
#include "core/async/stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace orv::clinical {

// For each listener: subscribes to the sources in order, keeps the latest
// value of each, and once every source has delivered, emits `combine` of
// them after each delivery. A `trigger` delivery re-emits with the same
// values. Errors pass through; cancelling cancels the sources in order.
template <typename R, typename Trigger, typename... S>
Stream<R> combineLatest(std::function<R(const S&...)> combine, Stream<Trigger> trigger, Stream<S>... sources)
{
    return Stream<R>([=](Listener<R> listener) -> Subscription {
        struct State {
            std::tuple<std::optional<S>...> latest;
            std::vector<Subscription> subscriptions;
        };
        auto state = std::make_shared<State>();
        State* raw = state.get();
        auto emit = [raw, combine, listener] {
            const bool ready = std::apply([](const auto&... v) { return (v.has_value() && ...); }, raw->latest);
            if (ready && listener.onData)
                listener.onData(std::apply([&](const auto&... v) { return combine(*v...); }, raw->latest));
        };
        auto onError = [listener](std::exception_ptr e) {
            if (listener.onError)
                listener.onError(e);
        };
        auto subscribe = [&]<std::size_t... I>(std::index_sequence<I...>) {
            (raw->subscriptions.push_back(std::get<I>(std::tie(sources...)).listen(
                 [raw, emit](const auto& v) {
                     std::get<I>(raw->latest) = v;
                     emit();
                 },
                 onError)),
             ...);
        };
        subscribe(std::index_sequence_for<S...>{});
        raw->subscriptions.push_back(trigger.listen([emit](const Trigger&) { emit(); }, onError));
        return Subscription([state] {
            for (auto& s : state->subscriptions)
                s.cancel();
        });
    });
}

} // namespace orv::clinical
