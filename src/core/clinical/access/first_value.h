/*
 * Turns the first event of a stream, value or error, into the result of a coroutine, with an
 * optional time limit. The two stream callbacks and the timer race on one shared state: the first
 * to come stores its outcome and finishes the promise. The coroutine then stops the timer and the
 * subscription before it returns or throws.
 */
#pragma once
#include "core/async/stream.h"
#include "core/time/timer_source.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orv {

// The stream gave nothing within the limit.
class FirstValueTimeout : public std::runtime_error {
public:
    FirstValueTimeout() : std::runtime_error("no value within the limit") {}
};

// The first value of a stream, listening no longer than that. A stream
// error is rethrown; with a timer source, waiting longer than `limit`
// throws FirstValueTimeout.
template <typename T>
QCoro::Task<T> firstValue(Stream<T> stream, TimerSource* timers = nullptr,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(0))
{
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        QPromise<void> done;
        bool finished = false;

        void finish()
        {
            if (std::exchange(finished, true))
                return;
            done.finish();
        }
    };
    auto state = std::make_shared<State>();
    state->done.start();
    auto future = state->done.future();
    // The coroutine frame owns the state and the callbacks hold it weakly, so an event that comes
    // after the frame is gone finds nothing to lock and does nothing.
    std::weak_ptr<State> weak = state;
    auto subscription = stream.listen(
        [weak](const T& v) {
            if (auto s = weak.lock(); s && !s->finished) {
                s->value = v;
                s->finish();
            }
        },
        [weak](std::exception_ptr e) {
            if (auto s = weak.lock(); s && !s->finished) {
                s->error = e;
                s->finish();
            }
        });
    TimerId timer = 0;
    // If listen() has already delivered a value or an error, no timer is started and the id stays
    // 0.
    if (timers && !state->finished) {
        timer = timers->start(limit, [weak] {
            if (auto s = weak.lock(); s && !s->finished) {
                s->error = std::make_exception_ptr(FirstValueTimeout());
                s->finish();
            }
        });
    }
    co_await future;
    if (timer)
        timers->cancel(timer);
    subscription.cancel();
    if (state->error)
        std::rethrow_exception(state->error);
    // Without an error, only the value callback can have finished the promise, so the optional is
    // filled here.
    T value = std::move(*state->value);
    co_return value;
}

} // namespace orv
