#pragma once
#include "features/payments/domain/entities/payment_summary.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace orv {

// "Today" / "اليوم" for the current calendar day, else the short date of the
// UI language (Arabic-Indic digits in Arabic).
QString formatPaymentDay(const QLocale& locale, const QDateTime& day, const QDateTime& now);
// The amount with grouped digits of the UI language, then the currency.
QString paymentMoney(qint64 amount, const QLocale& locale);

// A row of 5 x 1 dashes, one for every whole 9 px of its width, spread
// evenly from edge to edge.
class ReceiptDashedDivider : public QWidget {
    Q_OBJECT
public:
    ReceiptDashedDivider(bool isDark, QWidget* parent = nullptr);
    static int countFor(double width);
    int count() const { return countFor(width()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
};

// The dotted leader between a receipt line's label and value: a 1.5 px dot
// for every whole 6.5 px of its width, spread evenly; none in less.
class ReceiptDotLeader : public QWidget {
    Q_OBJECT
public:
    ReceiptDotLeader(bool isDark, int baseline, QWidget* parent = nullptr);
    static int countFor(double width);
    int count() const { return countFor(width()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    int baseline_;
};

// The day's summary drawn as a receipt: the heading, the day, six lines and
// the net in large green figures. Every amount and count is plain text.
class PaymentSummaryReceipt : public QWidget {
    Q_OBJECT
public:
    // The six lines in order: cash and card collected, cash and card
    // refunded, visits, free visits.
    static constexpr int kLineCount = 6;

    PaymentSummaryReceipt(const PaymentSummary& summary, bool isDark, const QDateTime& day, const QDateTime& now,
                          QWidget* parent = nullptr);

    QLabel* headingLabel() const { return heading_; }
    QLabel* dayLabel() const { return day_; }
    QLabel* lineLabel(int line) const { return labels_[line]; }
    QLabel* lineValue(int line) const { return values_[line]; }
    QLabel* netLabel() const { return netLabel_; }
    QLabel* netValue() const { return netValue_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    QLabel* heading_;
    QLabel* day_;
    QLabel* labels_[kLineCount];
    QLabel* values_[kLineCount];
    QLabel* netLabel_;
    QLabel* netValue_;
};

// The receipt's placeholder: shimmering bars in its shape.
class PaymentSummaryReceiptSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit PaymentSummaryReceiptSkeleton(bool isDark, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {420, 318}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    QVariantAnimation* shimmer_;
    double phase_ = 0;
};

// The day chip of the Payments header: calendar icon, the day, a chevron.
class PaymentDateChipV2 : public Qv2Hover {
    Q_OBJECT
public:
    PaymentDateChipV2(const QDateTime& day, const QDateTime& now, bool isDark, std::function<void()> onTap,
                      QWidget* parent = nullptr);
    void setDay(const QDateTime& day, const QDateTime& now);
    void setDark(bool isDark);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QDateTime day_;
    QDateTime now_;
    bool dark_;
};

} // namespace orv
