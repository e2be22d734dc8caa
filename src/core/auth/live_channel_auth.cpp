/*
 * Hands a live channel its token for each attempt and remembers the last present one, so that a
 * later refusal can name exactly that token to the renewal.
 */
#include "core/auth/live_channel_auth.h"

#include "core/auth/auth_local_data_source.h"
#include "core/auth/session_exit.h"

namespace orv {

QCoro::Task<StoredToken> LiveChannelAuth::tokenForAttempt()
{
    auto read = tokens_->readToken();
    StoredToken token = co_await std::move(read);
    // An absent or failed read leaves the token offered earlier in place.
    if (token.isPresent())
        offered_ = token.token();
    co_return token;
}

QCoro::Task<bool> LiveChannelAuth::renewRefused()
{
    if (offered_.isEmpty() || !renew_)
        co_return false;
    const QString rejected = offered_;
    auto renewing = renew_(rejected);
    const bool renewed = co_await std::move(renewing);
    co_return renewed;
}

QCoro::Task<> LiveChannelAuth::endSession(QString reason)
{
    return exit_->force(std::move(reason));
}

} // namespace orv
