#include "core/auth/api_client.h"

#include "core/auth/auth_interceptors.h"
#include "core/auth/http_logging.h"
#include "core/config/build_config.h"

namespace orv {

ApiClient::ApiClient(AuthLocalDataSource& tokens, AuthStatusNotifier& status, ClinicPreferencesService& clinicPrefs,
                     HttpClientOptions options,
                     TimerSource& timers, const Clock& clock)
    : http_(std::make_unique<HttpClient>(options, timers)), bare_(std::make_unique<HttpClient>(options, timers))
{
    http_->addInterceptor(std::make_shared<AuthInterceptor>(tokens, status));
    refresh_ = std::make_shared<RefreshInterceptor>(tokens, status, clinicPrefs, *http_, *bare_);
    http_->addInterceptor(refresh_);
    http_->addInterceptor(makeLoggingInterceptor(clock));
}

ApiClient::~ApiClient() = default;

QCoro::Task<bool> ApiClient::renewToken(QString rejected)
{
    return refresh_->renew(std::move(rejected));
}

HttpClientOptions ApiClient::defaultOptions()
{
    using namespace std::chrono_literals;
    return HttpClientOptions{QUrl(apiBaseUrlSetting()), 30s, 30s, 30s};
}

} // namespace orv
