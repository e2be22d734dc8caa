/*
 * Holds each summary request open until the test supplies its result. call() records the day with
 * a shared slot and suspends on that slot; answer() fills it and resumes the waiter, so the code
 * after the co_await runs inside answer(). An index can be answered only once its call has been
 * made.
 */
#pragma once
#include "features/payments/domain/usecases/get_payment_summary_use_case.h"

#include <QList>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace orv::test {

// The summary use case with answers the test gives on command: each call
// waits until answer(i, …) completes it, at once and on this thread.
class ScriptedSummaries final : public GetPaymentSummaryUseCase {
public:
    struct Slot {
        std::optional<Result<PaymentSummary>> value;
        std::coroutine_handle<> waiter;
    };
    struct Call {
        QString day;
        std::shared_ptr<Slot> slot;
    };

    ScriptedSummaries() : GetPaymentSummaryUseCase(nullptr) {}

    QList<Call> calls;

    QCoro::Task<Result<PaymentSummary>> call(QString day) override
    {
        auto slot = std::make_shared<Slot>();
        calls << Call{std::move(day), slot};
        Wait wait{slot};
        auto result = co_await wait;
        co_return result;
    }

    void answer(qsizetype i, Result<PaymentSummary> result)
    {
        // The local copy keeps the slot alive even if the resumed code changes calls.
        auto slot = calls.at(i).slot;
        slot->value = std::move(result);
        // The handle is cleared before it is resumed, so a second answer to the same index resumes
        // nothing.
        if (auto waiter = std::exchange(slot->waiter, nullptr))
            waiter.resume();
    }
    void answerLast(Result<PaymentSummary> result) { answer(calls.size() - 1, std::move(result)); }

private:
    struct Wait {
        std::shared_ptr<Slot> slot;
        bool await_ready() const { return slot->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { slot->waiter = h; }
        Result<PaymentSummary> await_resume() { return std::move(*slot->value); }
    };
};

inline PaymentSummary summaryOf(qint64 net)
{
    return PaymentSummary{.cashCollected = net, .net = net, .entryCount = 1};
}

} // namespace orv::test
