/*
 * Turns the sign-in and sign-out events into use case calls and their results into states. Each
 * handler emits a state or awaits its use case, and the two sign-in handlers ask the emitter
 * whether it is done before they emit a result.
 */
#include "features/auth/presentation/entry/auth_bloc.h"

#include "core/analytics/analytics_service.h"
#include "core/services/auth_status_notifier.h"

namespace orv {

// The timer source is kept as a plain pointer, so it has to outlive the bloc.
AuthBloc::AuthBloc(std::shared_ptr<RequestLoginOtpUseCase> requestOtp, std::shared_ptr<VerifyLoginOtpUseCase> verifyOtp,
                   std::shared_ptr<LogoutUseCase> logout, std::shared_ptr<AuthStatusNotifier> authStatus,
                   std::shared_ptr<AnalyticsService> analytics, TimerSource& timers, QObject* parent)
    : Bloc(AuthState{AuthInitial{}}, parent), requestOtp_(std::move(requestOtp)), verifyOtp_(std::move(verifyOtp)),
      logout_(std::move(logout)), authStatus_(std::move(authStatus)), analytics_(std::move(analytics)),
      timers_(&timers)
{
    on<LoginOtpRequested>([this](const LoginOtpRequested& e, Emitter em) { return onLoginOtpRequested(e, em); });
    on<LoginOtpVerified>([this](const LoginOtpVerified& e, Emitter em) { return onLoginOtpVerified(e, em); });
    on<LogoutRequested>([this](const LogoutRequested& e, Emitter em) { return onLogoutRequested(e, em); });
}

QCoro::Task<> AuthBloc::onLoginOtpRequested(const LoginOtpRequested& e, Emitter emit)
{
    emit(AuthState{OtpSending{}});
    auto useCase = requestOtp_;
    // Copied before the first suspension, so nothing after it depends on the event reference.
    QString phone = e.phone;
    auto result = co_await useCase->call(std::move(phone));
    if (emit.isDone())
        co_return;
    if (result) {
        emit(AuthState{OtpSent{}});
    } else {
        const Failure& f = result.error();
        // With Network or Unexpected the page may try again at once; a failure of another kind
        // starts the wait.
        const bool cooldown = f.kind != FailureKind::Network && f.kind != FailureKind::Unexpected;
        emit(AuthState{OtpSendFailure{f, cooldown}});
    }
}

QCoro::Task<> AuthBloc::onLoginOtpVerified(const LoginOtpVerified& e, Emitter emit)
{
    emit(AuthState{AuthLoading{}});
    auto useCase = verifyOtp_;
    auto analytics = analytics_;
    VerifyLoginOtpParams params{e.phone, e.otp};
    auto result = co_await useCase->call(std::move(params));
    // Captured before the isDone() check, so a login is counted even when its screen closed
    // meanwhile.
    if (result)
        analytics->capture(QStringLiteral("login_succeeded"));
    if (emit.isDone())
        co_return;
    if (result)
        emit(AuthState{AuthSuccess{}});
    else
        emit(AuthState{AuthFailure{result.error()}});
}

QCoro::Task<> AuthBloc::onLogoutRequested(const LogoutRequested&, Emitter emit)
{
    // Held locally: the sign-out ends the session even when the screen and
    // its bloc are gone before it finishes. What it clears (the analytics
    // identity too) is the way out's that every sign-out shares.
    auto useCase = logout_;
    auto status = authStatus_;
    TimerSource* timers = timers_;
    auto result = co_await useCase->call();
    emit(AuthState{AuthInitial{}});
    if (!result && result.error().kind == FailureKind::LogoutPartial)
        emit(AuthState{LogoutWarning{}});
    // Runs after a failed result too. The sleep suspends the handler once between the last state
    // and the change of the sign-in status, so AuthInitial or LogoutWarning is emitted first.
    co_await timers->sleep(std::chrono::milliseconds(0));
    status->setUnauthenticated();
}

} // namespace orv
