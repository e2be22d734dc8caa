/*
 * Lets overlapping calls share one asynchronous run and its outcome. run() stores the future and
 * sets the flag before launching, so a call made during start() joins that run, and launch()
 * passes the value or exception into the promise. There is no locking, so calls must not race
 * across threads.
 */
#pragma once
#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace orv {

// One run at a time: callers that arrive while a run is in flight share its
// result instead of starting another (token refresh, coalesced syncs).
template <typename T>
class SingleFlight {
public:
    bool running() const { return running_; }

    QFuture<T> run(std::function<QCoro::Task<T>()> start)
    {
        if (running_)
            return future_;
        auto promise = std::make_shared<QPromise<T>>();
        future_ = promise->future();
        running_ = true;
        promise->start();
        launch(std::move(start), promise, alive_);
        return future_;
    }

private:
    static QCoro::Task<> launch(std::function<QCoro::Task<T>()> start,
                                std::shared_ptr<QPromise<T>> promise,
                                std::shared_ptr<SingleFlight*> alive)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await start();
            } else {
                promise->addResult(co_await start());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // The destructor nulls this shared cell, so a run that outlasts its owner skips the flag.
        // It is cleared before finish(), so a caller woken by the result can start a new run.
        if (*alive)
            (*alive)->running_ = false;
        promise->finish();
    }

    std::shared_ptr<SingleFlight*> alive_ = std::make_shared<SingleFlight*>(this);
    QFuture<T> future_;
    bool running_ = false;

public:
    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;
    ~SingleFlight() { *alive_ = nullptr; }
};

} // namespace orv
