/*
 * Runs the sign-in and sign-out steps over the remote calls, the token store and the session
 * state, and turns their errors into Failure values. Signing in takes two calls: one requests the
 * code, the other checks it, stores the tokens and announces the session. Signing out tells the
 * server first and then clears the local data, carrying on after a failed step and reporting it at
 * the end.
 */
#include "features/auth/data/repositories/auth_repository_impl.h"

#include "core/auth/auth_local_data_source.h"
#include "core/auth/session_exit.h"
#include "core/error/transport_failure.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/device_info_service.h"

#include <QLoggingCategory>

#include <exception>

namespace orv {

namespace {

// Developer diagnostics of the sign-out steps; not the session log.
Q_LOGGING_CATEGORY(lcAuthRepository, "AuthRepository")

void logStep(const char* line, const QString& error)
{
    qCWarning(lcAuthRepository).noquote() << line << error;
}

} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote,
                                       std::shared_ptr<AuthLocalDataSource> local,
                                       std::shared_ptr<SessionExit> exit,
                                       std::shared_ptr<AuthStatusNotifier> authStatus,
                                       std::shared_ptr<DeviceInfoService> deviceInfo)
    : remote_(std::move(remote)), local_(std::move(local)), exit_(std::move(exit)),
      authStatus_(std::move(authStatus)), deviceInfo_(std::move(deviceInfo))
{
}

QCoro::Task<Result<void>> AuthRepositoryImpl::requestLoginOtp(QString phone)
{
    try {
        OtpRequestBody body{phone};
        auto sent = co_await remote_->requestLoginOtp(std::move(body));
        if (!sent)
            co_return fail(mapTransportError(sent.error()));
        co_return Result<void>{};
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

QCoro::Task<Result<void>> AuthRepositoryImpl::verifyLoginOtp(QString otp, QString phone)
{
    try {
        const QString deviceName = deviceInfo_->deviceName();
        OtpVerifyBody body{phone, otp, deviceName};
        auto pair = co_await remote_->verifyLoginOtp(std::move(body));
        if (!pair)
            co_return fail(mapTransportError(pair.error()));
        QString access = pair->accessToken;
        QString refreshToken = pair->refreshToken;
        auto saved = co_await local_->saveTokens(std::move(access), std::move(refreshToken));
        if (!saved)
            co_return fail(Failure::unexpected());
        // Announced only after the pair is stored, so a failed save leaves the status untouched.
        authStatus_->setAuthenticated();
        co_return Result<void>{};
    } catch (const JsonFormatError&) {
        // This handler must stay ahead of the general one, since C++ takes the first that matches.
        // A missing or empty token is thus reported as an invalid response.
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

// Succeeds only if no step failed. When the server cannot be reached, for example, the local data
// is still cleared but the result is logoutPartial.
QCoro::Task<Result<void>> AuthRepositoryImpl::logout()
{
    bool partial = false;
    // Every step runs, whatever the one before did.
    try {
        // Has to come before clearLocal, which removes the token the server call needs. A failed
        // read counts as a partial sign-out, while an absent token just skips the server call.
        const StoredToken refresh = co_await local_->readRefreshToken();
        if (refresh.isFailed()) {
            partial = true;
            logStep("server logout failed", refresh.failure().code);
        } else if (refresh.isPresent()) {
            // The body names the refresh token stored when it leaves: one
            // renewed by a 401 on the way is the one revoked.
            LogoutRequest body{refresh.token()};
            auto sent = co_await remote_->logout(std::move(body));
            if (!sent) {
                partial = true;
                logStep("server logout failed",
                        httpErrorKindName(sent.error().kind) + QStringLiteral(": ") + sent.error().message);
            }
        }
    } catch (const std::exception& e) {
        // The exception stops here so that the local clean-up below still runs.
        partial = true;
        logStep("server logout failed", QString::fromUtf8(e.what()));
    }
    auto exit = exit_;
    const SessionExit::Cleared cleared = co_await exit->clearLocal();
    if (!cleared.tokens) {
        partial = true;
        logStep("deleteTokens failed", cleared.tokens.error().code);
    }
    // Checked apart from the tokens, so both failures are logged when both occur.
    if (!cleared.clinicPrefs) {
        partial = true;
        logStep("clinicPrefs.clear failed", cleared.clinicPrefs.error().code);
    }
    if (partial)
        co_return fail(Failure::logoutPartial());
    co_return Result<void>{};
}

} // namespace orv
