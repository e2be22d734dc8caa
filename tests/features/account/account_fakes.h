/*
 * Sample clinics and accounts for the account tests, with a repository that plays back prepared
 * answers. Tests queue answers before they trigger a fetch, and may delay them to make fetches
 * overlap.
 */
#pragma once
#include "features/account/domain/repositories/account_repository.h"

#include "core/time/timer_source.h"

#include <deque>

namespace orv::test {

// Without a name the id supplies one, so clinic(2) is called "Clinic 2" and samples stay distinct.
inline Clinic clinic(qint64 id, QString name = {})
{
    Clinic c;
    c.id = id;
    c.name = name.isEmpty() ? QStringLiteral("Clinic %1").arg(id) : name;
    c.specialty = QStringLiteral("family_medicine");
    c.address = QStringLiteral("Baghdad");
    c.role = QStringLiteral("doctor");
    c.roleNameAr = QStringLiteral("طبيب");
    c.roleNameEn = QStringLiteral("Doctor");
    return c;
}

inline Account account(QList<Clinic> clinics)
{
    return Account{101, QStringLiteral("Dr. Layla"), true, std::move(clinics)};
}

// Answers each fetch with the next scripted result after its delay (in the
// given timer source); an unscripted fetch fails as unexpected.
class ScriptedAccountRepository final : public AccountRepository {
public:
    explicit ScriptedAccountRepository(TimerSource& timers) : timers_(&timers) {}

    struct Answer {
        Result<Account> result;
        std::chrono::milliseconds delay{0};
    };
    std::deque<Answer> answers;
    int fetches = 0;

    QCoro::Task<Result<Account>> getAccount() override
    {
        ++fetches;
        if (answers.empty())
            co_return fail(Failure::unexpected());
        // The answer is taken off the queue before the wait. Overlapping fetches thus get answers
        // in the order of their calls, even when a later one finishes first.
        Answer a = std::move(answers.front());
        answers.pop_front();
        if (a.delay.count() > 0)
            co_await timers_->sleep(a.delay);
        co_return a.result;
    }

private:
    // Not owned: the timer source must outlive the repository and any fetch still sleeping.
    TimerSource* timers_;
};

} // namespace orv::test
