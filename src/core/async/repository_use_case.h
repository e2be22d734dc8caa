#pragma once
#include <QCoroTask>

#include <memory>

namespace orv {

// The base of a use case that forwards to one repository operation: the
// repository stays alive until the answer is in, so a caller may drop the
// use case while it waits.
template <typename Repository>
class RepositoryUseCase {
public:
    explicit RepositoryUseCase(std::shared_ptr<Repository> repository) : repository_(std::move(repository)) {}

protected:
    template <typename T>
    static QCoro::Task<T> keepAlive(std::shared_ptr<Repository> repository, QCoro::Task<T> call)
    {
        auto result = co_await std::move(call);
        repository.reset();
        co_return result;
    }

    std::shared_ptr<Repository> repository_;
};

} // namespace orv
