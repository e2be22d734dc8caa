/*
 * Lets a test stop access-token reads midway and resume them at a chosen moment. While hold is
 * set, such a read parks on a promise kept in gates_ until release() finishes it; saves, deletes
 * and refresh-token reads go straight to the inner store.
 */
#pragma once
#include "core/auth/auth_local_data_source.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>
#include <vector>

namespace orv::test {

// A token store whose reads wait until the test lets them through.
class HeldTokens final : public AuthLocalDataSource {
public:
    explicit HeldTokens(std::shared_ptr<MemoryAuthLocalDataSource> inner) : inner_(std::move(inner)) {}
    bool hold = false;
    int waiting() const { return int(gates_.size()); }
    void release()
    {
        // Emptying gates_ first lets a resumed reader park again without changing the vector being
        // walked.
        auto gates = std::move(gates_);
        for (auto& g : gates) {
            g->start();
            g->finish();
        }
    }

    QCoro::Task<Result<void>> saveTokens(QString a, QString r) override { return inner_->saveTokens(a, r); }
    QCoro::Task<Result<void>> deleteTokens() override { return inner_->deleteTokens(); }

protected:
    // Only the access token's reads are held.
    QCoro::Task<Result<std::optional<QString>>> readStored(Key key) override
    {
        if (hold && key == Key::Access) {
            auto gate = std::make_shared<QPromise<void>>();
            gates_.push_back(gate);
            auto future = gate->future();
            co_await future;
        }
        // Looked up after the wait, so a held read returns what the store has on resuming.
        std::optional<QString> token = key == Key::Access ? inner_->accessToken : inner_->refreshToken;
        co_return token;
    }

private:
    std::shared_ptr<MemoryAuthLocalDataSource> inner_;
    std::vector<std::shared_ptr<QPromise<void>>> gates_;
};

} // namespace orv::test
