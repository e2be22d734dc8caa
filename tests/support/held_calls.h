#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace orv::test {

// Calls that wait until the test completes them, oldest first; completing
// one resumes its caller at once.
template <typename T>
class HeldCalls {
public:
    // "name args" of every call, in order.
    QStringList log;

    QCoro::Task<Result<T>> call(QString what)
    {
        log << what;
        auto slot = std::make_shared<Slot>();
        pending_.push_back(slot);
        co_await Waiter{slot.get()};
        Result<T> value = std::move(*slot->value);
        co_return value;
    }

    std::size_t waiting() const { return pending_.size(); }
    void complete(Result<T> value) { completeAt(0, std::move(value)); }
    // Completes the call waiting at `index` (0: the oldest), out of order.
    void completeAt(std::size_t index, Result<T> value)
    {
        auto slot = pending_.at(index);
        pending_.erase(pending_.begin() + std::ptrdiff_t(index));
        slot->value = std::move(value);
        slot->handle.resume();
    }

private:
    struct Slot {
        std::optional<Result<T>> value;
        std::coroutine_handle<> handle;
    };
    struct Waiter {
        Slot* slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { slot->handle = h; }
        void await_resume() const noexcept {}
    };
    std::deque<std::shared_ptr<Slot>> pending_;
};

} // namespace orv::test
