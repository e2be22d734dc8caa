#pragma once
#include "core/widgets/modal_kit/modal_shell.h"

#include "core/booking/queue_entry.h"
#include "core/error/failure.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace orv {

class ModalActions;
class ModalFormField;
class ModalInlineError;
class QueueV2Bloc;
class Qv2HoverBox;

// Cash or card, side by side; a tap hands the method on, also when chosen.
class PaymentMethodSelector : public QWidget {
    Q_OBJECT
public:
    PaymentMethodSelector(PaymentMethod method, bool dark, std::function<void(PaymentMethod)> onChanged,
                          QWidget* parent = nullptr);
    void setMethod(PaymentMethod method);
    PaymentMethod method() const { return method_; }
    Qv2HoverBox* choice(PaymentMethod method) const { return method == PaymentMethod::cash ? cash_ : card_; }

private:
    bool dark_;
    PaymentMethod method_;
    std::function<void(PaymentMethod)> onChanged_;
    Qv2HoverBox* cash_;
    Qv2HoverBox* card_;
};

// The amount, method and note of a payment or a refund, with its checks.
class QueueMoneyFormV2 : public QWidget {
    Q_OBJECT
public:
    enum class Kind { payment, refund };
    using Submit = std::function<void(qint64 amount, QString note, PaymentMethod method)>;

    QueueMoneyFormV2(Kind kind, QueueEntry entry, qint64 defaultFee, bool dark, std::function<void()> onCancel,
                     Submit onSubmit, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setFailure(std::optional<Failure> failure);
    void submit();

    QLineEdit* amountField() const { return amount_; }
    QLineEdit* noteField() const { return note_; }
    QLabel* counter() const { return counter_; }
    QLabel* maxLine() const { return maxLine_; }
    // "Already paid": shown for a payment of an entry that has paid some.
    QLabel* paidLine() const { return paidLine_; }
    ModalFormField* amountBox() const { return amountBox_; }
    ModalActions* actions() const { return actions_; }
    PaymentMethodSelector* methods() const { return methods_; }
    ModalInlineError* inlineError() const { return inlineError_; }
    // The payment's refundable rest: collected less refunded, 0 without one.
    qint64 maxRefundable() const;
    // What the entry has paid and kept (collected less refunded), and the
    // default fee less that, at least 0.
    qint64 alreadyPaid() const { return maxRefundable(); }
    qint64 balance() const { return std::max<qint64>(0, defaultFee_ - alreadyPaid()); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void setAmountError(std::optional<QString> error);
    void refreshCounter();
    void placeSuffix();

    Kind kind_;
    QueueEntry entry_;
    qint64 defaultFee_;
    bool dark_;
    Submit onSubmit_;
    bool filled_ = false;
    bool busy_ = false;
    std::optional<QString> amountError_;
    QLineEdit* amount_;
    QLabel* suffix_;
    ModalFormField* amountBox_;
    QLabel* maxLine_ = nullptr;
    QLabel* paidLine_ = nullptr;
    // The amount above the balance the user was asked about once.
    std::optional<qint64> overBalanceAsked_;
    PaymentMethodSelector* methods_;
    QLineEdit* note_;
    QLabel* counter_;
    ModalInlineError* inlineError_ = nullptr;
    QWidget* errorSlot_;
    ModalActions* actions_;
};

// The payment and refund dialogs over the page's holder: one request each,
// locked while the entry is busy, done when its busy mark leaves a loaded
// state without the dialog's error. Completion is judged against the last
// loaded state the dialog saw, so a request that ends while the page passes
// through an error or loading state still finishes the dialog.
class QueueMoneyModalV2 : public ModalShell {
    Q_OBJECT
public:
    QueueMoneyModalV2(QueueMoneyFormV2::Kind kind, QueueV2Bloc* bloc, QueueEntry entry, qint64 defaultFee, bool dark,
                      std::function<void()> onClose, std::function<void()> onDone, QWidget* parent = nullptr);
    QueueMoneyFormV2* form() const { return form_; }
    bool busy() const { return busy_; }

private:
    void follow();

    QueueMoneyFormV2::Kind kind_;
    QPointer<QueueV2Bloc> bloc_;
    qint64 entryId_;
    std::function<void()> onClose_;
    std::function<void()> onDone_;
    QueueMoneyFormV2* form_ = nullptr;
    bool busy_ = false;
    bool lastLoadedBusy_ = false;
    bool done_ = false;
};

class PaymentFormV2 : public QueueMoneyFormV2 {
    Q_OBJECT
public:
    PaymentFormV2(QueueEntry entry, qint64 defaultFee, bool dark, std::function<void()> onCancel, Submit onSubmit,
                  QWidget* parent = nullptr)
        : QueueMoneyFormV2(Kind::payment, std::move(entry), defaultFee, dark, std::move(onCancel), std::move(onSubmit),
                           parent)
    {
    }
};

class RefundFormV2 : public QueueMoneyFormV2 {
    Q_OBJECT
public:
    RefundFormV2(QueueEntry entry, bool dark, std::function<void()> onCancel, Submit onSubmit, QWidget* parent = nullptr)
        : QueueMoneyFormV2(Kind::refund, std::move(entry), 0, dark, std::move(onCancel), std::move(onSubmit), parent)
    {
    }
};

// "Pay for visit", filled with the clinic's default fee.
class PaymentModalV2 : public QueueMoneyModalV2 {
    Q_OBJECT
public:
    PaymentModalV2(QueueV2Bloc* bloc, QueueEntry entry, qint64 defaultFee, bool dark, std::function<void()> onClose,
                   std::function<void()> onDone, QWidget* parent = nullptr)
        : QueueMoneyModalV2(QueueMoneyFormV2::Kind::payment, bloc, std::move(entry), defaultFee, dark,
                            std::move(onClose), std::move(onDone), parent)
    {
    }
};

// "Refund Payment", filled with what can still be refunded.
class RefundModalV2 : public QueueMoneyModalV2 {
    Q_OBJECT
public:
    RefundModalV2(QueueV2Bloc* bloc, QueueEntry entry, bool dark, std::function<void()> onClose,
                  std::function<void()> onDone, QWidget* parent = nullptr)
        : QueueMoneyModalV2(QueueMoneyFormV2::Kind::refund, bloc, std::move(entry), 0, dark, std::move(onClose),
                            std::move(onDone), parent)
    {
    }
};

// "Remove from queue": done when the entry has left the list.
class RemoveModalV2 : public ModalShell {
    Q_OBJECT
public:
    RemoveModalV2(QueueV2Bloc* bloc, QueueEntry entry, bool dark, std::function<void()> onClose,
                  QWidget* parent = nullptr);
    ModalActions* actions() const { return actions_; }
    ModalInlineError* inlineError() const { return inlineError_; }

private:
    void follow();
    void cancel();

    QPointer<QueueV2Bloc> bloc_;
    QueueEntry entry_;
    bool dark_;
    std::function<void()> onClose_;
    ModalActions* actions_ = nullptr;
    ModalInlineError* inlineError_ = nullptr;
    QWidget* errorSlot_ = nullptr;
    bool busy_ = false;
    bool lastLoadedBusy_ = false;
    bool done_ = false;
};

} // namespace orv
