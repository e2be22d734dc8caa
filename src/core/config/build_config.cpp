/*
 * Hands the build's constants to the program, each text accessor pairing a constant with the name
 * of its CMake variable. The text settings go through buildSetting, which decodes UTF-8 and logs
 * an empty value; the analytics switch is a plain bool with no empty state and skips it.
 */
#include "core/config/build_config.h"

#include "core/config/build_settings.h"
#include "core/logging/logger.h"

#include <QSet>

namespace orv {

QString buildSetting(std::string_view cacheVariable, std::string_view value)
{
    if (value.empty()) {
        // Static so that the names already reported are remembered across calls.
        static QSet<QString> reported;
        // A string_view need not end in a null, hence the explicit size.
        const auto name = QString::fromUtf8(cacheVariable.data(), qsizetype(cacheVariable.size()));
        if (!reported.contains(name)) {
            reported.insert(name);
            // arg() fills both %1 places, so an empty ORV_WS_HOST is named in the message and
            // again in the -D option to pass.
            Logger(QStringLiteral("Config")).severe(
                QStringLiteral("build setting %1 is empty; rebuild with -D%1=<value>").arg(name));
        }
        return {};
    }
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QString apiBaseUrlSetting() { return buildSetting("ORV_API_BASE_URL", build::kApiBaseUrl); }
QString wsHostSetting() { return buildSetting("ORV_WS_HOST", build::kWsHost); }
QString publicLinkHostSetting() { return buildSetting("ORV_PUBLIC_LINK_HOST", build::kPublicLinkHost); }
QString shortLinkHostSetting() { return buildSetting("ORV_SHORT_LINK_HOST", build::kShortLinkHost); }
QString updateFeedUrlSetting() { return buildSetting("ORV_UPDATE_FEED_URL", build::kUpdateFeedUrl); }
QString analyticsHostSetting() { return buildSetting("ORV_ANALYTICS_HOST", build::kAnalyticsHost); }
QString analyticsKeySetting() { return buildSetting("ORV_ANALYTICS_KEY", build::kAnalyticsKey); }
bool analyticsEnabledSetting() { return build::kAnalyticsEnabled; }
QString clickToChatUrlSetting() { return buildSetting("ORV_CLICK_TO_CHAT_URL", build::kClickToChatUrl); }
QString supportPhoneNumberSetting() { return buildSetting("ORV_SUPPORT_PHONE", build::kSupportPhoneNumber); }
QString productWebAddressSetting() { return buildSetting("ORV_PRODUCT_WEB_ADDRESS", build::kProductWebAddress); }

} // namespace orv
