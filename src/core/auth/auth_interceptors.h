#pragma once
#include "core/async/single_flight.h"
#include "core/logging/logger.h"
#include "core/network/http_client.h"

#include <optional>

namespace orv {

class AuthLocalDataSource;
class AuthStatusNotifier;
class SessionExit;

// The pair a refresh answer carries: both tokens as texts that are not empty,
// or none (an answer without them renews nothing).
struct RenewedTokens {
    QString access;
    QString refresh;
};
std::optional<RenewedTokens> readRefreshAnswer(const Json& body);

// Sends the stored access token with every request and marks the request
// with the session it was sent in. A token store that cannot be read fails
// the request rather than send it without the session. A request marked
// kSendsRefreshToken has its body's "refresh_token" set to the one stored as
// it leaves, so a retry after a refresh names the pair in use.
class AuthInterceptor final : public HttpInterceptor {
public:
    AuthInterceptor(AuthLocalDataSource& tokens, const AuthStatusNotifier& status) : tokens_(&tokens), status_(&status) {}

    unsigned stages() const override { return Request; }
    QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options) override;

    static constexpr const char* kSession = "__session";
    static constexpr const char* kSendsRefreshToken = "__sendsRefreshToken";

private:
    AuthLocalDataSource* tokens_;
    const AuthStatusNotifier* status_;
};

// Answers a 401 by retrying once with a fresh access token: the stored one
// when another request already renewed the pair, otherwise the result of one
// refresh shared by every request waiting for it. A rejected session signs
// the user out. A request whose session has ended meanwhile is never retried
// under the next one; a refresh that could not reach the service fails the
// waiting requests with its own transport error. A token store that cannot
// be read ends nothing: the request fails with its 401 and the tokens stay.
class RefreshInterceptor final : public HttpInterceptor {
public:
    // `main` carries retries through the whole chain again; `bare` has no
    // interceptors and sends only the refresh.
    RefreshInterceptor(SessionExit& exit, HttpClient& main, HttpClient& bare);

    unsigned stages() const override { return Error; }
    QCoro::Task<HttpResult> onError(HttpError error) override;

    // Renews the pair for a live channel that refused `rejected`, sharing the
    // refresh a request may have started; nothing is sent when the stored
    // token is another one already. Whether a token other than `rejected` is
    // stored afterwards. A refused refresh signs the user out, as for a 401.
    QCoro::Task<bool> renew(QString rejected);

    static constexpr const char* kRetried = "__retried";

private:
    struct Renewal {
        // The new access token, or none when the session could not be renewed.
        std::optional<QString> token;
        // Why the service could not be reached, when that was the reason.
        std::optional<HttpError> unreachable;
    };

    QCoro::Task<HttpResult> retry(HttpError first, QString token);
    QCoro::Task<Renewal> refresh();
    bool sessionEnded(const HttpError& error) const;
    QCoro::Task<> forceSignOut(QString reason);

    SessionExit* exit_;
    AuthLocalDataSource* tokens_;
    AuthStatusNotifier* status_;
    HttpClient* main_;
    HttpClient* bare_;
    SingleFlight<Renewal> inFlight_;
    Logger log_{QStringLiteral("Auth")};
};

} // namespace orv
