/*
 * Stands in for the auth repository in tests: it sends nothing, notes each call as a line of text
 * and hands back results queued beforehand. Each of the three calls has its own queue, taken from
 * the front, so a test fills the queue before it triggers the call.
 */
#pragma once
#include "features/auth/domain/repositories/auth_repository.h"

#include "core/time/timer_source.h"

#include <QList>
#include <QStringList>

namespace orv::test {

// Answers each call with the next scripted result (success when none left),
// the code request after requestDelay in the given timer source.
class ScriptedAuthRepository final : public AuthRepository {
public:
    explicit ScriptedAuthRepository(TimerSource& timers) : timers_(&timers) {}

    QList<Result<void>> requestResults, verifyResults, logoutResults;
    std::chrono::milliseconds requestDelay{0};
    QStringList calls;

    QCoro::Task<Result<void>> requestLoginOtp(QString phone) override
    {
        calls << QStringLiteral("request ") + phone;
        // Taken before the wait, so requests that overlap get their results in the order they were
        // made.
        Result<void> result = next(requestResults);
        if (requestDelay.count() > 0)
            co_await timers_->sleep(requestDelay);
        co_return result;
    }
    QCoro::Task<Result<void>> verifyLoginOtp(QString otp, QString phone) override
    {
        calls << QStringLiteral("verify %1 %2").arg(otp, phone);
        co_return next(verifyResults);
    }
    QCoro::Task<Result<void>> logout() override
    {
        calls << QStringLiteral("logout");
        co_return next(logoutResults);
    }

private:
    static Result<void> next(QList<Result<void>>& results)
    {
        return results.isEmpty() ? Result<void>{} : results.takeFirst();
    }
    TimerSource* timers_;
};

} // namespace orv::test
