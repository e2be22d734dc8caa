#pragma once
#include <QCoroTask>
#include <QCoroFuture>

namespace orv::test {

// Runs a task to its end on a local event loop and returns its value.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

} // namespace orv::test
