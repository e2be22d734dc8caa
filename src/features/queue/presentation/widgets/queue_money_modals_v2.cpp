/*
 * Builds the payment, refund and removal dialogs of the queue and ties them to QueueV2Bloc. The
 * form checks the amount and hands it, with note and method, to its modal's callback, which adds a
 * request event to the bloc. No result comes back directly: a state change runs follow(), which
 * reads the loaded state, passes busy and failure to the controls, and takes a change from busy to
 * idle as the end of the request. The done_ flag lets that end count once. Amounts stay whole
 * qint64 numbers and become the language's digits just for display.
 */
#include "features/queue/presentation/widgets/queue_money_modals_v2.h"

#include "features/queue/presentation/state/queue_v2_bloc.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// Serves both as the field's maximum length and as the counter's second number, so the two cannot
// drift apart.
constexpr int kNoteLimit = 200;

const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

bool isArabic(const QWidget* w) { return w->locale().language() == QLocale::Arabic; }

// Only the three digit sets get in; anything else is dropped as typed.
void digitsOnly(QLineEdit* field)
{
    // The star also accepts an empty text, so the field can be cleared; submit() is what turns an
    // empty amount down. No sign or separator matches, so a typed amount has digits alone.
    static const QRegularExpression digits(QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]*"));
    field->setValidator(new QRegularExpressionValidator(digits, field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
}

// Null without a bloc and in any state other than the loaded one, so callers must test it. The
// pointer reaches into the bloc's current state: use it at once and do not keep it across a state
// change.
const QueueV2Loaded* loadedOf(const QueueV2Bloc* bloc)
{
    return bloc ? std::get_if<QueueV2Loaded>(&bloc->state()) : nullptr;
}

} // namespace

// ---- method selector ----------------------------------------------------------

PaymentMethodSelector::PaymentMethodSelector(PaymentMethod method, bool dark,
                                             std::function<void(PaymentMethod)> onChanged, QWidget* parent)
    : QWidget(parent), dark_(dark), method_(method), onChanged_(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto choice = [this](PaymentMethod m) {
        // The painter reads method_, the palette and the texts at each paint, so a new selection
        // needs no rebuilding of the boxes, just an update().
        auto* box = new Qv2HoverBox([this, m](QPainter& painter, const QRect& r, bool, bool) {
            const Qv2Palette p(dark_);
            const bool selected = method_ == m;
            painter.setRenderHint(QPainter::Antialiasing);
            if (selected)
                paintBox(painter, QRectF(r), 10, QColor::fromRgba(brand::primary));
            else
                paintBox(painter, QRectF(r), 10, p.numMuted().bg, p.btnGhostBorder());
            const QColor color = selected ? QColor(Qt::white) : p.muted();
            const QString icon = selected ? icons::check()
                                          : (m == PaymentMethod::cash ? QStringLiteral("banknote")
                                                                      : QStringLiteral("credit-card"));
            const QString label = m == PaymentMethod::cash ? texts(this).queueMethodCash() : texts(this).queueMethodCard();
            paintRow(painter, this, QRectF(r),
                     {RowPiece::icon(icon, 16, color), RowPiece::gap(7),
                      RowPiece::text(label, qv2Text(this, {.size = 13, .weight = selected ? weight::bold : weight::semibold,
                                                           .color = color}))});
        }, this);
        box->setObjectName(m == PaymentMethod::cash ? QStringLiteral("queueMethodCash") : QStringLiteral("queueMethodCard"));
        box->setFixedHeight(44);
        // A tap reports the choice and does not select it. The highlight moves when the owner
        // answers with setMethod(), as the money form does.
        box->setOnTap([this, m] {
            if (onChanged_)
                onChanged_(m);
        });
        return box;
    };
    cash_ = choice(PaymentMethod::cash);
    card_ = choice(PaymentMethod::card);
    row->addWidget(cash_, 1);
    row->addWidget(card_, 1);
}

void PaymentMethodSelector::setMethod(PaymentMethod method)
{
    method_ = method;
    // Both boxes repaint, since one loses the highlight as the other gains it.
    cash_->update();
    card_->update();
}

// ---- the form -----------------------------------------------------------------

QueueMoneyFormV2::QueueMoneyFormV2(Kind kind, QueueEntry entry, qint64 defaultFee, bool dark,
                                   std::function<void()> onCancel, Submit onSubmit, QWidget* parent)
    : QWidget(parent), kind_(kind), entry_(std::move(entry)), defaultFee_(defaultFee), dark_(dark),
      onSubmit_(std::move(onSubmit))
{
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = texts(parent ? parent : this);
    const bool refund = kind == Kind::refund;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ModalPatientLine(dark, entry_.fullName, std::nullopt, this));

    amount_ = new QLineEdit(this);
    amount_->setObjectName(QStringLiteral("queueAmount"));
    digitsOnly(amount_);
    // The currency label is a child of the line edit and in no layout, so placeSuffix() has to
    // position it. Its text waits for the first showing.
    suffix_ = styledLabel(QString(), qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::muted}), amount_);
    modalInputDecoration(amount_, dark);
    auto* amountColumn = new QWidget(this);
    auto* amountLayout = new QVBoxLayout(amountColumn);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(5);
    amountLayout->addWidget(amount_);
    // At most one helper line exists: the refundable maximum for a refund, or the sum already paid
    // for a payment that follows another. A first payment has neither, so later code tests both
    // pointers.
    if (refund) {
        maxLine_ = styledLabel(QString(), qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}),
                               amountColumn);
        maxLine_->setObjectName(QStringLiteral("queueMaxRefundable"));
        amountLayout->addWidget(maxLine_);
    } else if (alreadyPaid() > 0) {
        paidLine_ = styledLabel(QString(), qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}),
                                amountColumn);
        paidLine_->setObjectName(QStringLiteral("queueAlreadyPaid"));
        amountLayout->addWidget(paidLine_);
    }
    amountBox_ = new ModalFormField(refund ? l10n.queueRefundAmount() : l10n.queueVisitFee(), amountColumn, dark,
                                    std::nullopt, this);
    column->addWidget(amountBox_);
    // An edit withdraws the confirmation of an amount above the balance. Typing 4000, changing it
    // to 3500 and going back to 4000 therefore asks again. The error goes too, which brings the
    // helper line back.
    QObject::connect(amount_, &QLineEdit::textChanged, this, [this] {
        overBalanceAsked_.reset();
        if (amountError_)
            setAmountError(std::nullopt);
    });

    // A refund starts with the method the payment was taken by, when that is known; otherwise, and
    // for a payment, cash is selected.
    const PaymentMethod start = refund && entry_.payment && entry_.payment->method ? *entry_.payment->method
                                                                                    : PaymentMethod::cash;
    // The callback reads methods_ when a tap comes, by which time the assignment on this line has
    // been made.
    methods_ = new PaymentMethodSelector(start, dark, [this](PaymentMethod m) { methods_->setMethod(m); }, this);
    column->addWidget(new ModalFormField(refund ? l10n.queueRefundMethod() : l10n.queuePaymentMethod(), methods_,
                                         dark, std::nullopt, this));

    auto* noteColumn = new QWidget(this);
    auto* noteLayout = new QVBoxLayout(noteColumn);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(4);
    note_ = new QLineEdit(noteColumn);
    note_->setObjectName(QStringLiteral("queueNote"));
    // The amount is filled in as the form shows: only the note counts as typed work.
    LeaveGuard::forTextFields(this, {note_}, [this] { return busy_; });
    note_->setMaxLength(kNoteLimit);
    modalInputDecoration(note_, dark, refund ? QString() : l10n.queueNoteHint());
    noteLayout->addWidget(note_);
    counter_ = styledLabel(QString(), qv2Text(this, {.size = 11, .color = &Qv2Palette::muted}), noteColumn);
    counter_->setObjectName(QStringLiteral("queueNoteCounter"));
    noteLayout->addWidget(counter_, 0, Qt::AlignTrailing);
    QObject::connect(note_, &QLineEdit::textChanged, this, [this] { refreshCounter(); });
    column->addWidget(new ModalFormField(refund ? l10n.queueReasonOptional() : l10n.queueNotesOptional(),
                                         noteColumn, dark, std::nullopt, this));

    // Stays hidden while there is no failure, so the column leaves no gap for it. setFailure()
    // fills and shows it.
    errorSlot_ = new QWidget(this);
    auto* errorLayout = new QVBoxLayout(errorSlot_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorSlot_->hide();
    column->addWidget(errorSlot_);

    actions_ = new ModalActions(l10n.queueCancel(), refund ? l10n.queueConfirmRefund() : l10n.queueConfirmPayment(),
                                std::move(onCancel), [this] { submit(); }, false, false, dark, this);
    column->addWidget(actions_);
}

// What was collected less what was already given back: 5000 collected and 2000 refunded leaves
// 3000. Without a payment it is 0, and as submit() wants a refund above 0 and not above this, no
// amount passes then.
qint64 QueueMoneyFormV2::maxRefundable() const
{
    return entry_.payment ? entry_.payment->collected - entry_.payment->refunded : 0;
}

void QueueMoneyFormV2::showEvent(QShowEvent* e)
{
    if (!filled_) {
        // Filled once, in the language's digits; later showings keep what was typed.
        filled_ = true;
        // A payment after one already taken starts at what is left of the fee.
        const qint64 start = kind_ == Kind::refund ? maxRefundable() : balance();
        const QString digits = QString::number(start);
        amount_->setText(isArabic(this) ? arabicizeDigits(digits) : digits);
        suffix_->setText(texts(this).queueCurrency());
        if (maxLine_)
            maxLine_->setText(texts(this).queueMaxRefundable() +
                              NumLocalization::toLocalized(qint64(maxRefundable()), locale()));
        if (paidLine_)
            paidLine_->setText(texts(this).queueAlreadyPaid(NumLocalization::toLocalized(qint64(alreadyPaid()), locale())));
        // The note is still empty and has sent no textChanged, so the counter needs this call to
        // show its first "0/200".
        refreshCounter();
        placeSuffix();
    }
    QWidget::showEvent(e);
}

void QueueMoneyFormV2::resizeEvent(QResizeEvent* e)
{
    // The end edge moves with the width, so the suffix is placed again at each resize.
    placeSuffix();
    QWidget::resizeEvent(e);
}

void QueueMoneyFormV2::placeSuffix()
{
    // The currency sits at the field's end edge.
    suffix_->adjustSize();
    const int w = suffix_->sizeHint().width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With a field 400 wide and a suffix of 30, the suffix starts at 400 - 14 - 30 = 356, or at 14
    // right to left, and is centred in height.
    suffix_->move(rtl ? 14 : amount_->width() - 14 - w, (amount_->height() - suffix_->sizeHint().height()) / 2);
    // Keeps the typed digits from running under the suffix: a suffix of 30 reserves 40 on its
    // side.
    amount_->setTextMargins(rtl ? w + 10 : 0, 0, rtl ? 0 : w + 10, 0);
}

void QueueMoneyFormV2::refreshCounter()
{
    counter_->setText(StringLocalization::toLocalized(QStringLiteral("%1/%2").arg(note_->text().size()).arg(kNoteLimit),
                                                      locale()));
}

// Shows or, with no value, clears the amount's error. The field's message, the decoration's error
// look and the helper line change together, so the helper line is visible exactly while there is
// no error.
void QueueMoneyFormV2::setAmountError(std::optional<QString> error)
{
    amountError_ = error;
    amountBox_->setError(error);
    modalInputDecoration(amount_, dark_, {}, error.has_value());
    if (maxLine_)
        maxLine_->setVisible(!error);
    if (paidLine_)
        paidLine_->setVisible(!error);
}

// Checks the amount by kind and hands it on only when it passes; a failed check leaves its message
// at the field and returns. It does not set the form busy itself: that comes back through follow()
// once the bloc's state says so.
void QueueMoneyFormV2::submit()
{
    if (busy_)
        return;
    const AppLocalizations& l10n = texts(this);
    // Reads the digits back whatever their set, as the field may hold Arabic ones. No value means
    // there was nothing to read as a number.
    const std::optional<qint64> amount = StringLocalization::toIntOrNull(amount_->text().trimmed());
    if (kind_ == Kind::payment) {
        // A fee of 0 is accepted here, whereas a refund has to be above 0.
        if (!amount || *amount < 0) {
            setAmountError(l10n.queueFeeRequired());
            return;
        }
        // More than is left of the fee after a payment: asked once more.
        if (alreadyPaid() > 0 && *amount > balance() && overBalanceAsked_ != *amount) {
            setAmountError(l10n.queueAboveBalance(
                StringLocalization::toLocalized(QString::number(balance()), locale())));
            // The amount itself is remembered, not just that the question was asked. With 2000
            // paid and 3000 left, a first press at 4000 shows the message and a second press at
            // 4000 goes through. A first payment is never asked.
            overBalanceAsked_ = *amount;
            return;
        }
    } else {
        if (!amount || *amount <= 0) {
            setAmountError(l10n.queueRefundRequired());
            return;
        }
        // Equality passes, so the whole remainder that the form fills in can be refunded.
        if (*amount > maxRefundable()) {
            setAmountError(l10n.queueRefundTooMuch());
            return;
        }
    }
    // Clears the message from an earlier press, such as the question about the balance, before the
    // request goes out.
    setAmountError(std::nullopt);
    if (onSubmit_)
        onSubmit_(*amount, note_->text().trimmed(), methods_->method());
}

void QueueMoneyFormV2::setBusy(bool busy)
{
    busy_ = busy;
    actions_->setBusy(busy);
    // While busy the form takes no input.
    for (QWidget* w : {static_cast<QWidget*>(amount_), static_cast<QWidget*>(note_), static_cast<QWidget*>(methods_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    // Ignoring the mouse does not stop the keyboard in a field that already has focus; read-only
    // does.
    amount_->setReadOnly(busy);
    note_->setReadOnly(busy);
}

// Replaces the shown failure. The old message is deleted first, because follow() calls this at
// each state change and messages would otherwise pile up in the slot. Deleting a null pointer does
// nothing, so the first call needs no test.
void QueueMoneyFormV2::setFailure(std::optional<Failure> failure)
{
    delete inlineError_;
    inlineError_ = nullptr;
    if (failure) {
        inlineError_ = new ModalInlineError(FailureResolver::toMessage(*failure, texts(this)), dark_, errorSlot_);
        errorSlot_->layout()->addWidget(inlineError_);
    }
    errorSlot_->setVisible(failure.has_value());
}

// ---- payment and refund dialogs -----------------------------------------------

QueueMoneyModalV2::QueueMoneyModalV2(QueueMoneyFormV2::Kind kind, QueueV2Bloc* bloc, QueueEntry entry,
                                     qint64 defaultFee, bool dark, std::function<void()> onClose,
                                     std::function<void()> onDone, QWidget* parent)
    : ModalShell(kind == QueueMoneyFormV2::Kind::refund ? AppLocalizations::of(parent ? parent->locale() : QLocale()).queueRefundTitle()
                                                               : AppLocalizations::of(parent ? parent->locale() : QLocale()).queuePayTitle(),
                        nullptr, dark, {}, 460, std::nullopt, true, parent),
      kind_(kind), bloc_(bloc), entryId_(entry.id), onClose_(std::move(onClose)), onDone_(std::move(onDone))
{
    const qint64 id = entryId_;
    // The submit callback holds a guarded pointer and plain copies, so it does not depend on the
    // modal, and a press after the bloc is gone does nothing.
    QPointer<QueueV2Bloc> target = bloc;
    // Each opening is its own payment: its retries share one key.
    static quint64 openings = 0;
    // Two presses in one dialog send the same number, while closing and opening it again sends the
    // next one.
    const quint64 dialog = ++openings;
    const auto submit = [kind, target, id, dialog](qint64 amount, QString note, PaymentMethod method) {
        if (!target)
            return;
        if (kind == QueueMoneyFormV2::Kind::payment)
            target->add(QueueV2PayRequested{id, amount, note, method, dialog});
        else
            target->add(QueueV2RefundRequested{id, amount, note, method, dialog});
    };
    // Shared by the form's cancel button and the shell's ways of closing, so one busy test covers
    // them all.
    const auto cancel = [this] {
        if (!busy_ && onClose_)
            onClose_();
    };
    // The entry is moved into the form here. Its id was copied in the initializer list, and code
    // below this point must use that copy, not the entry.
    if (kind == QueueMoneyFormV2::Kind::payment)
        form_ = new PaymentFormV2(std::move(entry), defaultFee, dark, cancel, submit, this);
    else
        form_ = new RefundFormV2(std::move(entry), dark, cancel, submit, this);
    addToBody(form_);
    // The barrier, the close button and Escape do nothing while busy.
    setOnClose(cancel);
    if (bloc) {
        // With the modal as context object, Qt drops the connection when the modal is destroyed.
        QObject::connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
        if (const QueueV2Loaded* s = loadedOf(bloc))
            lastLoadedBusy_ = s->mutatingIds.contains(id);
        // A state may already be there before any change is signalled, so its busy flag and
        // failure are shown at once. The flag was just read from that same state, so this call
        // cannot take it for a finished request.
        follow();
    }
}

// Brings the dialog in line with the bloc's state. The request counts as done when the entry was
// busy in the last loaded state, is idle in this one and has no failure of this dialog's kind.
// With a failure the dialog stays open, shows it and can be submitted again.
void QueueMoneyModalV2::follow()
{
    if (done_)
        return;
    const QueueV2Loaded* s = loadedOf(bloc_);
    const bool busy = s && s->mutatingIds.contains(entryId_);
    const std::optional<Failure> failure =
        s ? (kind_ == QueueMoneyFormV2::Kind::payment ? s->payError : s->refundError) : std::nullopt;
    if (s) {
        if (lastLoadedBusy_ && !busy && !failure) {
            // Set before the callback, so a state change that onDone_ sets off cannot report the
            // end twice.
            done_ = true;
            if (onDone_)
                onDone_();
            return;
        }
        // Updated from loaded states only. If the sequence is loaded and busy, then some other
        // state, then loaded and idle, the end is still noticed.
        lastLoadedBusy_ = busy;
    }
    // Read by the cancel callback, which lets the dialog close again once this is false.
    busy_ = busy;
    form_->setBusy(busy);
    form_->setFailure(failure);
}

// ---- removal ------------------------------------------------------------------

RemoveModalV2::RemoveModalV2(QueueV2Bloc* bloc, QueueEntry entry, bool dark, std::function<void()> onClose,
                             QWidget* parent)
    : ModalShell(AppLocalizations::of(parent ? parent->locale() : QLocale()).queueRemoveTitle(), nullptr, dark,
                 {}, 400, std::nullopt, true, parent),
      bloc_(bloc), entry_(std::move(entry)), dark_(dark), onClose_(std::move(onClose))
{
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent->locale() : QLocale());
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new ModalPatientLine(dark, entry_.fullName, p.pillRed(), body));
    auto* message = styledLabel(l10n.queueRemoveMessage(),
                                qv2Text(body, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text}), body);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* undone = styledLabel(l10n.queueRemoveUndone(), qv2Text(body, {.size = 12.5, .color = &Qv2Palette::muted}), body);
    undone->setWordWrap(true);
    column->addWidget(undone);
    errorSlot_ = new QWidget(body);
    new QVBoxLayout(errorSlot_);
    errorSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    errorSlot_->hide();
    column->addWidget(errorSlot_);
    column->addSpacing(6);
    // The remove button captures the id and a guarded bloc pointer by value, so pressing it
    // touches no member of the dialog.
    const qint64 id = entry_.id;
    QPointer<QueueV2Bloc> target = bloc;
    actions_ = new ModalActions(l10n.queueCancel(), l10n.queueRemove(), [this] { cancel(); },
                                [target, id] {
                                           if (target)
                                               target->add(QueueV2EntryRemoveRequested{id});
                                       },
                                       true, false, dark, body);
    column->addWidget(actions_);
    addToBody(body);
    setOnClose([this] { cancel(); });
    if (bloc) {
        QObject::connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
        // Same start as in the money dialog: remember the present busy flag, then show the present
        // state.
        if (const QueueV2Loaded* s = loadedOf(bloc))
            lastLoadedBusy_ = s->mutatingIds.contains(id);
        follow();
    }
}

// Does nothing while the removal runs, so the dialog cannot be left before its outcome is known.
void RemoveModalV2::cancel()
{
    if (busy_)
        return;
    // The remove error lives in the bloc's state, not in the dialog, and follow() shows whatever
    // is there. Leaving therefore asks the bloc to dismiss it, before the close callback runs.
    if (bloc_)
        bloc_->add(QueueV2RemoveErrorDismissed{});
    if (onClose_)
        onClose_();
}

void RemoveModalV2::follow()
{
    if (done_)
        return;
    const QueueV2Loaded* s = loadedOf(bloc_);
    const bool busy = s && s->mutatingIds.contains(entry_.id);
    if (s) {
        // Success is judged by the entry being gone from the loaded state, not by the lack of an
        // error as in the money dialog. If the entry is idle again but still listed, the dialog
        // stays open.
        if (lastLoadedBusy_ && !busy && !s->entry(entry_.id)) {
            done_ = true;
            // The message is raised while the dialog is still open, since it uses the dialog as
            // its widget; closing comes after it.
            AppSnackbar::success(this, AppLocalizations::of(locale()).queueRemoved(entry_.fullName));
            if (onClose_)
                onClose_();
            return;
        }
        lastLoadedBusy_ = busy;
    }
    busy_ = busy;
    actions_->setBusy(busy);
    // The failure is built anew at each state change, so the old one goes first and at most one is
    // shown. While there is none the slot is hidden.
    delete inlineError_;
    inlineError_ = nullptr;
    const std::optional<Failure> failure = s ? s->removeError : std::nullopt;
    if (failure) {
        inlineError_ = new ModalInlineError(FailureResolver::toMessage(*failure, AppLocalizations::of(locale())),
                                            dark_, errorSlot_);
        errorSlot_->layout()->addWidget(inlineError_);
    }
    errorSlot_->setVisible(failure.has_value());
}

} // namespace orv
