/*
 * Draws a queue entry as a card, and supplies a group header, an empty state and a placeholder
 * card for the same list. Free functions turn an entry into wait text, tone, quiet actions and
 * button kinds, and the card builds its widgets from those results. Construction and a language
 * change both end in build(), which takes the active or the completed path; rebuild() first tears
 * down what was built before. showInPlace() is the lighter route and only retouches name, phone
 * and wait on existing widgets. Clicks leave through the onAction_ callback as a
 * QueueCardActionV2, so the card carries out none of them itself.
 */
#include "features/queue/presentation/widgets/queue_card_v2.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"
#include "core/widgets/qv2_widgets/qv2_shimmer.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/wrap_layout.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

using namespace std::chrono;

namespace {

const AppLocalizations& queueCardV2Texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

bool refundable(const QueueEntry& e)
{
    // Something must have been collected and part of it must still be held: 25000 collected with
    // 10000 refunded passes, 25000 with 25000 refunded does not. An entry without a payment fails
    // at the first test, before the pointer-like access.
    return e.payment && e.payment->collected > 0 && e.payment->refunded < e.payment->collected;
}

// Looks at the collected amount alone, so an entry stays paid here even after a full refund; the
// refund gets a pill of its own in buildActive().
bool paid(const QueueEntry& e) { return e.payment && e.payment->collected > 0; }

// Paid, unpaid, or neutral while the payment is still being read.
Qv2StatusPill* moneyPill(const QueueEntry& e, Qv2PillColor::Role paidColours, const AppLocalizations& l10n,
                         QWidget* parent)
{
    // The failed case has to come before the plain unread one, because both have paymentRead false
    // and the second test would catch it first. Once a payment has been read, an earlier failure
    // no longer matters.
    if (!e.paymentRead && e.paymentReadFailed)
        return new Qv2StatusPill(l10n.queueCardPaymentReadFailed(), &Qv2Palette::pillAmber, 12, parent);
    if (!e.paymentRead)
        return new Qv2StatusPill(l10n.queueCardPaymentReading(), &Qv2Palette::pillNeutral, 12, parent);
    return paid(e) ? new Qv2StatusPill(l10n.queueCardPaid(), paidColours, 12, parent)
                   : new Qv2StatusPill(l10n.queueCardUnpaid(), &Qv2Palette::pillRed, 12, parent);
}

// Gives back a palette member rather than a colour, so the widget that receives it can resolve it
// against the palette in use.
Qv2PillColor::Role toneColours(QueueWaitTone tone)
{
    switch (tone) {
    case QueueWaitTone::red: return &Qv2Palette::pillRed;
    case QueueWaitTone::amber: return &Qv2Palette::pillAmber;
    case QueueWaitTone::neutral: break;
    }
    return &Qv2Palette::pillNeutral;
}

Qv2Color foreground(Qv2PillColor::Role pill)
{
    // The role is a pointer to a member function of the palette. It is captured by value and
    // called on the palette handed in, which yields the text colour of that pill without its
    // background.
    return Qv2Color::from([pill](const Qv2Palette& p) { return (p.*pill)().fg; });
}

// A circular phone icon that fills on hover.
Qv2HoverBox* phoneCircle(const Qv2Palette& p, QColor icon, std::function<void()> onTap, QWidget* parent)
{
    // The palette and icon colour are copied into the painter function, since it runs long after
    // the arguments of this call are gone.
    auto* box = new Qv2HoverBox([p, icon](QPainter& painter, const QRect& r, bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(hovered ? Qt::NoPen : QPen(p.border(), 1));
        painter.setBrush(hovered ? p.btnHover() : QColor(Qt::transparent));
        // The half-pixel inset keeps the 1 px outline inside the box instead of being cut at its
        // edge. In the 28 px box the icon below gets 28 - 2 * 7 = 14 px.
        painter.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        paintIcon(painter, icons::phone(), QRectF(r).adjusted(7, 7, -7, -7), icon);
    }, parent);
    box->setObjectName(QStringLiteral("queueCardPhoneIcon"));
    box->setFixedSize(28, 28);
    // Only an icon: named by what it does.
    labelIcon(box, [box] { return queueCardV2Texts(box).callTooltip(); });
    box->setOnTap(std::move(onTap));
    return box;
}

} // namespace

QString formatQueueWaitLabel(const QLocale& locale, const AppLocalizations& l10n, milliseconds waited,
                             const QDateTime& arrivedAt, bool inProgress)
{
    // duration_cast cuts toward zero, so 59 seconds count as 0 minutes and read as just added. A
    // negative wait, as from a clock that is behind the arrival time, ends there too.
    const qint64 minutes = duration_cast<std::chrono::minutes>(waited).count();
    if (minutes < 1)
        return l10n.queueJustAdded();
    const qint64 hours = duration_cast<std::chrono::hours>(waited).count();
    // From 24 full hours on the length of the wait gives way to the arrival date; 23 h 59 min
    // still shows as hours and minutes.
    if (hours >= 24)
        return l10n.queueAddedOn(DateTimeLocalization::toLocalized(arrivedAt, locale, u"MMM d"));
    const int h = int(hours);
    // Minutes left over after the full hours: a wait of 125 minutes gives h = 2 and r = 5.
    const int r = int(minutes % 60);
    QString label;
    // A zero part is left out: 120 minutes show hours only and 45 show minutes only. The last
    // branch cannot show zero, because h is 0 there and waits under one minute have already
    // returned.
    if (h > 0 && r > 0)
        label = inProgress ? l10n.queueElapsedHoursMinutes(h, r) : l10n.queueWaitedHoursMinutes(h, r);
    else if (h > 0)
        label = inProgress ? l10n.queueElapsedHours(h) : l10n.queueWaitedHours(h);
    else
        label = inProgress ? l10n.queueElapsedMinutes(r) : l10n.queueWaitedMinutes(r);
    return StringLocalization::toLocalized(label, locale);
}

// Works on whole minutes with inclusive limits: 19 min 59 s is still neutral, 20 min turns amber
// and 30 min turns red. The higher limit is tested first, as a wait of 30 would also pass the
// lower one.
QueueWaitTone queueWaitTone(milliseconds waited)
{
    const qint64 minutes = duration_cast<std::chrono::minutes>(waited).count();
    if (minutes >= 30)
        return QueueWaitTone::red;
    if (minutes >= 20)
        return QueueWaitTone::amber;
    return QueueWaitTone::neutral;
}

// The order of the list is the order of the buttons on the card. It can be empty: an entry in
// progress with no patient record and nothing to refund gets no quiet action.
QList<QueueQuietActionV2> queueQuietActions(const QueueEntry& entry, const AppLocalizations& l10n)
{
    QList<QueueQuietActionV2> out;
    // Editing and uploading need a patient record, which a booking may not have yet.
    if (entry.patientId) {
        out << QueueQuietActionV2{l10n.queueCardEdit(), false, QueueCardActionV2::edit};
        out << QueueQuietActionV2{l10n.queueCardUploadDocument(), false, QueueCardActionV2::uploadDocument};
    }
    if (refundable(entry))
        out << QueueQuietActionV2{l10n.queueCardRefund(), false, QueueCardActionV2::refund};
    if (entry.state != QueueEntryState::inProgress)
        out << QueueQuietActionV2{l10n.queueRemove(), true, QueueCardActionV2::remove};
    return out;
}

// Picks the one main action from the state alone; payment and check-in are weighed later in
// buildActive().
QueueCardButtonsV2 queueCardButtons(const QueueEntry& entry, const AppLocalizations& l10n)
{
    QueueCardButtonsV2 b;
    switch (entry.state) {
    case QueueEntryState::inProgress:
        b.primary = QueueCardActionV2::endVisit;
        b.primaryLabel = l10n.queueCardEndVisit();
        break;
    case QueueEntryState::pending:
        b.primary = QueueCardActionV2::arrive;
        b.primaryLabel = l10n.queueCardArrive();
        break;
    case QueueEntryState::present:
        b.primary = QueueCardActionV2::pay;
        b.primaryLabel = l10n.queuePayTitle();
        break;
    // Every state not named above falls here and is offered the start of a visit, so a newly added
    // state does as well until it gets a case.
    default:
        b.primary = QueueCardActionV2::startVisit;
        b.primaryLabel = l10n.queueCardStartVisit();
        break;
    }
    // Pending and present entries get no visit to view; the other states do.
    b.viewVisit = entry.state != QueueEntryState::pending && entry.state != QueueEntryState::present;
    return b;
}

// ---- the card -----------------------------------------------------------------

QueueCardV2::QueueCardV2(QueueEntry entry, int number, bool dark, std::function<void(QueueCardActionV2)> onAction,
                         bool busy, bool completed, QueueCardContext context, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), number_(number), dark_(dark), onAction_(std::move(onAction)),
      busy_(busy), completed_(completed), context_(std::move(context)), timers_(context_.timers)
{
    setObjectName(QStringLiteral("QueueCardV2_%1").arg(entry_.id));
    setAccessibleRoleOf(this, QAccessible::ListItem);
    // The widgets are built before the language handler is registered, and that handler replaces
    // them as a whole, because their texts and some fixed widths are worked out at build time.
    build();
    reapplyOnLanguageChange(this, [this] { rebuild(); });
}

// The context is kept as a member so that a later rebuild can run from the same values, with the
// time last stored by showWait().
void QueueCardV2::build()
{
    if (completed_)
        buildCompleted(context_);
    else
        buildActive(context_);
}

void QueueCardV2::rebuild()
{
    // The order matters from here on. The pending hover timer goes first, since its callback would
    // open the quiet row of a card being torn down.
    hoverTimer_.reset();
    hovered_ = false;
    // The animation's callback writes to quiet_, so it must be gone before the child widgets are
    // deleted. On a completed card the pointer is null and the delete does nothing.
    delete quietHeight_;
    quietHeight_ = nullptr;
    // A widget keeps its old layout when given a second one, so this one has to go before build()
    // installs the next.
    delete layout();
    // Direct children only: each takes its own descendants with it, and a recursive list would
    // delete those twice.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Cleared because neither build path sets all of these again. Optional ones such as vitals_,
    // uploading_ and secondary_ would otherwise point at deleted widgets, and the null tests
    // elsewhere would pass wrongly.
    waitChip_ = nullptr;
    waitText_ = nullptr;
    name_ = phone_ = nullptr;
    phoneIcon_ = pills_ = uploading_ = quiet_ = nullptr;
    primary_ = secondary_ = nullptr;
    vitals_ = nullptr;
    timeText_.clear();
    build();
    update();
}

QueueCardV2::~QueueCardV2() = default;

// Touches only name, phone and wait. Pills, buttons and badge keep what they were built with, so
// this suits an entry whose state, patient and payment are unchanged. Both build paths set name_
// and phone_, which is why they are used without a test.
void QueueCardV2::showInPlace(QueueEntry entry, const QDateTime& now)
{
    entry_ = std::move(entry);
    name_->setText(entry_.fullName);
    showPhone();
    showWait(now);
}

void QueueCardV2::showPhone()
{
    const QString phone = LocalizedPhoneDisplay::toLocalizedPhone(entry_.phone, locale());
    // Compares the localized text, the form the label holds, so an unchanged number costs no
    // layout work.
    if (phone == phone_->text())
        return;
    phone_->setText(phone);
    // The phone sits a box or two deep, each box laid out on a later turn
    // of the event loop: lay them out now, so no paint shows the old widths.
    for (QWidget* box = phone_->parentWidget(); box && box != parentWidget(); box = box->parentWidget()) {
        // The walk goes outward from the innermost box and includes the card itself, stopping at
        // the card's parent. On an active card it passes the phone row, the pill area and the
        // card.
        if (QLayout* layout = box->layout())
            layout->activate();
    }
}

void QueueCardV2::showWait(const QDateTime& now)
{
    // Stored before the early return, so that a rebuild after a language change starts from the
    // latest time even if nothing is shown now.
    context_.now = now;
    // Completed cards have neither wait widget, and nor does a card built before arrival; that one
    // keeps its not-arrived text until it is built again.
    if (!entry_.arrivedAt || !(waitChip_ || waitText_))
        return;
    const milliseconds waited = entry_.waitedFor(now);
    const QString text = formatQueueWaitLabel(locale(), queueCardV2Texts(this), waited, *entry_.arrivedAt,
                                              entry_.state == QueueEntryState::inProgress);
    const QueueWaitTone tone = queueWaitTone(waited);
    // The label changes by the minute at most, so frequent calls mostly stop here: 5 min 10 s and
    // 5 min 40 s give the same text and tone.
    if (text == timeText_ && tone == tone_)
        return;
    timeText_ = text;
    tone_ = tone;
    const Qv2PillColor::Role colours = toneColours(tone_);
    // At most one of the two exists: the chip for a visit in progress, plain text otherwise. The
    // chip takes the whole pill colours, the text only their foreground.
    if (waitChip_)
        waitChip_->setTime(timeText_, colours);
    else
        waitText_->setTime(timeText_, foreground(colours));
    // A wider or narrower wait moves the name's edge: no paint with the old one.
    layout()->activate();
}

void QueueCardV2::buildActive(const QueueCardContext& context)
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = queueCardV2Texts(this);
    const bool inProgress = entry_.state == QueueEntryState::inProgress;
    // Makes a callback for a given action. The action is copied into it, while onAction_ is looked
    // up at the click, so a card without a handler ignores it. busy_ is not tested here; the
    // primary and quiet buttons do that themselves.
    const auto emitAction = [this](QueueCardActionV2 a) {
        return [this, a] {
            if (onAction_)
                onAction_(a);
        };
    };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(inProgress ? 18 : 14);
    const Qv2PillColor badge = inProgress ? Qv2PillColor::fixed({QColor::fromRgba(brand::primary), QColor(Qt::white)})
                               : entry_.state == QueueEntryState::pending ? Qv2PillColor(&Qv2Palette::numMuted)
                                                                          : Qv2PillColor(&Qv2Palette::numNeutral);
    row->addWidget(new Qv2NumBadge(number_, badge, 46, 17, this), 0, Qt::AlignTop);

    auto* info = new QVBoxLayout();
    info->setSpacing(8);
    name_ = styledLabel(entry_.fullName, qv2Text(this, {.size = 17, .weight = weight::bold, .color = &Qv2Palette::text}), this,
                        {.startEdge = true, .selectable = true});
    name_->setObjectName(QStringLiteral("queueCardName"));
    // The name's own width is ignored and may shrink to 1 px, so a long name gives way to the
    // buttons instead of widening the card.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setMinimumWidth(1);
    info->addWidget(name_);
    pills_ = new QWidget(this);
    auto* wrap = new WrapLayout(10, pills_);
    phoneIcon_ = phoneCircle(p, p.muted(), emitAction(QueueCardActionV2::call), pills_);
    // Icon and number share one row widget so that the wrapping layout moves them together and
    // never breaks the line between them. The icon is created under pills_ and then handed to this
    // row.
    auto* phoneRow = new QWidget(pills_);
    auto* phoneLine = new QHBoxLayout(phoneRow);
    phoneLine->setContentsMargins(0, 0, 0, 0);
    phoneLine->setSpacing(6);
    phoneIcon_->setParent(phoneRow);
    phoneLine->addWidget(phoneIcon_);
    phone_ = styledLabel(LocalizedPhoneDisplay::toLocalizedPhone(entry_.phone, locale()),
                         qv2Tabular(qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::muted})),
                         phoneRow, {.number = true, .selectable = true});
    phone_->setObjectName(QStringLiteral("queueCardPhone"));
    phoneLine->addWidget(phone_);
    wrap->addWidget(phoneRow);
    wrap->addWidget(moneyPill(entry_, &Qv2Palette::pillPaid, l10n, pills_));
    // Stands beside the paid pill rather than replacing it, and appears for a partial refund as
    // well as a full one.
    if (entry_.payment && entry_.payment->refunded > 0)
        wrap->addWidget(new Qv2StatusPill(
            l10n.queueCardRefunded() + NumLocalization::toLocalized(qint64(entry_.payment->refunded), locale()),
            &Qv2Palette::pillNeutral, 12, pills_));
    if (entry_.patientId && !context.hasAttentionScope && entry_.requiresVitals) {
        vitals_ = new Qv2VitalsButton(l10n.queueCardAddVitals(), emitAction(QueueCardActionV2::recordVitals), pills_);
        wrap->addWidget(vitals_);
    }
    info->addWidget(pills_);
    info->addStretch(1);
    row->addLayout(info, 1);

    auto* actions = new QVBoxLayout();
    actions->setSpacing(8);
    // The time.
    if (!entry_.arrivedAt) {
        // This text widget is not kept in waitText_, which is how showWait() knows to leave it
        // alone.
        timeText_ = l10n.queueNotArrived();
        actions->addWidget(new Qv2TimeText(timeText_, foreground(&Qv2Palette::pillNeutral), this), 0, Qt::AlignTrailing);
    } else {
        const milliseconds waited = entry_.waitedFor(context.now);
        // Text and tone are remembered as first shown, so showWait() can tell whether a later time
        // changes anything.
        timeText_ = formatQueueWaitLabel(locale(), l10n, waited, *entry_.arrivedAt, inProgress);
        tone_ = queueWaitTone(waited);
        const Qv2PillColor::Role tone = toneColours(tone_);
        if (inProgress)
            actions->addWidget(waitChip_ = new Qv2TimeChip(timeText_, tone, this), 0, Qt::AlignTrailing);
        else
            actions->addWidget(waitText_ = new Qv2TimeText(timeText_, foreground(tone), this), 0, Qt::AlignTrailing);
    }
    // The buttons.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    const QueueCardButtonsV2 kinds = queueCardButtons(entry_, l10n);
    // There is one secondary place, and check-in wins it over viewing the visit. With neither,
    // secondary_ stays null and the main button stands alone.
    if (entry_.patientId && context.checkInLabel) {
        secondary_ = new Qv2RowButton(*context.checkInLabel, std::nullopt, Qv2SecondaryKind::attention,
                                      emitAction(QueueCardActionV2::checkIn), this);
        secondary_->setObjectName(QStringLiteral("queueCardCheckIn"));
    } else if (kinds.viewVisit) {
        secondary_ = new Qv2RowButton(l10n.queueCardViewVisit(), std::nullopt, Qv2SecondaryKind::ghost,
                                      emitAction(QueueCardActionV2::viewVisit), this);
        secondary_->setObjectName(QStringLiteral("queueCardViewVisit"));
    }
    if (secondary_) {
        secondary_->setHorizontalPadding(16);
        buttons->addWidget(secondary_);
    }
    // Green is left for starting a visit, the one action not tested below.
    Qv2PrimaryKind kind = Qv2PrimaryKind::green;
    if (kinds.primary == QueueCardActionV2::endVisit)
        kind = Qv2PrimaryKind::dark;
    else if (kinds.primary == QueueCardActionV2::arrive)
        kind = Qv2PrimaryKind::outline;
    else if (kinds.primary == QueueCardActionV2::pay)
        kind = Qv2PrimaryKind::amber;
    const QueueCardActionV2 primaryAction = kinds.primary;
    // No payment dialog before the payment is read: it may be paid already.
    const bool waitsForPayment = primaryAction == QueueCardActionV2::pay && !entry_.paymentRead;
    // waitsForPayment is fixed when the card is built, so a payment read later frees the button
    // only on a newly built card. busy_ is read at the click instead.
    primary_ = new Qv2RowButton(kinds.primaryLabel, kind, std::nullopt, [this, primaryAction, waitsForPayment] {
        if (!busy_ && !waitsForPayment && onAction_)
            onAction_(primaryAction);
    }, this);
    primary_->setObjectName(QStringLiteral("queueCardPrimary"));
    // Shows as busy for the same two reasons that make the click handler do nothing.
    primary_->setBusy(busy_ || waitsForPayment);
    buttons->addWidget(primary_);
    actions->addLayout(buttons);
    if (context.uploading && entry_.patientId) {
        uploading_ = new QWidget(this);
        uploading_->setObjectName(QStringLiteral("queueCardUploading"));
        auto* chip = new QHBoxLayout(uploading_);
        chip->setContentsMargins(0, 0, 0, 0);
        chip->setSpacing(6);
        auto* ring = new Qv2Spinner(12, 1.6, uploading_);
        ring->setColor(p.muted());
        chip->addWidget(ring);
        chip->addWidget(styledLabel(l10n.queueCardUploading(),
                                    qv2Text(this, {.size = 12, .weight = weight::semibold, .color = &Qv2Palette::muted}), uploading_));
        actions->addWidget(uploading_, 0, Qt::AlignTrailing);
    }
    // The quiet actions, while hovered.
    quiet_ = new QWidget(this);
    auto* quietRow = new QHBoxLayout(quiet_);
    quietRow->setContentsMargins(0, 0, 0, 0);
    quietRow->setSpacing(4);
    quietRow->addStretch(1);
    for (const QueueQuietActionV2& q : queueQuietActions(entry_, l10n)) {
        // Colour and label are copied for the painter function, which outlives the loop and its
        // list.
        const QColor color = q.destructive ? p.pillRed().fg : p.muted();
        const QString label = q.label;
        auto* button = new Qv2HoverBox([this, color, label](QPainter& painter, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal(dark_);
            painter.setRenderHint(QPainter::Antialiasing);
            if (hovered && !busy_)
                paintBox(painter, QRectF(r), 8, pal.subtleHoverBg());
            paintRow(painter, this, QRectF(r),
                     {RowPiece::text(label, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = color}))});
        }, quiet_);
        const TextStyle style = qv2Text(this, {.size = 12.5, .weight = weight::semibold});
        // Measured with the same size and weight as the painted text, plus 20 px of room. With
        // another font setting here the label would no longer fit its box.
        button->setFixedSize(QFontMetrics(style.font(font())).horizontalAdvance(label) + 20, 28);
        button->setObjectName(QStringLiteral("queueCardQuiet"));
        const QueueCardActionV2 action = q.action;
        button->setOnTap([this, action] {
            if (!busy_ && onAction_)
                onAction_(action);
        });
        quietRow->addWidget(button);
    }
    quiet_->hide();
    // The row opens and closes by its height, clipped.
    quietHeight_ = new AnimatedValue(this, 0, kQuietMs, QEasingCurve::OutCubic, [this](double h) {
        // Runs for each step of the animation. The hover test keeps a row that is just opening
        // from height 0 visible; only a closing row is hidden once it reaches 0.
        quiet_->setFixedHeight(qRound(h));
        if (h <= 0 && !hovered_)
            quiet_->hide();
    });
    actions->addWidget(quiet_);
    actions->addStretch(1);
    row->addLayout(actions);
}

// Makes a flat row with no quiet actions, wait widgets or main button, so those members stay null
// and the methods that use them must cope with that.
void QueueCardV2::buildCompleted(const QueueCardContext&)
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = queueCardV2Texts(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(new Qv2NumBadge(number_, Qv2PillColor::from([](const Qv2Palette& p) { return Qv2Pill{p.compNumBg(), p.mutedLight()}; }), 34, 14, this), 0, Qt::AlignVCenter);
    auto* info = new QVBoxLayout();
    info->setSpacing(4);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    name_ = styledLabel(entry_.fullName, qv2Text(this, {.size = 16, .weight = weight::bold, .color = &Qv2Palette::muted}), this,
                        {.startEdge = true, .selectable = true});
    name_->setObjectName(QStringLiteral("queueCardName"));
    top->addWidget(name_);
    auto* done = new Qv2StatusPill(
        l10n.queueCardDone(),
        Qv2PillColor::from([](const Qv2Palette& p) { return Qv2Pill{Qt::transparent, p.greenChip().fg}; }), 12, this);
    top->addWidget(done);
    top->addStretch(1);
    info->addLayout(top);
    pills_ = new QWidget(this);
    auto* line = new QHBoxLayout(pills_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const auto call = [this] {
        if (onAction_)
            onAction_(QueueCardActionV2::call);
    };
    phoneIcon_ = phoneCircle(p, p.mutedLight(), call, pills_);
    line->addWidget(phoneIcon_);
    phone_ = styledLabel(LocalizedPhoneDisplay::toLocalizedPhone(entry_.phone, locale()),
                         qv2Tabular(qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::mutedLight})),
                         pills_, {.number = true, .selectable = true});
    line->addWidget(phone_);
    line->addWidget(moneyPill(entry_, &Qv2Palette::greenChip, l10n, pills_));
    line->addStretch(1);
    info->addWidget(pills_);
    row->addLayout(info, 1);
    // An entry that was completed without an arrival time shows when it was created instead.
    const QDateTime at = entry_.arrivedAt.value_or(entry_.createdAt);
    timeText_ = DateTimeLocalization::toLocalized(at, locale(), u"HH:mm");
    auto* time = styledLabel(timeText_, qv2Tabular(qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::mutedLight})),
                             this);
    // Keeps the clock time left to right when the card itself is laid out right to left.
    time->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(time, 0, Qt::AlignVCenter);
    // Drawn at 92 % opacity.
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0.92);
    // The widget owns its effect and deletes the former one when given another, so repeated
    // rebuilds do not pile up effects. The opacity covers the children too.
    setGraphicsEffect(fade);
}

QList<Qv2Hover*> QueueCardV2::quietButtons() const
{
    // The buttons exist from the build on, but count only while the card is hovered; during the
    // closing animation the list is already empty.
    if (!quiet_ || !hovered_)
        return {};
    return quiet_->findChildren<Qv2Hover*>();
}

QStringList QueueCardV2::pillTexts() const
{
    QStringList out;
    // Looks inside the pill area only, so the done pill of a completed card, which sits beside the
    // name, is not listed.
    if (pills_)
        for (auto* pill : pills_->findChildren<Qv2StatusPill*>())
            out << pill->label();
    return out;
}

void QueueCardV2::setHovered(bool hovered)
{
    // A repeated call with the same value must not restart the animation.
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    if (!quiet_)
        return;
    // The actions go at once on leave; only the row's height follows.
    for (Qv2Hover* button : quiet_->findChildren<Qv2Hover*>())
        button->setVisible(hovered);
    if (hovered) {
        // Takes up the height the animation has reached before showing the row. Otherwise a row
        // reopened while closing would jump, and a fresh one would flash at full height.
        quiet_->setFixedHeight(qRound(quietHeight_->value()));
        quiet_->show();
        // Read after the buttons are made visible, since a box layout leaves hidden widgets out of
        // its size hint. With buttons present the target is their height, 28.
        quietHeight_->animateTo(quiet_->layout()->sizeHint().height());
    } else {
        quietHeight_->animateTo(0);
    }
}

void QueueCardV2::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    // A completed card has no quiet row, so it starts no timer. An active card needs timers_ to be
    // set by the time the pointer enters it.
    if (completed_)
        return;
    // The quiet actions come after the pointer rests a moment.
    hoverTimer_ = std::make_unique<ScopedTimer>(*timers_);
    hoverTimer_->start(kHoverDelay, [this] { setHovered(true); });
}

void QueueCardV2::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    // The timer goes before the row is closed, so a pointer that only crosses the card never opens
    // it later.
    hoverTimer_.reset();
    setHovered(false);
}

void QueueCardV2::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (completed_) {
        paintBox(painter, QRectF(rect()), 14, p.compCardBg(), p.compCardBorder());
        return;
    }
    if (entry_.state == QueueEntryState::inProgress) {
        // The dark theme tints with the brand colour at 10 % opacity, while the light one has a
        // ready palette colour.
        const QColor tint = dark_ ? withOpacity(QColor::fromRgba(brand::primary), 0.10) : p.docCardBg();
        paintBox(painter, QRectF(rect()), 16, tint, p.docCardBorder());
    } else {
        paintBox(painter, QRectF(rect()), 16, p.card(), p.cardBorder());
    }
}

// ---- group header, empty state, skeleton ----------------------------------------

QWidget* makeQueueGroupHeaderV2(const QString& title, qint64 count, bool dark, QueueGroupAccentV2 accent,
                                int topPadding, QWidget* parent)
{
    const Qv2Palette p(dark);
    // Anything but mint takes the amber colours. The upper-casing below leaves scripts without
    // letter case as they are.
    const bool mint = accent == QueueGroupAccentV2::mint;
    return new Qv2SectionHeader(mint ? Qv2Color(QColor::fromRgba(brand::primary)) : Qv2Color(&Qv2Palette::amberDot), title.toUpper(),
                                Qv2SectionHeader::Count{count, mint ? &Qv2Palette::greenChip : &Qv2Palette::amberChip}, topPadding,
                                nullptr, parent);
}

QueueEmptyStateV2::QueueEmptyStateV2(bool dark, QWidget* parent) : QWidget(parent)
{
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent->locale() : locale());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    column->addStretch(1);
    const Qv2Pill chip = p.neutralChip();
    // Copies the pill colours, because the palette they come from is local to this constructor.
    // The 38 px insets leave a 40 px icon in the 116 px tile.
    auto* tile = new Qv2HoverBox([chip](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 30, chip.bg);
        paintIcon(painter, QStringLiteral("list"), QRectF(r).adjusted(38, 38, -38, -38), chip.fg);
    }, this);
    tile->setFixedSize(116, 116);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(28);
    auto* title = styledLabel(l10n.queueEmptyTitle(), qv2Text(this, {.size = 24, .weight = weight::extraBold, .color = &Qv2Palette::heading}),
                              this);
    title->setObjectName(QStringLiteral("queueEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(12);
    auto* text = styledLabel(l10n.queueEmptyText(), qv2Text(this, {.size = 15, .color = &Qv2Palette::muted, .height = 1.5}), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // A fixed width and the height of its lines there: centred, a wrapped
    // label would otherwise be given a shorter height and cut.
    text->setFixedWidth(420);
    text->setMinimumHeight(text->heightForWidth(420));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    reapplyOnLanguageChange(this, [this, title, text] {
        const AppLocalizations& l = AppLocalizations::of(locale());
        title->setText(l.queueEmptyTitle());
        text->setText(l.queueEmptyText());
        // The new language may wrap to another number of lines, so the minimum height is measured
        // again after the text is set.
        text->setMinimumHeight(text->heightForWidth(420));
    });
}

QueueSkeletonCardV2::QueueSkeletonCardV2(bool dark, QWidget* parent) : QWidget(parent), dark_(dark)
{
    setFixedHeight(96);
    shimmer_ = new Qv2Shimmer(Qv2Palette(dark).hover(), Qv2Palette(dark).btnHover(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no margins the shimmer covers the whole card, so the shapes set in resizeEvent() can
    // use the card's own coordinates.
    layout->addWidget(shimmer_);
}

void QueueSkeletonCardV2::resizeEvent(QResizeEvent*)
{
    // The blocks of a card: badge, two bars and two pills, two buttons.
    const double w = width();
    // Left margin, badge width and gap, which is where the text bars start: 76.
    const double middle = 16 + 46 + 14;
    // Width left for the bars after 200 px are kept for the buttons. At 600 wide that is 324,
    // giving bars of about 178 and 113; below 276 it would turn negative and is held at 0.
    const double bars = std::max(0.0, w - middle - 200);
    const double end = w - 16;
    QList<Qv2Shimmer::Shape> shapes{{QRectF(16, 25, 46, 46), 12},
                                    {QRectF(middle, 22, bars * 0.55, 16), 4},
                                    {QRectF(middle, 46, bars * 0.35, 13), 4},
                                    {QRectF(middle, 66, 70, 22), 11},
                                    {QRectF(middle + 80, 66, 55, 22), 11},
                                    {QRectF(end - 90, 22, 90, 32), 8},
                                    {QRectF(end - 70, 60, 70, 32), 8}};
    if (isRightToLeft())
        for (Qv2Shimmer::Shape& shape : shapes)
            shape.rect.moveLeft(w - shape.rect.right());
    shimmer_->setShapes(shapes);
}

void QueueSkeletonCardV2::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the same box as an active card that is not in progress, so the outline stays put when
    // the real card takes over.
    paintBox(painter, QRectF(rect()), 16, p.card(), p.cardBorder());
}

} // namespace orv
