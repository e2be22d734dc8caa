#pragma once
#include "features/payments/presentation/state/payment_summary_state.h"

#include "core/contact/help_support_sheet.h"
#include "core/forms/date_input_field.h"
#include "core/forms/day_picker.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace orv {

class Clock;
class PaymentDateChipV2;
class PaymentSummaryCubit;
class PaymentSummaryReceipt;
class PaymentSummaryReceiptSkeleton;
class Qv2ErrorState;
class Qv2RefreshButton;

struct PaymentsPageDeps {
    // Makes the page's state holder; called once, at its first read.
    std::function<std::shared_ptr<PaymentSummaryCubit>()> cubit;
    HelpSupportDeps help;
    // None: the day picker, with today from the clock.
    DatePicker pickDate;
    std::shared_ptr<const Clock> clock;
};

// The Payments tab: the header with the day, and the day's summary as a
// receipt. The shell builds it once; each choice of the tab in the sidebar,
// also a repeated one, refreshes it.
class PaymentsWindowsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBodyMaxWidth = 420;
    // The earliest day the picker offers.
    static QDate firstPickableDay() { return QDate(2020, 1, 1); }

    PaymentsWindowsPage(bool isDark, PaymentsPageDeps deps, QWidget* parent = nullptr);
    ~PaymentsWindowsPage() override;

    PaymentSummaryCubit& cubit();
    // The date chip's action: the picker from the first day to today with
    // the shown day selected; a picked day is loaded, cancelling does nothing.
    void pickDate();

    Qv2RefreshButton* refreshButton() const { return refresh_; }
    PaymentDateChipV2* dateChip() const { return chip_; }
    // What the body shows now; null when it shows something else.
    PaymentSummaryReceipt* receipt() const { return receipt_; }
    PaymentSummaryReceiptSkeleton* skeleton() const { return skeleton_; }
    Qv2ErrorState* errorState() const { return error_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    struct BodyKey {
        PaymentSummaryStatus status;
        std::optional<PaymentSummary> summary;
        QDate day;
        QDate today;
        QString locale;
        bool dark;
        std::optional<Failure> failure;
        friend bool operator==(const BodyKey&, const BodyKey&) = default;
    };

    void buildTopBar();
    void onState();
    void refreshTopBar();
    void refreshBody(bool force);
    void clearBody();
    QDateTime now() const;

    bool dark_;
    PaymentsPageDeps deps_;
    std::shared_ptr<PaymentSummaryCubit> cubit_;
    std::optional<PaymentSummaryState> shown_;
    std::optional<BodyKey> bodyKey_;

    QWidget* topBar_ = nullptr;
    QWidget* title_ = nullptr;
    QWidget* subtitle_ = nullptr;
    QWidget* divider_ = nullptr;
    Qv2RefreshButton* refresh_ = nullptr;
    PaymentDateChipV2* chip_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* errorHolder_ = nullptr;
    PaymentSummaryReceipt* receipt_ = nullptr;
    PaymentSummaryReceiptSkeleton* skeleton_ = nullptr;
    Qv2ErrorState* error_ = nullptr;
};

} // namespace orv
