#pragma once
#include <QString>

#include <string_view>

namespace orv {

// A setting of the build as text. An empty one is logged once, naming the
// CMake variable to set, so a mis-built copy says why it cannot connect.
QString buildSetting(std::string_view cacheVariable, std::string_view value);

QString apiBaseUrlSetting();
QString wsHostSetting();
QString publicLinkHostSetting();
QString shortLinkHostSetting();
QString updateFeedUrlSetting();
QString analyticsHostSetting();
QString analyticsKeySetting();
bool analyticsEnabledSetting();
QString clickToChatUrlSetting();
QString supportPhoneNumberSetting();
QString productWebAddressSetting();

} // namespace orv
