#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

class AnimatedValue;
class Qv2Hover;
class Qv2Spinner;

struct EndVisitButtonColors {
    QColor background, foreground, hover;
};
EndVisitButtonColors endVisitButtonColors(bool isDark);

// The one confirmation of every "End visit" action, a card of the kit's
// modal over the window. It runs the action itself and stays open, busy,
// while it runs; a failure is shown inside with a retry; only a success
// closes it (with true).
class EndVisitDialog : public QWidget {
    Q_OBJECT
public:
    using ConfirmAction = std::function<QCoro::Task<Result<void>>()>;

    EndVisitDialog(QString fullName, ConfirmAction onConfirm, std::optional<QString> unsavedWork,
                   std::optional<QString> notice, QWidget* parent);
    ~EndVisitDialog() override;

    // True when confirmed and the action succeeded; false when cancelled or
    // closed without a result.
    static QCoro::Task<bool> show(QWidget* context, QString fullName, ConfirmAction onConfirm,
                                  std::optional<QString> unsavedWork = {}, std::optional<QString> notice = {});

    bool isBusy() const { return busy_; }
    std::optional<QString> errorMessage() const { return error_; }
    double entrance() const;

    // Parts, for tests and callers that look inside.
    Qv2Hover* cancelButton() const { return cancel_; }
    Qv2Hover* confirmButton() const { return confirm_; }
    QString confirmLabel() const;
    QWidget* noticeBox() const { return noticeBox_; }
    QWidget* unsavedBox() const { return unsavedBox_; }
    QWidget* errorBox() const { return errorBox_; }
    QLabel* errorLabel() const { return errorLabel_; }

    // Cancel, Escape: closes with false, not while the action runs.
    void reject();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void confirm();
    QCoro::Task<> runConfirm();
    void refresh();
    void setBusy(bool busy, std::optional<QString> error);
    void answer(bool ended);

    QString fullName_;
    ConfirmAction onConfirm_;
    std::optional<QString> unsavedWork_;
    std::optional<QString> notice_;
    bool busy_ = false;
    std::optional<QString> error_;

    AnimatedValue* enter_;
    QLabel* title_;
    QLabel* question_;
    QLabel* explanation_;
    QWidget* badge_ = nullptr;
    QWidget* noticeBox_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QWidget* unsavedBox_ = nullptr;
    QLabel* unsavedLabel_ = nullptr;
    QWidget* errorBox_;
    QLabel* errorLabel_;
    Qv2Hover* cancel_;
    Qv2Hover* confirm_;
    Qv2Spinner* spinner_;
};

} // namespace orv
