#pragma once
#include "core/network/http_client.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <memory>

namespace orv {

class AuthLocalDataSource;
class AuthStatusNotifier;
class ClinicPreferencesService;
class LiveChannelAuth;
class RefreshInterceptor;
class SessionExit;

// The one configured REST client of the process. Data sources send through
// http() with paths relative to the API base address; the access token, the
// token refresh with its single retry, and the request log are handled here.
// Errors reach the caller unconverted.
class ApiClient {
public:
    // A forced sign-out ends the session through `exit`, as every way out
    // does, so the next user inherits nothing.
    ApiClient(SessionExit& exit, HttpClientOptions options, TimerSource& timers, const Clock& clock);
    // With a way out of its own that clears the tokens and the clinic
    // preferences only (no analytics, no pictures).
    ApiClient(AuthLocalDataSource& tokens, AuthStatusNotifier& status, ClinicPreferencesService& clinicPrefs,
              HttpClientOptions options, TimerSource& timers, const Clock& clock);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    HttpClient& http() { return *http_; }
    // For a live channel that refused `rejected` while REST may still take
    // it: renews the pair through the same refresh as a 401 does. Whether
    // another token is stored now.
    QCoro::Task<bool> renewToken(QString rejected);
    // The authorisation of one live channel: this client's tokens, refresh
    // and way out.
    std::shared_ptr<LiveChannelAuth> liveChannelAuth();

    // The build's API base address with 30-second time-outs.
    static HttpClientOptions defaultOptions();

private:
    ApiClient(std::unique_ptr<SessionExit> own, SessionExit* exit, HttpClientOptions options, TimerSource& timers,
              const Clock& clock);

    // Only for a client made without one.
    std::unique_ptr<SessionExit> ownExit_;
    SessionExit* exit_;
    std::unique_ptr<HttpClient> http_;
    // Without interceptors; sends only the token refresh, unlogged.
    std::unique_ptr<HttpClient> bare_;
    std::shared_ptr<RefreshInterceptor> refresh_;
};

} // namespace orv
