/*
 * Asks the platform for the computer's name and keeps the answer, with fixed texts for an empty
 * name and for a failed query.
 */
#include "core/services/device_info_service.h"

#include "core/platform/platform_info.h"

#include <exception>

namespace orv {

QString DeviceInfoService::deviceName()
{
    if (cached_)
        return *cached_;
    try {
        const QString name = platform_->computerName();
        cached_ = name.isEmpty() ? QStringLiteral("Windows PC") : name;
    } catch (const std::exception&) {
        // The fallback is cached as well, so a failed query is not repeated.
        cached_ = QStringLiteral("windows");
    }
    return *cached_;
}

} // namespace orv
