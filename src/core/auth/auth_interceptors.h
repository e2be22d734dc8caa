#pragma once
#include "core/async/single_flight.h"
#include "core/logging/logger.h"
#include "core/network/http_client.h"

#include <optional>

namespace orv {

class AuthLocalDataSource;
class AuthStatusNotifier;

// Sends the stored access token with every request.
class AuthInterceptor final : public HttpInterceptor {
public:
    explicit AuthInterceptor(AuthLocalDataSource& tokens) : tokens_(&tokens) {}

    QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options) override;

private:
    AuthLocalDataSource* tokens_;
};

// Answers a 401 by retrying once with a fresh access token: the stored one
// when another request already renewed the pair, otherwise the result of one
// refresh shared by every request waiting for it. A rejected session signs
// the user out.
class RefreshInterceptor final : public HttpInterceptor {
public:
    // `main` carries retries through the whole chain again; `bare` has no
    // interceptors and sends only the refresh.
    RefreshInterceptor(AuthLocalDataSource& tokens, AuthStatusNotifier& status, HttpClient& main, HttpClient& bare)
        : tokens_(&tokens), status_(&status), main_(&main), bare_(&bare) {}

    QCoro::Task<HttpResult> onError(HttpError error) override;

    static constexpr const char* kRetried = "__retried";

private:
    QCoro::Task<HttpResult> retry(HttpError first, QString token);
    // The new access token, or none when the session could not be renewed.
    QCoro::Task<std::optional<QString>> refresh();
    QCoro::Task<> forceSignOut(QString reason);

    AuthLocalDataSource* tokens_;
    AuthStatusNotifier* status_;
    HttpClient* main_;
    HttpClient* bare_;
    SingleFlight<std::optional<QString>> inFlight_;
    Logger log_{QStringLiteral("Auth")};
};

} // namespace orv
