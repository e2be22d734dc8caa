/*
 * Runs three modal dialogs of the lab referral feature: adding a lab, adding a test and removing a
 * test from a lab's menu. Each entry point opens its dialog in a modal and waits for an answer,
 * which is true on success and nothing on cancel. The dialogs share one path: a submit step checks
 * the input and adds an event to the bloc, the bloc's state changes come back through onState(),
 * and refresh() redraws from them. A success of the dialog's own operation closes it, while a
 * failure is kept and shown inline so the user can try again. While the bloc runs an action,
 * fields and buttons are locked.
 */
#include "features/lab_referrals/presentation/widgets/lab_dialogs.h"

#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"

#include "core/phone/country_dial_chip.h"
#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

namespace {

// The alpha stays in the string, so half-transparent red becomes "#80ff0000". Plain name() would
// drop it and make a tinted background opaque in the style sheet.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }
const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

void styleTitle(QLabel* title, const QString& text)
{
    title->setText(text);
    applyTextStyle(title, qv2Text(title, {.size = 17, .weight = weight::extraBold, .color = Qv2Palette::of(title).heading()}));
}

// Builds a Dialog inside a modal and suspends until the modal ends. The arguments are taken and
// captured by value, so a caller passes a bloc through std::ref; the wrapper turns back into a
// reference at the Dialog constructor.
template <typename Dialog, typename... Args>
QCoro::Task<std::optional<bool>> openDialog(QWidget* context, int width, Args... args)
{
    ResponsiveModal::Builder builder = [width, args...](QWidget* host) -> QWidget* {
        auto* dialog = new Dialog(args..., host);
        dialog->setMaximumWidth(width);
        // The minimum yields to a narrow window, leaving 48 px in total at the sides: with width
        // 380, a 400 px window gives 352 and a 1000 px window gives 380.
        dialog->setMinimumWidth(qMin(width, host->window()->width() - 48));
        return dialog;
    };
    ResponsiveModal* modal = ResponsiveModal::open(context, builder);
    // With no modal there is nothing to wait for, and the caller gets the same answer as for a
    // cancel.
    if (!modal)
        co_return std::nullopt;
    // Typed text would be lost to a stray tap outside, so the dialog's own buttons have to end it.
    modal->setBarrierDismisses(false);
    QFuture<std::any> future = modal->result();
    const std::any value = co_await future;
    // The pointer form of any_cast gives null instead of throwing when the value holds no bool, so
    // an ending without an answer falls through to nullopt.
    if (const bool* done = std::any_cast<bool>(&value))
        co_return *done;
    co_return std::nullopt;
}

} // namespace

// ---- LabDialogField

LabDialogField::LabDialogField(QString label, QString hint, QWidget* prefix, QWidget* parent)
    : ReferralFormField(prefix, parent,
                        {.labelGap = 6,
                         .labelSize = 11,
                         .labelLetterSpacing = 0.6,
                         .inputSize = 14,
                         .errorSize = 12,
                         .padding = QStringLiteral("7px 10px"),
                         .dangerRed = false,
                         .tintSelection = false,
                         .plainDisabledBorder = true})
{
    setLabel(std::move(label));
    setHint(hint);
}

void LabDialogField::setFieldEnabled(bool enabled) { input()->setEnabled(enabled); }

// ---- LabDialogInlineError

LabDialogInlineError::LabDialogInlineError(bool centred, QWidget* parent) : QLabel(parent)
{
    // Messages can come from a failure, so markup characters in them are shown as they are and not
    // rendered.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // AlignLeading follows the layout direction: left in left-to-right languages, right in
    // right-to-left ones.
    setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeading | Qt::AlignVCenter));
    setContentsMargins(12, 10, 12, 10);
    hide();
    restyle();
}

// Whether a message is present decides the visibility, not its text: nullopt hides the box, while
// an empty string would still show an empty one.
void LabDialogInlineError::setMessage(const std::optional<QString>& message)
{
    setText(message.value_or(QString()));
    setVisible(message.has_value());
}

void LabDialogInlineError::restyle()
{
    // Setting its own style sheet changes its palette again.
    if (restyling_)
        return;
    restyling_ = true;
    const Qv2Pill red = Qv2Palette::of(this).pillRed();
    setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:10px;}").arg(css(red.bg), css(red.fg)));
    applyTextStyle(this, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = red.fg}));
    restyling_ = false;
}

void LabDialogInlineError::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        restyle();
}

// ---- LabDialogActions

LabDialogActions::LabDialogActions(std::function<void()> onCancel, std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    cancel_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, std::move(onCancel), this);
    confirm_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, std::move(onConfirm), this);
    row->addWidget(cancel_);
    row->addWidget(confirm_);
}

// Both buttons are disabled while busy, so a running request can be neither repeated nor cancelled
// from here.
void LabDialogActions::set(bool busy, const QString& confirmLabel, const QString& cancelLabel)
{
    cancel_->setLabel(cancelLabel);
    confirm_->setLabel(confirmLabel);
    confirm_->setBusy(busy);
    cancel_->setEnabled(!busy);
    confirm_->setEnabled(!busy);
}

// ---- LabActionDialog

LabActionDialog::LabActionDialog(LabReferralBloc& bloc, LabReferralOp op, int maxWidth, QWidget* parent)
    : ReferralDialogSurface(maxWidth, parent), bloc_(&bloc), op_(op), shown_(bloc.state().actionStatus)
{
    // shown_ starts from the status the bloc has at opening, so a success left over from an
    // earlier action does not count as a change and close the new dialog at once.
    connect(&bloc, &StateHolderBase::stateChanged, this, &LabActionDialog::onState);
}

bool LabActionDialog::busy() const
{
    // Without a bloc no action can be running, so the dialog counts as idle and its Cancel stays
    // usable.
    if (!bloc_)
        return false;
    // Any action: the holder runs one at a time and drops what is asked
    // meanwhile, so a card's cancel keeps the dialog busy too.
    return bloc_->state().actionStatus == LabReferralActionStatus::inProgress;
}

// A value finishes the modal with that answer; nullopt dismisses it, which openDialog() reports as
// nullopt. Outside a modal the call does nothing.
void LabActionDialog::close(std::optional<bool> result)
{
    ResponsiveModal* modal = ResponsiveModal::of(this);
    if (!modal)
        return;
    if (result)
        modal->finish(*result);
    else
        modal->dismiss();
}

void LabActionDialog::onState()
{
    if (!bloc_)
        return;
    const LabReferralState s = bloc_->state();
    // changed() stands first so that it sees the status of every operation. With the order
    // swapped, && would skip it for another operation's states and shown_ would fall behind.
    if (shown_.changed(s.actionStatus) && s.lastOp == op_) {
        if (s.actionStatus == LabReferralActionStatus::success) {
            close(true);
            // The dialog is on its way out, so it is not refreshed again.
            return;
        }
        if (s.actionStatus == LabReferralActionStatus::error)
            serverFailure_ = s.actionError;
    }
    // Also reached for states of other operations, because busy() covers those too and the
    // controls must lock and unlock with them.
    refresh();
}

// The failure is stored and turned into text on each call, so the message follows the widget's
// current locale.
std::optional<QString> LabActionDialog::serverError() const
{
    if (!serverFailure_)
        return std::nullopt;
    return FailureResolver::toMessage(*serverFailure_, texts(this));
}

// ---- CreateLabDialog

CreateLabDialog::CreateLabDialog(LabReferralBloc& bloc, QWidget* parent)
    : LabActionDialog(bloc, LabReferralOp::createLab, 380, parent)
{
    setObjectName(QStringLiteral("CreateLabDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(12);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    column->addWidget(title_);
    name_ = new LabDialogField(QString(), QString(), nullptr, this);
    column->addWidget(name_);
    // The entry has to exist before the phone field, which takes its country chip as prefix; the
    // field's input is attached to it afterwards. A change reported by the entry clears the
    // unreadable mark, since that verdict belonged to the earlier input.
    phoneEntry_ = new ReferralPhoneEntry([this] { return busy(); }, [this] {
        phoneUnreadable_ = false;
        refresh();
    }, this);
    phone_ = new LabDialogField(QString(), QString(), phoneEntry_->chip(), this);
    phoneEntry_->attach(phone_->input());
    column->addWidget(phone_);
    LeaveGuard::forTextFields(this, {name_->input(), phone_->input()}, [this] { return busy(); });
    errorBox_ = new LabDialogInlineError(false, this);
    column->addWidget(errorBox_);
    actions_ = new LabDialogActions([this] { close(std::nullopt); }, [this] { submit(); }, this);
    column->addWidget(actions_);
    // Errors follow the typing only after the first submit, so an untouched form does not open
    // full of complaints.
    connect(name_, &LabDialogField::changed, this, [this] {
        if (submitted_)
            compute();
    });
    connect(phone_, &LabDialogField::changed, this, [this] {
        phoneUnreadable_ = false;
        if (submitted_)
            compute();
    });
    name_->input()->setFocus();
    // The widgets above were made with empty texts; this fills them, so it must come after all of
    // them exist.
    refresh();
}

void CreateLabDialog::compute()
{
    const AppLocalizations& l10n = texts(this);
    name_->setError(name_->text().trimmed().isEmpty() ? std::optional(l10n.labNameMissing()) : std::nullopt);
    // The unreadable mark wins over the ordinary check. That check had already passed when the
    // mark was set, so asking it again would wipe the message on the next refresh.
    phone_->setError(phoneUnreadable_ ? phoneEntry_->invalidMessage(l10n)
                                      : phoneEntry_->check(phone_->text(), l10n.labPhoneMissing(), l10n));
}

void CreateLabDialog::setCountry(PhoneCountry country) { phoneEntry_->setCountry(std::move(country)); }

// Validates, converts the phone number and hands the request to the bloc. The dialog stays open;
// onState() closes it once the creation succeeds.
void CreateLabDialog::submit()
{
    if (busy())
        return;
    submitted_ = true;
    serverFailure_.reset();
    phoneUnreadable_ = false;
    // With submitted_ set, refresh() runs compute(), so the field errors read just below are up to
    // date. It also hides the previous server error.
    refresh();
    if (name_->error() || phone_->error())
        return;
    const auto e164 = phoneEntry_->international(phone_->text());
    if (!e164) {
        // The number passed the field check but has no international form. The mark makes
        // compute() show the invalid-number message until the input changes or submit() runs
        // again.
        phoneUnreadable_ = true;
        compute();
        return;
    }
    if (LabReferralBloc* b = bloc())
        b->add(LabCreateRequested{name_->text().trimmed(), *e164});
}

void CreateLabDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    // Recomputing here also renews the error texts in the current language.
    if (submitted_)
        compute();
    styleTitle(title_, l10n.labAddLabTitle());
    name_->setLabel(l10n.labNameLabel());
    name_->setHint(l10n.labNameHint());
    phone_->setLabel(l10n.labPhoneLabel());
    phone_->setHint(phoneEntry_->hint(l10n.labPhoneHintIraq()));
    // Read once, so the fields and the buttons agree within one refresh.
    const bool running = busy();
    name_->setFieldEnabled(!running);
    phone_->setFieldEnabled(!running);
    errorBox_->setMessage(serverError());
    actions_->set(running, l10n.labAddLabConfirm(), l10n.labDialogCancel());
    update();
}

// ---- CreateTestDialog

CreateTestDialog::CreateTestDialog(LabReferralBloc& bloc, QWidget* parent)
    : LabActionDialog(bloc, LabReferralOp::addTest, 380, parent)
{
    setObjectName(QStringLiteral("CreateTestDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(12);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    column->addWidget(title_);
    name_ = new LabDialogField(QString(), QString(), nullptr, this);
    column->addWidget(name_);
    code_ = new LabDialogField(QString(), QString(), nullptr, this);
    column->addWidget(code_);
    LeaveGuard::forTextFields(this, {name_->input(), code_->input()}, [this] { return busy(); });
    errorBox_ = new LabDialogInlineError(false, this);
    column->addWidget(errorBox_);
    actions_ = new LabDialogActions([this] { close(std::nullopt); }, [this] { submit(); }, this);
    column->addWidget(actions_);
    // Only the name is watched, because the code is optional and has no check of its own.
    connect(name_, &LabDialogField::changed, this, [this] {
        if (submitted_)
            checkName();
    });
    name_->input()->setFocus();
    refresh();
}

// A name made only of blanks counts as missing.
void CreateTestDialog::checkName()
{
    name_->setError(name_->text().trimmed().isEmpty() ? std::optional(texts(this).labTestNameMissing())
                                                       : std::nullopt);
}

// Same course as in the lab dialog: drop the old server error, let refresh() run the name check,
// then stop on an error or add the event.
void CreateTestDialog::submit()
{
    if (busy())
        return;
    submitted_ = true;
    serverFailure_.reset();
    refresh();
    if (name_->error())
        return;
    if (LabReferralBloc* b = bloc())
        b->add(LabNewTestCreated{name_->text().trimmed(), code_->text().trimmed()});
}

void CreateTestDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    if (submitted_)
        checkName();
    styleTitle(title_, l10n.labAddTestTitle());
    name_->setLabel(l10n.labTestNameLabel());
    name_->setHint(l10n.labTestNameHint());
    code_->setLabel(l10n.labTestCodeLabel() + u' ' + l10n.labTestCodeOptional());
    code_->setHint(l10n.labTestCodeHint());
    const bool running = busy();
    name_->setFieldEnabled(!running);
    code_->setFieldEnabled(!running);
    errorBox_->setMessage(serverError());
    actions_->set(running, l10n.labAddTestConfirm(), l10n.labDialogCancel());
    update();
}

// ---- LabDangerButton

LabDangerButton::LabDangerButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    auto* spinner = new Qv2Spinner(16, 2, this);
    spinner->setColor(Qt::white);
    spinner->hide();
    spinner_ = spinner;
}

// Swaps the label for the spinner and disables the button in one step, so a second tap cannot
// start the action twice.
void LabDangerButton::set(const QString& label, bool busy)
{
    label_ = label;
    busy_ = busy;
    spinner_->setVisible(busy);
    setEnabled(!busy);
    update();
}

void LabDangerButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBox(p, QRectF(rect()), 10, Qv2Palette::of(this).pillRed().fg);
    // The spinner sits in the centre while busy, so the label is left out to keep the two from
    // overlapping.
    if (!busy_)
        paintRow(p, this, QRectF(rect()),
                 {RowPiece::text(label_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = QColor(Qt::white)}))});
}

void LabDangerButton::mouseReleaseEvent(QMouseEvent* e)
{
    // The tap counts on release and only inside the button, so the user can back out by dragging
    // the pointer away before letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !busy_ && onTap_)
        onTap_();
}

void LabDangerButton::resizeEvent(QResizeEvent*)
{
    // Keeps the spinner centred at each new size: in a button 150 wide, a 16 px spinner starts at
    // x = (150 - 16) / 2 = 67.
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

// ---- RemoveTestDialog

RemoveTestDialog::RemoveTestDialog(LabReferralBloc& bloc, LabTest test, QWidget* parent)
    : LabActionDialog(bloc, LabReferralOp::deleteTest, 360, parent), test_(std::move(test))
{
    setObjectName(QStringLiteral("RemoveTestDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 20);
    column->setSpacing(10);
    // The colours are looked up at each paint, so the update() in refresh() is enough to bring the
    // icon in line with a changed palette.
    icon_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(red.bg);
        p.drawEllipse(QRectF(r));
        // Insetting the 48 px box by 13 on each side leaves a 22 px icon in the middle of the
        // disc.
        paintIcon(p, QStringLiteral("trash-2"), QRectF(r).adjusted(13, 13, -13, -13), red.fg);
    }, this);
    icon_->setFixedSize(48, 48);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    question_ = styledLabel(QString(), {}, this, {.wrap = true});
    question_->setAlignment(Qt::AlignCenter);
    column->addWidget(question_);
    errorBox_ = new LabDialogInlineError(true, this);
    column->addWidget(errorBox_);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    cancel_ = new Qv2RowButton(QString(), Qv2PrimaryKind::outline, std::nullopt, [this] { close(std::nullopt); }, this);
    remove_ = new LabDangerButton([this] { confirm(); }, this);
    // Equal stretch and an expanding policy give both buttons the same width whatever their
    // labels. The casts give the list one element type, which the loop needs.
    for (QWidget* b : {static_cast<QWidget*>(cancel_), static_cast<QWidget*>(remove_)}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    column->addLayout(row);
    refresh();
}

// There is no input to check, so only a running action stops it. The old error is cleared before
// the retry; if that fails as well, onState() stores the new one.
void RemoveTestDialog::confirm()
{
    if (busy())
        return;
    serverFailure_.reset();
    refresh();
    if (LabReferralBloc* b = bloc())
        b->add(LabMenuTestDeleted{test_});
}

void RemoveTestDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    title_->setText(l10n.labRemoveTestTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    question_->setText(l10n.labRemoveTestQuestion(test_.name));
    applyTextStyle(question_, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}));
    errorBox_->setMessage(serverError());
    const bool running = busy();
    cancel_->setLabel(l10n.labDialogCancel());
    cancel_->setEnabled(!running);
    remove_->set(l10n.labRemoveTestConfirm(), running);
    icon_->update();
}

// ---- entry points

QCoro::Task<std::optional<bool>> showCreateLabDialog(QWidget* context, LabReferralBloc& bloc)
{
    // The bloc travels as a reference wrapper because openDialog() takes its arguments by value
    // and a QObject cannot be copied.
    QPointer<LabReferralBloc> held(&bloc);
    co_return co_await openDialog<CreateLabDialog>(context, 380, std::ref(*held));
}

QCoro::Task<std::optional<bool>> showCreateTestDialog(QWidget* context, LabReferralBloc& bloc)
{
    QPointer<LabReferralBloc> held(&bloc);
    co_return co_await openDialog<CreateTestDialog>(context, 380, std::ref(*held));
}

QCoro::Task<std::optional<bool>> showRemoveTestDialog(QWidget* context, LabReferralBloc& bloc, LabTest test)
{
    // The test, unlike the bloc, is copied along the way, so the dialog keeps its own and does not
    // depend on the menu entry it came from.
    QPointer<LabReferralBloc> held(&bloc);
    co_return co_await openDialog<RemoveTestDialog>(context, 360, std::ref(*held), test);
}

} // namespace orv
