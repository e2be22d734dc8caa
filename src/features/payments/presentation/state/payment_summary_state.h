#pragma once
#include "features/payments/domain/entities/payment_summary.h"

#include "core/error/failure.h"

#include <QDateTime>

#include <optional>

namespace orv {

// Stage of the last full load.
enum class PaymentSummaryStatus { initial, loading, loaded, error };

struct PaymentSummaryState {
    PaymentSummaryStatus status = PaymentSummaryStatus::initial;
    // The day shown; its time of day plays no part.
    QDateTime selectedDate;
    // The day shown is today's and moves on with the calendar.
    bool followsToday = true;
    // A quiet refresh is running.
    bool isRefreshing = false;
    std::optional<PaymentSummary> summary;
    // Why the last full load failed.
    std::optional<Failure> failure;
    // Why the last quiet refresh failed.
    std::optional<Failure> refreshFailure;

    static PaymentSummaryState initial(QDateTime day)
    {
        return PaymentSummaryState{.selectedDate = std::move(day)};
    }

    struct Changes {
        std::optional<PaymentSummaryStatus> status;
        std::optional<QDateTime> selectedDate;
        std::optional<bool> followsToday;
        std::optional<bool> isRefreshing;
        std::optional<PaymentSummary> summary;
        std::optional<Failure> failure;
        std::optional<Failure> refreshFailure;
    };
    // Fields not given keep their values, except the two failures, which
    // are cleared unless given: every new state drops an old failure.
    PaymentSummaryState copyWith(Changes changes) const;

    friend bool operator==(const PaymentSummaryState&, const PaymentSummaryState&) = default;
};

} // namespace orv
