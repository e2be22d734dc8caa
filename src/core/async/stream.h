#pragma once
#include "core/async/subscription.h"

#include <QtGlobal>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orv {

template <typename T>
struct Listener {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    // The stream ended; nothing follows. Most streams never end.
    std::function<void()> onDone;
};

// A producer of values: listening runs the producer, which may deliver a
// current value at once and more later. Errors are delivered without closing
// the stream; a stream that can end says so once through onDone. Delivery is
// synchronous on the caller's thread.
template <typename T>
class Stream {
public:
    using Producer = std::function<Subscription(Listener<T>)>;

    Stream() = default;
    explicit Stream(Producer producer) : producer_(std::move(producer)) {}

    [[nodiscard]] Subscription listen(std::function<void(const T&)> onData,
                                      std::function<void(std::exception_ptr)> onError = {},
                                      std::function<void()> onDone = {}) const
    {
        if (!producer_)
            return {};
        return producer_(Listener<T>{std::move(onData), std::move(onError), std::move(onDone)});
    }

    template <typename F>
    auto map(F f) const -> Stream<std::decay_t<std::invoke_result_t<F, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto self = *this;
        return Stream<U>([self, f](Listener<U> l) {
            return self.listen([f, d = l.onData](const T& v) { d(f(v)); }, l.onError, l.onDone);
        });
    }

    // Drops values equal to the previous one delivered to the same listener.
    Stream distinct() const
    {
        auto self = *this;
        return Stream([self](Listener<T> l) {
            auto last = std::make_shared<std::optional<T>>();
            return self.listen(
                [last, d = l.onData](const T& v) {
                    if (*last && **last == v)
                        return;
                    *last = v;
                    d(v);
                },
                l.onError, l.onDone);
        });
    }

    static Stream single(T value)
    {
        return Stream([value](Listener<T> l) {
            l.onData(value);
            return Subscription{};
        });
    }

    explicit operator bool() const { return static_cast<bool>(producer_); }

private:
    Producer producer_;
};

// A broadcast source: every listener gets what is added after it listened.
// close() ends the stream for its listeners and for any that come later, as
// does the controller going away.
template <typename T>
class StreamController {
public:
    StreamController() : core_(std::make_shared<Core>()) {}
    StreamController(const StreamController&) = delete;
    StreamController& operator=(const StreamController&) = delete;

    Stream<T> stream() const
    {
        std::weak_ptr<Core> weak = core_;
        return Stream<T>([weak](Listener<T> l) -> Subscription {
            auto core = weak.lock();
            if (!core || core->closed) {
                if (l.onDone)
                    l.onDone();
                return {};
            }
            const auto id = core->nextId++;
            core->listeners.emplace(id, std::make_shared<Listener<T>>(std::move(l)));
            return Subscription([weak, id] {
                if (auto c = weak.lock())
                    c->listeners.erase(id);
            });
        });
    }

    void add(const T& value) const
    {
        if (core_->closed)
            return;
        deliver([&](const Listener<T>& l) {
            if (l.onData)
                l.onData(value);
        });
    }

    void addError(std::exception_ptr error) const
    {
        if (core_->closed)
            return;
        deliver([&](const Listener<T>& l) {
            if (l.onError)
                l.onError(error);
        });
    }

    // Idempotent; nothing is added after it.
    void close() const
    {
        if (core_->closed)
            return;
        core_->closed = true;
        deliver([](const Listener<T>& l) {
            if (l.onDone)
                l.onDone();
        });
        core_->listeners.clear();
    }
    bool isClosed() const { return core_->closed; }

    bool hasListeners() const { return !core_->listeners.empty(); }
    std::size_t listenerCount() const { return core_->listeners.size(); }

private:
    struct Core {
        std::map<quint64, std::shared_ptr<Listener<T>>> listeners;
        quint64 nextId = 0;
        bool closed = false;
    };

    // A listener cancelled during a round is not called later in that round;
    // holding the shared pointer keeps the callable alive while it runs.
    template <typename F>
    void deliver(F&& f) const
    {
        std::vector<quint64> ids;
        ids.reserve(core_->listeners.size());
        for (const auto& entry : core_->listeners)
            ids.push_back(entry.first);
        auto core = core_;
        for (auto id : ids) {
            auto it = core->listeners.find(id);
            if (it == core->listeners.end())
                continue;
            auto l = it->second;
            f(*l);
        }
    }

    std::shared_ptr<Core> core_;
};

} // namespace orv
