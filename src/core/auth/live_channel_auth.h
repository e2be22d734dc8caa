#pragma once
#include "core/auth/stored_token.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace orv {

class AuthLocalDataSource;
class SessionExit;

// How a live channel is authorised, the same for every channel: each
// attempt opens with the token stored now, read through the one reader; a
// channel that refuses it (4001) while REST may still accept it has the pair
// renewed before its next attempt; a channel that gives up on the session
// ends it as every way out does. One per channel, made by the REST client.
class LiveChannelAuth {
public:
    using Renew = std::function<QCoro::Task<bool>(QString rejected)>;

    LiveChannelAuth(AuthLocalDataSource& tokens, Renew renew, SessionExit& exit)
        : tokens_(&tokens), renew_(std::move(renew)), exit_(&exit)
    {
    }

    // The token of the next attempt: present, absent (no session) or failed
    // (the store could not say). A present one is remembered as the token
    // the channel was offered.
    QCoro::Task<StoredToken> tokenForAttempt();
    // The channel refused the token of its last attempt: renews the pair
    // through the REST client's one refresh (nothing is sent when another
    // token is stored already). Whether another token is stored now.
    QCoro::Task<bool> renewRefused();
    // The channel will not take this session any more.
    QCoro::Task<> endSession(QString reason);

    const QString& offered() const { return offered_; }

private:
    AuthLocalDataSource* tokens_;
    Renew renew_;
    SessionExit* exit_;
    QString offered_;
};

} // namespace orv
