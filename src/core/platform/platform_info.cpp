/*
 * Answers each question about the machine by asking Qt afresh; nothing is cached.
 */
#include "core/platform/platform_info.h"

#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>

namespace orv {

QString SystemPlatformInfo::computerName() const { return QSysInfo::machineHostName(); }

QString SystemPlatformInfo::osVersion() const
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelVersion() + u')';
}

QString SystemPlatformInfo::localeTag() const
{
    QString tag = QLocale::system().name();
    // Qt names a locale with an underscore: "en_US" becomes "en-US".
    tag.replace(u'_', u'-');
    return tag;
}

QString SystemPlatformInfo::appSupportDir() const
{
    // The path includes the organization and application names, so set those before calling.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SystemPlatformInfo::cacheDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

} // namespace orv
