/*
 * Sends analytics events as JSON posts to /capture/ on the configured host. Each captured event
 * carries a distinct id, which is the identified user's once identify has succeeded and the
 * anonymous one before that or after reset. Calling group sends nothing; it records groups that
 * later captures attach. A failed request, whether it returns an error or throws, ends in the log
 * and does not reach the caller.
 */
#include "core/analytics/posthog_rest_analytics_service.h"

#include "core/analytics/analytics_properties.h"
#include "core/config/build_config.h"

#include <QStringList>

#include <exception>

namespace orv {

namespace {

const QString kCapturePath = QStringLiteral("/capture/");

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// {key: value, ...} with texts unquoted, as the log shows property maps.
QString mapText(const Json& object)
{
    QStringList pairs;
    for (const auto& [key, value] : object.items())
        pairs.append(toQString(key) + QStringLiteral(": ")
                     + (value.is_string() ? toQString(value.get_ref<const std::string&>()) : toQString(value.dump())));
    return u'{' + pairs.join(QStringLiteral(", ")) + u'}';
}

QString exceptionText(const std::exception_ptr& error)
{
    // Rethrowing is the way to look inside an exception_ptr; anything not derived from
    // std::exception has no text to show.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

PosthogSettings PosthogSettings::fromBuild(QString appVersion)
{
    return {analyticsHostSetting(), analyticsKeySetting(), std::move(appVersion)};
}

PosthogRestAnalyticsService::PosthogRestAnalyticsService(AnalyticsIdentity identity, PosthogSettings settings,
                                                         TimerSource& timers, const Clock& clock)
    : identity_(std::move(identity)), settings_(std::move(settings)), clock_(&clock)
{
    using namespace std::chrono_literals;
    // Reads the member because the settings parameter has already been moved from.
    http_ = std::make_unique<HttpClient>(HttpClientOptions{QUrl(settings_.host), 10s, 10s, 10s}, timers);
}

PosthogRestAnalyticsService::~PosthogRestAnalyticsService() = default;

Json PosthogRestAnalyticsService::requestBody(const QString& event, const QString& distinctId, Json properties) const
{
    return Json{{"api_key", toStd(settings_.apiKey)},
                {"event", toStd(event)},
                {"distinct_id", toStd(distinctId)},
                {"properties", std::move(properties)},
                {"timestamp", toStd(clock_->now().toUTC().toString(Qt::ISODateWithMs))}};
}

// Gives the HTTP status if there is one, else the name of the error kind. With status 503 and body
// busy the text is "503 busy", or "503" without the body.
QString PosthogRestAnalyticsService::failureDetail(const HttpError& error, bool withBody)
{
    const auto& answer = error.response;
    QString detail = answer && answer->status > 0 ? QString::number(answer->status) : httpErrorKindName(error.kind);
    if (withBody)
        detail += u' ' + (answer ? QString::fromUtf8(answer->raw) : QString());
    return detail;
}

QCoro::Task<> PosthogRestAnalyticsService::capture(QString event, Json properties)
{
    std::exception_ptr failure;
    try {
        // Base properties go in first, so an allowed key from the caller is added if new, such as
        // role, and replaces the base value if not, such as platform.
        Json props = analyticsBaseProperties(settings_.appVersion);
        const Json allowed = AnalyticsProperties::sanitize(properties);
        for (const auto& [key, value] : allowed.items())
            props[key] = value;
        const QString distinctId = identifiedId_ ? *identifiedId_ : identity_.anonymousId();
        log_.info(QStringLiteral("POST /capture/ event=") + quoted(event) + QStringLiteral(" host=") + settings_.host
                  + QStringLiteral(" env=prod distinct_id=") + distinctId + QStringLiteral(" props=") + mapText(props));
        // Added after the filter, which would drop this key, and after the log line, so the groups
        // are not logged there.
        if (groups_)
            props["$groups"] = *groups_;

        const auto answer = co_await http_->post(kCapturePath, requestBody(event, distinctId, std::move(props)));
        if (answer)
            log_.info(QStringLiteral("capture ") + quoted(event) + QStringLiteral(" \u2192 ") + QString::number(answer->status));
        else
            log_.warning(QStringLiteral("capture ") + quoted(event) + QStringLiteral(" failed: ")
                         + failureDetail(answer.error(), true));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        log_.warning(QStringLiteral("capture ") + quoted(event) + QStringLiteral(" failed"), exceptionText(failure));
}

QCoro::Task<> PosthogRestAnalyticsService::identify(QString distinctId, Json personProperties)
{
    std::exception_ptr failure;
    try {
        const QString anonymousId = identity_.anonymousId();
        // Sending the anonymous id along lets the service link earlier events to this user.
        Json props{{"$anon_distinct_id", toStd(anonymousId)}, {"$set", AnalyticsProperties::sanitize(personProperties)}};
        const auto answer =
            co_await http_->post(kCapturePath, requestBody(QStringLiteral("$identify"), distinctId, std::move(props)));
        if (answer) {
            // Set only on success, so captures after a failed identify keep the id they had.
            identifiedId_ = distinctId;
            log_.info(QStringLiteral("identify ") + quoted(distinctId) + QStringLiteral(" (was ") + anonymousId
                      + QStringLiteral(") \u2192 ") + QString::number(answer->status));
        } else {
            log_.warning(QStringLiteral("identify failed: ") + failureDetail(answer.error(), false));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        log_.warning(QStringLiteral("identify failed"), exceptionText(failure));
}

QCoro::Task<> PosthogRestAnalyticsService::group(QString groupType, QString groupKey)
{
    // Setting a type again replaces its key, while other group types stay.
    Json groups = groups_.value_or(Json::object());
    groups[toStd(groupType)] = toStd(groupKey);
    groups_ = std::move(groups);
    log_.info(QStringLiteral("group ") + quoted(groupType) + u' ' + quoted(groupKey));
    co_return;
}

QCoro::Task<> PosthogRestAnalyticsService::reset()
{
    // Clearing identifiedId_ alone would bring back the old anonymous id and tie the next user to
    // it; with the stored id gone too, the next capture generates a fresh one.
    identifiedId_.reset();
    groups_.reset();
    identity_.clear();
    co_return;
}

} // namespace orv
