/*
 * Keeps the access and refresh tokens in the secure store as a pair, and clears up after a save
 * that fails halfway. The store calls run one after another, and the first error is the one
 * returned.
 */
#include "features/auth/data/datasources/auth_local_data_source_impl.h"

#include "core/platform/secure_store.h"

namespace orv {

QCoro::Task<Result<std::optional<QString>>> AuthLocalDataSourceImpl::readStored(Key key)
{
    return store_->read(key == Key::Access ? kAccessTokenKey : kRefreshTokenKey);
}

QCoro::Task<Result<void>> AuthLocalDataSourceImpl::saveTokens(QString accessToken, QString refreshToken)
{
    // The local copy keeps the store alive across the suspensions, even if this object is
    // destroyed meanwhile. The results of the clean-up deletes are ignored.
    auto store = store_;
    auto first = co_await store->write(kAccessTokenKey, std::move(accessToken));
    if (!first) {
        // A failed write may still have replaced the old value.
        co_await store->remove(kAccessTokenKey);
        co_return first;
    }
    auto second = co_await store->write(kRefreshTokenKey, std::move(refreshToken));
    if (!second) {
        co_await store->remove(kAccessTokenKey);
        co_await store->remove(kRefreshTokenKey);
        co_return second;
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> AuthLocalDataSourceImpl::deleteTokens()
{
    auto store = store_;
    auto first = co_await store->remove(kAccessTokenKey);
    auto second = co_await store->remove(kRefreshTokenKey);
    if (!first)
        co_return first;
    co_return second;
}

} // namespace orv
