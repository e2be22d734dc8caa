#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <any>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

namespace orv::test {

// The answer type of HeldCalls<> whose calls each name their own.
struct AnyAnswer {};

// Calls that wait until the test answers them; answering one resumes its
// caller at once. Every named call is logged in arrival order.
//   HeldCalls<T>: one answer type, answered oldest first (call, complete).
//   HeldCalls<>:  each call names its type and is answered by name (wait,
//                 answer), or is a bare gate while `holding` (pass, release).
template <typename T = AnyAnswer>
class HeldCalls {
public:
    // "name args" of every named call, in order.
    QStringList log;
    // While false, pass() goes straight through.
    bool holding = false;

    QCoro::Task<Result<T>> call(QString what) { return wait<T>(std::move(what)); }
    void complete(Result<T> value) { completeAt(0, std::move(value)); }
    // Completes the call waiting at `index` (0: the oldest), out of order.
    void completeAt(std::size_t index, Result<T> value)
    {
        if (index >= open_.size())
            throw std::out_of_range("no call waits at that place");
        resume(open_.begin() + std::ptrdiff_t(index), std::move(value));
    }

    template <typename U>
    QCoro::Task<Result<U>> wait(QString name)
    {
        log << name;
        auto held = std::make_shared<Call>(std::move(name));
        open_.push_back(held);
        co_await Waiter{held.get()};
        co_return std::any_cast<Result<U>>(std::move(held->answer));
    }
    // Answers the oldest open call of that name; false when there is none.
    template <typename U>
    bool answer(const QString& name, Result<U> result)
    {
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if ((*it)->name == name) {
                resume(it, std::move(result));
                return true;
            }
        return false;
    }

    QCoro::Task<> pass()
    {
        if (!holding)
            co_return;
        auto held = std::make_shared<Call>(QString());
        open_.push_back(held);
        co_await Waiter{held.get()};
    }
    // Lets every waiting call go on; one that arrives meanwhile waits.
    void release()
    {
        auto waiting = std::exchange(open_, {});
        for (const auto& held : waiting)
            held->waiter.resume();
    }
    // Lets the oldest waiting call go on.
    void releaseOne()
    {
        if (!open_.empty())
            resume(open_.begin(), {});
    }

    std::size_t waiting() const { return open_.size(); }
    bool isOpen(const QString& name) const
    {
        for (const auto& held : open_)
            if (held->name == name)
                return true;
        return false;
    }

private:
    struct Call {
        explicit Call(QString n) : name(std::move(n)) {}
        QString name;
        std::any answer;
        std::coroutine_handle<> waiter;
    };
    struct Waiter {
        Call* call;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
        void await_resume() const noexcept {}
    };
    using Open = std::deque<std::shared_ptr<Call>>;

    // Taken off the list before it resumes, so the caller may hold a new call.
    void resume(typename Open::iterator it, std::any answer)
    {
        auto held = *it;
        open_.erase(it);
        held->answer = std::move(answer);
        if (held->waiter)
            held->waiter.resume();
    }

    Open open_;
};

} // namespace orv::test
