/*
 * Builds the version text on the first call of load() and returns that same text afterwards.
 */
#include "core/util/app_version.h"

#include "core/config/build_settings.h"

namespace orv {

QString AppVersion::format(const QString& version, const QString& buildNumber)
{
    // "1.4.0" with build "27" gives "1.4.0+27"; without a build number no "+" is left dangling.
    return buildNumber.isEmpty() ? version : version + u'+' + buildNumber;
}

QString AppVersion::load()
{
    // Sizes are passed explicitly, so the conversion does not rely on a terminating zero.
    static const QString text = format(
        QString::fromUtf8(build::kAppVersion.data(), qsizetype(build::kAppVersion.size())),
        QString::fromUtf8(build::kBuildNumber.data(), qsizetype(build::kBuildNumber.size())));
    return text;
}

} // namespace orv
