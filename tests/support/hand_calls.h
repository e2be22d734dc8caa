#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QStringList>

#include <any>
#include <coroutine>
#include <deque>
#include <memory>

namespace orv::test {

// Calls that wait until the test answers them by name; every call is
// logged in arrival order. A test double's operations return wait<T>(name).
class HandCalls {
public:
    QStringList log;

    bool isOpen(const QString& name) const
    {
        for (const auto& c : open_)
            if (c->name == name)
                return true;
        return false;
    }
    std::size_t openCount() const { return open_.size(); }

    // Answers the oldest open call of that name; false when there is none.
    template <typename T>
    bool answer(const QString& name, Result<T> result)
    {
        for (auto it = open_.begin(); it != open_.end(); ++it) {
            if ((*it)->name != name)
                continue;
            auto call = *it;
            open_.erase(it);
            call->result = std::move(result);
            if (call->waiter)
                call->waiter.resume();
            return true;
        }
        return false;
    }

    template <typename T>
    QCoro::Task<Result<T>> wait(QString name)
    {
        auto call = std::make_shared<Call>();
        call->name = name;
        log << name;
        open_.push_back(call);
        co_await Waiter{call.get()};
        co_return std::any_cast<Result<T>>(call->result);
    }

private:
    struct Call {
        QString name;
        std::any result;
        std::coroutine_handle<> waiter;
    };
    struct Waiter {
        Call* call;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
        void await_resume() const noexcept {}
    };

    std::deque<std::shared_ptr<Call>> open_;
};

} // namespace orv::test
