#pragma once
#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <optional>

namespace orv::test {

// Runs a task to its end on a local event loop and returns its value; a task
// that throws rethrows here (waitFor alone would leave the loop running).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value.emplace(0);
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

} // namespace orv::test
