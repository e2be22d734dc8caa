/*
 * Wires two HTTP clients into one: http_ runs requests through the token, refresh and log
 * interceptors, while bare_ runs without them. The public constructors delegate to the private
 * one, which takes either a borrowed way out or one to own. renewToken and liveChannelAuth use the
 * same RefreshInterceptor as http_, so a channel's refusal and a 401 answer can wait for one
 * shared refresh.
 */
#include "core/auth/api_client.h"

#include "core/auth/auth_interceptors.h"
#include "core/auth/http_logging.h"
#include "core/auth/live_channel_auth.h"
#include "core/auth/session_exit.h"
#include "core/config/build_config.h"

namespace orv {

ApiClient::ApiClient(SessionExit& exit, HttpClientOptions options, TimerSource& timers, const Clock& clock)
    : ApiClient(nullptr, &exit, std::move(options), timers, clock)
{
}

ApiClient::ApiClient(AuthLocalDataSource& tokens, AuthStatusNotifier& status, ClinicPreferencesService& clinicPrefs,
                     HttpClientOptions options, TimerSource& timers, const Clock& clock)
    : ApiClient(std::make_unique<SessionExit>(tokens, clinicPrefs, status), nullptr, std::move(options), timers,
                clock)
{
}

// ownExit_ is declared before exit_, so it is already filled when exit_ falls back to
// ownExit_.get(); swapping the two members would break that.
ApiClient::ApiClient(std::unique_ptr<SessionExit> own, SessionExit* exit, HttpClientOptions options,
                     TimerSource& timers, const Clock& clock)
    : ownExit_(std::move(own)), exit_(exit ? exit : ownExit_.get()),
      http_(std::make_unique<HttpClient>(options, timers)), bare_(std::make_unique<HttpClient>(options, timers))
{
    http_->addInterceptor(std::make_shared<AuthInterceptor>(exit_->tokens(), exit_->status()));
    // With the refresh sent over bare_, a 401 to the refresh itself cannot come back here and
    // start another.
    refresh_ = std::make_shared<RefreshInterceptor>(*exit_, *http_, *bare_);
    http_->addInterceptor(refresh_);
    http_->addInterceptor(makeLoggingInterceptor(clock));
}

ApiClient::~ApiClient() = default;

QCoro::Task<bool> ApiClient::renewToken(QString rejected)
{
    return refresh_->renew(std::move(rejected));
}

std::shared_ptr<LiveChannelAuth> ApiClient::liveChannelAuth()
{
    auto refresh = refresh_;
    return std::make_shared<LiveChannelAuth>(
        exit_->tokens(), [refresh](QString rejected) { return refresh->renew(std::move(rejected)); }, *exit_);
}

HttpClientOptions ApiClient::defaultOptions()
{
    using namespace std::chrono_literals;
    return HttpClientOptions{QUrl(apiBaseUrlSetting()), 30s, 30s, 30s};
}

} // namespace orv
