#pragma once
#include "features/referrals/presentation/widgets/referral_dialog_parts.h"

#include "features/referral_kit/presentation/entry/referral_kit_phone.h"
#include "features/referral_kit/presentation/entry/referral_kit_state.h"

#include <QCoroTask>
#include <QPointer>

class QLabel;

namespace orv {

class CountryDialChip;
class Qv2RowButton;
class ReferralBloc;

// "Add doctor": name, phone with its country and an optional specialty,
// checked from the first Add on, then sent to the tab's state holder as a
// new contact. Closes on that creation's success, is idle again on its
// failure, and cannot be dismissed while it runs. Add sends nothing while
// the state holder runs any action, so the dialog never waits for an
// outcome that cannot come.
class AddContactDialog final : public ReferralDialogCard {
    Q_OBJECT
public:
    explicit AddContactDialog(ReferralBloc& bloc, QWidget* parent = nullptr);

    ReferralDialogField* nameField() const { return name_; }
    ReferralDialogField* phoneField() const { return phone_; }
    ReferralDialogField* specialtyField() const { return specialty_; }
    CountryDialChip* dialChip() const { return phoneEntry_->chip(); }
    Qv2RowButton* cancelButton() const { return cancel_; }
    Qv2RowButton* addButton() const { return add_; }
    const PhoneCountry& country() const { return phoneEntry_->country(); }
    bool submitting() const { return submitting_; }

    void setCountry(PhoneCountry country);
    void submit();
    void cancel();

protected:
    void refresh() override;

private:
    void onState();
    void computeErrors();
    bool blocBusy() const;

    QPointer<ReferralBloc> bloc_;
    bool showErrors_ = false;
    // The number passed the entry's checks but could not be read as one.
    bool phoneUnreadable_ = false;
    bool submitting_ = false;
    ReferralOutcomeWatch shownStatus_;
    QLabel* title_;
    ReferralPhoneEntry* phoneEntry_;
    ReferralDialogField* name_;
    ReferralDialogField* phone_;
    ReferralDialogField* specialty_;
    Qv2RowButton* cancel_;
    Qv2RowButton* add_;
};

// Opens the dialog over the window of context; completes when it closes.
QCoro::Task<> showAddContactDialog(QWidget* context, ReferralBloc& bloc);

} // namespace orv
