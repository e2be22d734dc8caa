/*
 * Places one small object with a call() coroutine in front of each AuthRepository operation.
 * Blanks around a phone number or code are trimmed there, before the repository sees them.
 */
#pragma once
#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

namespace orv {

class RequestLoginOtpUseCase {
public:
    explicit RequestLoginOtpUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<void>> call(QString phone);

private:
    std::shared_ptr<AuthRepository> repository_;
};

// The field order is the reverse of the repository's arguments: an aggregate initializer reads
// {phone, otp}, while verifyLoginOtp() takes otp first.
struct VerifyLoginOtpParams {
    QString phone;
    QString otp;
};

class VerifyLoginOtpUseCase {
public:
    explicit VerifyLoginOtpUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    // The code may be typed with Arabic-Indic or Persian digits and blanks.
    QCoro::Task<Result<void>> call(VerifyLoginOtpParams params);

private:
    std::shared_ptr<AuthRepository> repository_;
};

class LogoutUseCase {
public:
    explicit LogoutUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<void>> call();

private:
    std::shared_ptr<AuthRepository> repository_;
};

} // namespace orv
