#pragma once
#include "features/notifications/domain/usecases/notification_use_cases.h"

#include "core/logging/logger.h"

#include <memory>

namespace orv {

class AuthStatusNotifier;

// Push delivery's place in the container. Nothing resolves or starts it:
// notifications reach the client over the live channel and the REST list.
class PushMessagingService {
public:
    PushMessagingService(std::shared_ptr<RegisterDeviceUseCase> registerDevice,
                         std::shared_ptr<AuthStatusNotifier> status, Logger log)
        : registerDevice_(std::move(registerDevice)), status_(std::move(status)), log_(std::move(log))
    {
    }

private:
    std::shared_ptr<RegisterDeviceUseCase> registerDevice_;
    std::shared_ptr<AuthStatusNotifier> status_;
    Logger log_;
};

} // namespace orv
