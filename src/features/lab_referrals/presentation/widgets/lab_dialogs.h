#pragma once
#include "features/lab_referrals/domain/entities/lab_test.h"
#include "features/lab_referrals/presentation/state/lab_referral_state.h"
#include "features/referral_kit/presentation/entry/referral_kit_dialog_parts.h"
#include "features/referral_kit/presentation/entry/referral_kit_phone.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace orv {

class CountryDialChip;
class LabReferralBloc;
class Qv2RowButton;

// Modal over the tinted barrier, which never closes them. Each sends its
// event to the composer's bloc, follows only its own operation and answers
// true on that operation's success, none when cancelled.
QCoro::Task<std::optional<bool>> showCreateLabDialog(QWidget* context, LabReferralBloc& bloc);
QCoro::Task<std::optional<bool>> showCreateTestDialog(QWidget* context, LabReferralBloc& bloc);
QCoro::Task<std::optional<bool>> showRemoveTestDialog(QWidget* context, LabReferralBloc& bloc, LabTest test);

// A label in small bold capitals over a filled input with its error under
// it; red border while the error is set. With a prefix the row is laid out
// left to right in both languages. Enter submits nothing.
class LabDialogField : public ReferralFormField {
    Q_OBJECT
public:
    LabDialogField(QString label, QString hint, QWidget* prefix = nullptr, QWidget* parent = nullptr);
    void setFieldEnabled(bool enabled);
};

// A red-tinted box with the message, at the start or centred.
class LabDialogInlineError : public QLabel {
    Q_OBJECT
public:
    explicit LabDialogInlineError(bool centred = false, QWidget* parent = nullptr);
    void setMessage(const std::optional<QString>& message);

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    bool restyling_ = false;
};

// Cancel, then the green confirm button (a spinner while busy); both
// disabled while busy.
class LabDialogActions : public QWidget {
    Q_OBJECT
public:
    LabDialogActions(std::function<void()> onCancel, std::function<void()> onConfirm, QWidget* parent = nullptr);
    void set(bool busy, const QString& confirmLabel, const QString& cancelLabel);
    Qv2RowButton* cancelButton() const { return cancel_; }
    Qv2RowButton* confirmButton() const { return confirm_; }

private:
    Qv2RowButton* cancel_;
    Qv2RowButton* confirm_;
};

// What the three dialogs share: the bloc, their op, the server error.
class LabActionDialog : public ReferralDialogSurface {
    Q_OBJECT
public:
    bool busy() const;
    // The service's refusal of the last action, in the dialog's language.
    std::optional<QString> serverError() const;

protected:
    LabActionDialog(LabReferralBloc& bloc, LabReferralOp op, int maxWidth, QWidget* parent);
    LabReferralBloc* bloc() const { return bloc_; }
    void close(std::optional<bool> result);

    std::optional<Failure> serverFailure_;

private:
    void onState();
    QPointer<LabReferralBloc> bloc_;
    LabReferralOp op_;
    ReferralOutcomeWatch shown_;
};

class CreateLabDialog final : public LabActionDialog {
    Q_OBJECT
public:
    explicit CreateLabDialog(LabReferralBloc& bloc, QWidget* parent = nullptr);
    LabDialogField* nameField() const { return name_; }
    LabDialogField* phoneField() const { return phone_; }
    CountryDialChip* dialChip() const { return phoneEntry_->chip(); }
    LabDialogActions* actions() const { return actions_; }
    LabDialogInlineError* errorBox() const { return errorBox_; }
    const PhoneCountry& country() const { return phoneEntry_->country(); }
    void setCountry(PhoneCountry country);
    void submit();

private:
    void refresh() override;
    void compute();

    bool submitted_ = false;
    // The number passed the entry's checks but could not be read as one.
    bool phoneUnreadable_ = false;
    QLabel* title_;
    ReferralPhoneEntry* phoneEntry_;
    LabDialogField* name_;
    LabDialogField* phone_;
    LabDialogInlineError* errorBox_;
    LabDialogActions* actions_;
};

class CreateTestDialog final : public LabActionDialog {
    Q_OBJECT
public:
    explicit CreateTestDialog(LabReferralBloc& bloc, QWidget* parent = nullptr);
    LabDialogField* nameField() const { return name_; }
    LabDialogField* codeField() const { return code_; }
    LabDialogActions* actions() const { return actions_; }
    LabDialogInlineError* errorBox() const { return errorBox_; }
    void submit();

private:
    void refresh() override;
    void checkName();

    bool submitted_ = false;
    QLabel* title_;
    LabDialogField* name_;
    LabDialogField* code_;
    LabDialogInlineError* errorBox_;
    LabDialogActions* actions_;
};

// Filled red with a white label, a white spinner in its place while busy.
class LabDangerButton final : public QWidget {
    Q_OBJECT
public:
    LabDangerButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void set(const QString& label, bool busy);
    QString label() const { return label_; }
    bool isBusy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::function<void()> onTap_;
    QString label_;
    bool busy_ = false;
    QWidget* spinner_;
};

class RemoveTestDialog final : public LabActionDialog {
    Q_OBJECT
public:
    RemoveTestDialog(LabReferralBloc& bloc, LabTest test, QWidget* parent = nullptr);
    QLabel* question() const { return question_; }
    LabDialogInlineError* errorBox() const { return errorBox_; }
    Qv2RowButton* cancelButton() const { return cancel_; }
    LabDangerButton* removeButton() const { return remove_; }
    void confirm();

private:
    void refresh() override;

    LabTest test_;
    QWidget* icon_;
    QLabel* title_;
    QLabel* question_;
    LabDialogInlineError* errorBox_;
    Qv2RowButton* cancel_;
    LabDangerButton* remove_;
};

} // namespace orv
