/*
 * Collects a new doctor's name, phone and optional specialty, and hands them to the bloc as one
 * event. submit() checks the fields, sets submitting_ and adds the event; onState() then watches
 * the bloc's status and either closes the dialog with true or unlocks it for another try.
 * submitting_ is the shared lock: while it is set the fields are read-only, both buttons are
 * disabled and cancel() does nothing. refresh() redraws the texts, errors and enabled states from
 * these flags, so it follows each change of them.
 */
#include "features/referrals/presentation/widgets/add_contact_dialog.h"

#include "features/referrals/presentation/state/referral_bloc.h"

#include "core/phone/country_dial_chip.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QSizePolicy>
#include <QLineEdit>

namespace orv {

namespace {
const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
} // namespace

// shownStatus_ starts from the status at opening, so an outcome still standing from an earlier
// action does not count as a change.
AddContactDialog::AddContactDialog(ReferralBloc& bloc, QWidget* parent)
    : ReferralDialogCard(420, parent), bloc_(&bloc), shownStatus_(bloc.state().actionStatus)
{
    setObjectName(QStringLiteral("AddContactDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new ReferralIconTile(QStringLiteral("user-plus"), 38, 19, 11, this));
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    head->addWidget(title_, 1);
    column->addLayout(head);
    column->addSpacing(18);

    name_ = new ReferralDialogField(nullptr, this);
    column->addWidget(name_);
    column->addSpacing(14);
    // The second callback clears phoneUnreadable_ before refresh(), because refresh() may
    // recompute the errors and would otherwise show the old verdict again. The order below matters
    // too: the entry supplies the chip for the phone field, and attach() needs that field's input.
    phoneEntry_ = new ReferralPhoneEntry([this] { return submitting_; }, [this] {
        phoneUnreadable_ = false;
        refresh();
    }, this);
    phone_ = new ReferralDialogField(phoneEntry_->chip(), this);
    phoneEntry_->attach(phone_->input());
    column->addWidget(phone_);
    column->addSpacing(14);
    specialty_ = new ReferralDialogField(nullptr, this);
    column->addWidget(specialty_);
    LeaveGuard::forTextFields(this, {name_->input(), phone_->input(), specialty_->input()},
                              [this] { return submitting_; });
    column->addSpacing(22);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    cancel_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { cancel(); }, this);
    add_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] { submit(); }, this);
    for (Qv2RowButton* b : {cancel_, add_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);

    // Only an edit of the phone clears the unreadable mark. Errors follow the typing once a first
    // submit() has set showErrors_.
    for (ReferralDialogField* field : {name_, phone_, specialty_})
        connect(field, &ReferralDialogField::changed, this, [this, field] {
            if (field == phone_)
                phoneUnreadable_ = false;
            if (showErrors_)
                computeErrors();
        });
    connect(&bloc, &StateHolderBase::stateChanged, this, &AddContactDialog::onState);
    name_->input()->setFocus();
    // Comes last because refresh() touches all three fields and both buttons; it also gives the
    // buttons, created with empty labels, their words.
    refresh();
}

// False also when the bloc is gone, so submit() tests bloc_ separately.
bool AddContactDialog::blocBusy() const
{
    return bloc_ && bloc_->state().actionStatus == ReferralActionStatus::inProgress;
}

// The unreadable mark goes before check(): such a number passes check(), which would wipe the
// error. The specialty is optional and gets no error.
void AddContactDialog::computeErrors()
{
    const AppLocalizations& l10n = texts(this);
    name_->setError(name_->text().trimmed().isEmpty() ? std::optional(l10n.referralAddDoctorNameMissing())
                                                      : std::nullopt);
    phone_->setError(phoneUnreadable_ ? phoneEntry_->invalidMessage(l10n)
                                      : phoneEntry_->check(phone_->text(), l10n.referralAddDoctorPhoneMissing(), l10n));
}

void AddContactDialog::setCountry(PhoneCountry country) { phoneEntry_->setCountry(std::move(country)); }

void AddContactDialog::submit()
{
    if (submitting_ || !bloc_ || blocBusy())
        return;
    phoneUnreadable_ = false;
    computeErrors();
    showErrors_ = true;
    if (name_->error() || phone_->error())
        return;
    // Can still give none after check() found no error; the mark then makes computeErrors() show
    // the entry's own message, and nothing is sent.
    const std::optional<QString> number = phoneEntry_->international(phone_->text());
    if (!number) {
        phoneUnreadable_ = true;
        computeErrors();
        return;
    }
    // Set before add(), since the bloc may emit during that call and onState() ignores outcomes
    // while submitting_ is false.
    submitting_ = true;
    refresh();
    bloc_->add(ReferralContactCreated{name_->text().trimmed(), *number, specialty_->text().trimmed()});
    // The holder starts an action at once; one it refused leaves nothing to wait for.
    if (bloc_ && !(bloc_->state().lastOp == ReferralOp::createContact && blocBusy())) {
        // Waiting goes on only for createContact with inProgress; any other pair, such as
        // createContact with error, unlocks the dialog here.
        submitting_ = false;
        refresh();
    }
}

void AddContactDialog::cancel()
{
    if (!submitting_)
        closeWith({});
}

void AddContactDialog::onState()
{
    if (!bloc_)
        return;
    const ReferralTabState& s = bloc_->state();
    // changed() stands first in the condition so that it sees each status, also while nothing is
    // being submitted.
    if (shownStatus_.changed(s.actionStatus) && submitting_ && s.lastOp == ReferralOp::createContact) {
        if (s.actionStatus == ReferralActionStatus::success) {
            submitting_ = false;
            closeWith(true);
            // Returns early so that a dialog already closing is not refreshed.
            return;
        }
        if (s.actionStatus == ReferralActionStatus::error)
            submitting_ = false;
    }
    refresh();
}

void AddContactDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    if (showErrors_)
        computeErrors();
    title_->setText(l10n.referralAddDoctorTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 16, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    name_->setLabel(l10n.referralAddDoctorName());
    name_->setHint(l10n.referralAddDoctorNameHint());
    phone_->setLabel(l10n.referralAddDoctorPhone());
    phone_->setHint(phoneEntry_->hint(StringLocalization::toLocalized(l10n.referralAddDoctorPhoneHintIraq(), locale())));
    specialty_->setLabel(l10n.referralAddDoctorSpecialty() + QStringLiteral(" · ") + l10n.referralAddDoctorOptional());
    specialty_->setHint(l10n.referralAddDoctorSpecialtyHint());
    for (ReferralDialogField* field : {name_, phone_, specialty_})
        field->input()->setReadOnly(submitting_);
    cancel_->setLabel(l10n.referralAddDoctorCancel());
    add_->setLabel(l10n.referralAddDoctorAdd());
    add_->setBusy(submitting_);
    cancel_->setEnabled(!submitting_);
    // Another action of the bloc blocks Add but not Cancel; onState() refreshes on each state, so
    // Add comes back when that action ends.
    add_->setEnabled(!submitting_ && !blocBusy());
    update();
}

// The closing value is not passed on: a caller finds the new contact in the bloc's state.
QCoro::Task<> showAddContactDialog(QWidget* context, ReferralBloc& bloc)
{
    QPointer<ReferralBloc> guard(&bloc);
    if (!context)
        co_return;
    ResponsiveModal::Builder builder = [guard](QWidget* host) -> QWidget* {
        if (!guard)
            return nullptr;
        auto* dialog = new AddContactDialog(*guard, host);
        // 420 wide, or the window less 48 when that is smaller: a 400 wide window gives 352.
        dialog->setMinimumWidth(qMin(420, host->window()->width() - 48));
        return dialog;
    };
    ResponsiveModal* modal = ResponsiveModal::open(context, builder);
    if (!modal)
        co_return;
    // While the creation runs neither Escape nor the barrier closes it.
    QPointer<AddContactDialog> dialog = qobject_cast<AddContactDialog*>(modal->content());
    // The dialog is checked again inside the inner callback, as it may be destroyed before the
    // guard lets the user leave. cancel() itself refuses while a submission runs.
    modal->setDismissRequest([dialog] {
        leaveThroughGuard(dialog, [dialog] {
            if (dialog)
                dialog->cancel();
        });
    });
    QFuture<std::any> future = modal->result();
    co_await future;
}

} // namespace orv
