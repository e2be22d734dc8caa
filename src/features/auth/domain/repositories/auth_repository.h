#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

namespace orv {

class AuthRepository {
public:
    virtual ~AuthRepository() = default;
    virtual QCoro::Task<Result<void>> requestLoginOtp(QString phone) = 0;
    // On success both tokens are stored and the session is signed in.
    virtual QCoro::Task<Result<void>> verifyLoginOtp(QString otp, QString phone) = 0;
    // Always ends the local session; LogoutPartial when a step failed.
    virtual QCoro::Task<Result<void>> logout() = 0;
};

} // namespace orv
