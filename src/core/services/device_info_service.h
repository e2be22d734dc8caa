#pragma once
#include <QString>

#include <optional>

namespace orv {

class PlatformInfo;

// The name of this computer as sign-in sends it, asked once per process.
class DeviceInfoService {
public:
    explicit DeviceInfoService(const PlatformInfo& platform) : platform_(&platform) {}

    QString deviceName();

private:
    const PlatformInfo* platform_;
    std::optional<QString> cached_;
};

} // namespace orv
