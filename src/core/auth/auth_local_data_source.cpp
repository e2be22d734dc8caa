/*
 * Reads either token through one path: read() asks the virtual readStored() and turns its nested
 * result into a StoredToken. Saving, deleting and the actual store access are left to the
 * subclasses.
 */
#include "core/auth/auth_local_data_source.h"

#include "core/logging/logger.h"

namespace orv {

QCoro::Task<StoredToken> AuthLocalDataSource::readToken() { return read(Key::Access); }

QCoro::Task<StoredToken> AuthLocalDataSource::readRefreshToken() { return read(Key::Refresh); }

QCoro::Task<StoredToken> AuthLocalDataSource::read(Key key)
{
    auto first = co_await readStored(key);
    if (!first) {
        // A keychain busy for a moment answers the next call.
        auto second = co_await readStored(key);
        if (!second) {
            Logger(QStringLiteral("Auth"))
                .warning(QStringLiteral("token store unreadable (") + second.error().code
                         + QStringLiteral("); tokens kept"));
            co_return StoredToken::failed(second.error());
        }
        first = std::move(second);
    }
    // The outer Result holds a value by now; an empty optional inside it means the store answered
    // and has no token, which is not a failure.
    if (!*first)
        co_return StoredToken::absent();
    co_return StoredToken::present(**first);
}

} // namespace orv
