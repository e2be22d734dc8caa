#pragma once
#include <QCoroTask>

#include <coroutine>
#include <utility>
#include <vector>

namespace orv::test {

// Calls that wait, while held, until the test releases them in order.
class CallGate {
public:
    bool holding = false;

    QCoro::Task<> pass()
    {
        if (holding)
            co_await Waiter{&waiting_};
    }
    void release()
    {
        auto waiting = std::exchange(waiting_, {});
        for (auto h : waiting)
            h.resume();
    }
    // Lets the oldest waiting call go on.
    void releaseOne()
    {
        if (waiting_.empty())
            return;
        auto h = waiting_.front();
        waiting_.erase(waiting_.begin());
        h.resume();
    }
    std::size_t waiting() const { return waiting_.size(); }

private:
    struct Waiter {
        std::vector<std::coroutine_handle<>>* list;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { list->push_back(h); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> waiting_;
};

} // namespace orv::test
