#pragma once
#include "features/auth/domain/usecases/auth_use_cases.h"

#include "core/bloc/bloc.h"
#include "core/error/failure.h"
#include "core/time/timer_source.h"

#include <memory>
#include <variant>

namespace orv {

class AnalyticsService;
class AuthStatusNotifier;

struct LoginOtpRequested {
    QString phone; // E.164
};
struct LoginOtpVerified {
    QString phone;
    QString otp; // as typed
};
struct LogoutRequested {};

using AuthEvent = std::variant<LoginOtpRequested, LoginOtpVerified, LogoutRequested>;

struct AuthInitial {};
struct OtpSending {};
struct OtpSent {};
struct OtpSendFailure {
    Failure failure;
    // False for a network or unexpected failure: the service never refused.
    bool startsCooldown = false;
};
struct AuthLoading {};
struct AuthSuccess {};
struct AuthFailure {
    Failure failure;
};
struct LogoutWarning {};

// Deliberately without equality: every emitted state reaches the listeners,
// also a second one of the same kind.
struct AuthState {
    std::variant<AuthInitial, OtpSending, OtpSent, OtpSendFailure, AuthLoading, AuthSuccess, AuthFailure,
                 LogoutWarning>
        value;

    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(value);
    }
    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }
};

// Sign-in and sign-out below the screens: one per screen, closed with it.
class AuthBloc : public Bloc<AuthEvent, AuthState> {
    Q_OBJECT
public:
    AuthBloc(std::shared_ptr<RequestLoginOtpUseCase> requestOtp, std::shared_ptr<VerifyLoginOtpUseCase> verifyOtp,
             std::shared_ptr<LogoutUseCase> logout, std::shared_ptr<AuthStatusNotifier> authStatus,
             std::shared_ptr<AnalyticsService> analytics, TimerSource& timers,
             QObject* parent = nullptr);

private:
    QCoro::Task<> onLoginOtpRequested(const LoginOtpRequested& e, Emitter emit);
    QCoro::Task<> onLoginOtpVerified(const LoginOtpVerified& e, Emitter emit);
    QCoro::Task<> onLogoutRequested(const LogoutRequested& e, Emitter emit);

    std::shared_ptr<RequestLoginOtpUseCase> requestOtp_;
    std::shared_ptr<VerifyLoginOtpUseCase> verifyOtp_;
    std::shared_ptr<LogoutUseCase> logout_;
    std::shared_ptr<AuthStatusNotifier> authStatus_;
    std::shared_ptr<AnalyticsService> analytics_;
    TimerSource* timers_;
};

} // namespace orv
