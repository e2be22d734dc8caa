/*
 * Keeps the chosen day and its payment summary in one state value and emits a changed copy at each
 * step. Entering the tab, picking a day and refreshing all end in load(), which awaits the use
 * case and turns its answer into the next state. The counter requestSeq_ is shared by all loads
 * and decides whose answer still counts.
 */
#include "features/payments/presentation/state/payment_summary_cubit.h"

#include "features/payments/domain/usecases/get_payment_summary_use_case.h"

#include "core/booking/same_day.h"
#include "core/time/clock.h"

#include <QPointer>

namespace orv {

PaymentSummaryState PaymentSummaryState::copyWith(Changes c) const
{
    // An empty summary here means "keep", so a copy cannot clear it: after a change of day the
    // former day's summary stays in the state until a load succeeds, and status tells whether it
    // is current.
    return PaymentSummaryState{
        .status = c.status.value_or(status),
        .selectedDate = c.selectedDate.value_or(selectedDate),
        .followsToday = c.followsToday.value_or(followsToday),
        .isRefreshing = c.isRefreshing.value_or(isRefreshing),
        .summary = c.summary ? c.summary : summary,
        .failure = std::move(c.failure),
        .refreshFailure = std::move(c.refreshFailure),
    };
}

PaymentSummaryCubit::PaymentSummaryCubit(std::shared_ptr<GetPaymentSummaryUseCase> getSummary, const Clock& clock,
                                         QObject* parent)
    : Cubit(PaymentSummaryState::initial(clock.now().toLocalTime()), parent), getSummary_(std::move(getSummary)),
      clock_(&clock)
{
}

PaymentSummaryCubit::~PaymentSummaryCubit() = default;

QDateTime PaymentSummaryCubit::now() const { return clock_->now().toLocalTime(); }

QString PaymentSummaryCubit::dayText(const QDateTime& day) { return day.date().toString(Qt::ISODate); }

bool PaymentSummaryCubit::canRefreshQuietly() const
{
    return state().status == PaymentSummaryStatus::loaded && state().summary.has_value();
}

void PaymentSummaryCubit::onTabEntered()
{
    const QDateTime today = now();
    if (state().followsToday && !reservationSameDay(state().selectedDate, today)) {
        emitState(state().copyWith({.selectedDate = today}));
        fetchSummary();
        return;
    }
    if (canRefreshQuietly())
        refreshQuietly();
    else
        fetchSummary();
}

void PaymentSummaryCubit::changeDate(QDate day)
{
    const QDateTime today = now();
    const QDateTime picked(day, QTime(0, 0));
    // Picking today turns following on again; picking yesterday turns it off, so onTabEntered()
    // leaves that day alone.
    emitState(state().copyWith({.selectedDate = picked, .followsToday = reservationSameDay(picked, today)}));
    fetchSummary();
}

// The task is not awaited: a QCoro task starts at once and runs on by itself, and its outcome
// arrives through the state.
void PaymentSummaryCubit::fetchSummary() { load(false); }

void PaymentSummaryCubit::refreshQuietly() { load(true); }

QCoro::Task<> PaymentSummaryCubit::load(bool quiet)
{
    if (isClosed())
        co_return;
    // If load 1 still waits when load 2 starts, the counter is 2 and load 1 drops its answer.
    const quint64 request = ++requestSeq_;
    if (quiet)
        emitState(state().copyWith({.isRefreshing = true}));
    else
        emitState(state().copyWith({.status = PaymentSummaryStatus::loading, .isRefreshing = false}));
    QPointer<PaymentSummaryCubit> self(this);
    // The local copy keeps the use case alive should this object go during the wait.
    auto getSummary = getSummary_;
    auto result = co_await getSummary->call(dayText(state().selectedDate));
    // self comes first, as the other two tests read members.
    if (!self || isClosed() || request != requestSeq_)
        co_return;
    if (result) {
        emitState(state().copyWith(
            {.status = PaymentSummaryStatus::loaded, .isRefreshing = false, .summary = std::move(*result)}));
    } else if (quiet) {
        emitState(state().copyWith({.isRefreshing = false, .refreshFailure = std::move(result.error())}));
    } else {
        emitState(state().copyWith(
            {.status = PaymentSummaryStatus::error, .isRefreshing = false, .failure = std::move(result.error())}));
    }
}

} // namespace orv
