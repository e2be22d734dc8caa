/*
 * Awaits a task handed over by rvalue and returns its result.
 */
#pragma once
#include "support/task_runner.h"

namespace orv::test {

template <typename T>
T awaitOrThrow(QCoro::Task<T>&& task)
{
    return await(std::move(task));
}

} // namespace orv::test
