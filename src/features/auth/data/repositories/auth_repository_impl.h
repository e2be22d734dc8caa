/*
 * Declares the repository that carries sign-in and sign-out through to a remote data source and
 * the parts that keep this machine's session. Each operation is a coroutine that reports through
 * Result, so a caller awaits it and checks for an error.
 */
#pragma once
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

namespace orv {

// Forward declarations suffice here because a shared_ptr member may point to an incomplete type.
class AuthLocalDataSource;
class AuthStatusNotifier;
class DeviceInfoService;
class SessionExit;

class AuthRepositoryImpl final : public AuthRepository {
public:
    // The sign-out clears this machine through `exit`, as every way out does.
    AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<AuthLocalDataSource> local,
                       std::shared_ptr<SessionExit> exit, std::shared_ptr<AuthStatusNotifier> authStatus,
                       std::shared_ptr<DeviceInfoService> deviceInfo);

    QCoro::Task<Result<void>> requestLoginOtp(QString phone) override;
    QCoro::Task<Result<void>> verifyLoginOtp(QString otp, QString phone) override;
    QCoro::Task<Result<void>> logout() override;

private:
    std::shared_ptr<AuthRemoteDataSource> remote_;
    std::shared_ptr<AuthLocalDataSource> local_;
    std::shared_ptr<SessionExit> exit_;
    std::shared_ptr<AuthStatusNotifier> authStatus_;
    std::shared_ptr<DeviceInfoService> deviceInfo_;
};

} // namespace orv
