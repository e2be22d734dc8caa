#pragma once
#include "features/payments/presentation/state/payment_summary_state.h"

#include "core/bloc/state_holder.h"

#include <QCoroTask>
#include <QDate>

#include <memory>

namespace orv {

class Clock;
class GetPaymentSummaryUseCase;

// The Payments tab's day and its summary. Loads may overlap; only the newest
// one started changes the state, so an older answer (or failure) is dropped.
// Creating it loads nothing: the first tab entry does.
class PaymentSummaryCubit final : public Cubit<PaymentSummaryState> {
    Q_OBJECT
public:
    PaymentSummaryCubit(std::shared_ptr<GetPaymentSummaryUseCase> getSummary, const Clock& clock,
                        QObject* parent = nullptr);
    ~PaymentSummaryCubit() override;

    // Each entry into the tab: a followed day left behind by the calendar
    // moves to today with a full load; otherwise a loaded summary refreshes
    // quietly, anything else loads in full.
    void onTabEntered();
    void changeDate(QDate day);
    // A full load: the placeholder until the answer.
    void fetchSummary();
    // The summary stays shown; a failure is reported once in refreshFailure.
    void refreshQuietly();
    bool canRefreshQuietly() const;

    // The day as the service takes it: "yyyy-MM-dd" in Latin digits.
    static QString dayText(const QDateTime& day);

private:
    QCoro::Task<> load(bool quiet);
    QDateTime now() const;

    std::shared_ptr<GetPaymentSummaryUseCase> getSummary_;
    const Clock* clock_;
    quint64 requestSeq_ = 0;
};

} // namespace orv
