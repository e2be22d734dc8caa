#pragma once
#include <QCoroTask>

#include <exception>
#include <optional>

namespace orv::test {

// Like test::await, but a task that throws rethrows here instead of leaving
// the nested event loop running forever.
template <typename T>
T awaitOrThrow(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        auto wrapper = [&]() -> QCoro::Task<> {
            try {
                value.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper());
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace orv::test
