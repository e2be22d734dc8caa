#include "features/auth/domain/usecases/auth_use_cases.h"

#include "core/l10n/digit_localization.h"

namespace orv {

QCoro::Task<Result<void>> RequestLoginOtpUseCase::call(QString phone)
{
    // Arguments of a coroutine call are named first: a temporary built
    // inside the co_await expression is destroyed twice by GCC 12.
    QString trimmed = phone.trimmed();
    co_return co_await repository_->requestLoginOtp(std::move(trimmed));
}

QCoro::Task<Result<void>> VerifyLoginOtpUseCase::call(VerifyLoginOtpParams params)
{
    QString otp = latinizeDigits(params.otp.trimmed());
    QString phone = params.phone.trimmed();
    co_return co_await repository_->verifyLoginOtp(std::move(otp), std::move(phone));
}

QCoro::Task<Result<void>> LogoutUseCase::call() { co_return co_await repository_->logout(); }

} // namespace orv
