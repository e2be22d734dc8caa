#pragma once
#include "core/analytics/analytics_identity.h"
#include "core/analytics/analytics_service.h"
#include "core/logging/logger.h"
#include "core/network/http_client.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <memory>
#include <optional>

namespace orv {

struct PosthogSettings {
    // The analytics service's address.
    QString host;
    // The project key, sent in every body and never logged.
    QString apiKey;
    QString appVersion;

    static PosthogSettings fromBuild(QString appVersion);
};

// Events posted to the analytics service's capture interface on a client of
// its own (no access token, no request log). Failures are only logged; the
// event is then lost.
class PosthogRestAnalyticsService final : public AnalyticsService {
public:
    PosthogRestAnalyticsService(AnalyticsIdentity identity, PosthogSettings settings,
                                TimerSource& timers, const Clock& clock);
    ~PosthogRestAnalyticsService() override;

    QCoro::Task<> capture(QString event, Json properties = Json::object()) override;
    QCoro::Task<> identify(QString distinctId, Json personProperties = Json::object()) override;
    QCoro::Task<> group(QString groupType, QString groupKey) override;
    QCoro::Task<> reset() override;

private:
    Json requestBody(const QString& event, const QString& distinctId, Json properties) const;
    static QString failureDetail(const HttpError& error, bool withBody);

    AnalyticsIdentity identity_;
    PosthogSettings settings_;
    const Clock* clock_;
    std::unique_ptr<HttpClient> http_;
    std::optional<QString> identifiedId_;
    std::optional<Json> groups_;
    Logger log_{QStringLiteral("Analytics")};
};

} // namespace orv
