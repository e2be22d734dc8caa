/*
 * Puts the print, send and revoke actions of a prescription behind three buttons that work from a
 * PrescriptionEnvironment. The environment wraps the prescription bloc and the visit holder and
 * emits changed when either of them changes; the send and revoke buttons then read both states
 * again, while the print button relies on setFlags from its owner. Send and revoke only add events
 * to the bloc, whose later states bring the busy labels. Printing is a coroutine that copies what
 * it needs before the first wait, because the view and the environment can vanish in the meantime.
 */
#include "features/prescribing/presentation/widgets/prescription_controls.h"

#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/print/prescription_sheet.h"
#include "features/active_visit/presentation/entry/visit_page_lookup.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/clinical/age/printed_patient_age.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_identity.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kSign = QStringLiteral("prescription.sign");

const AppLocalizations& prescriptionControlsL10n(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Asked after the waits in printPrescription: a view that was deleted or hidden in the meantime
// must get no further dialog or message.
bool shown(const QPointer<QWidget>& view) { return view && view->isVisible(); }

std::optional<int> ageOf(const PatientFullProfile& p)
{
    return p.age ? std::optional<int>(int(*p.age)) : std::nullopt;
}

std::optional<QString> genderOf(const PatientFullProfile& p)
{
    return p.gender.isEmpty() ? std::nullopt : std::optional<QString>(p.gender);
}

// What a tap on a disabled print or send control tells.
QString shareBlockText(RxShareBlock why, const AppLocalizations& l)
{
    switch (why) {
    case RxShareBlock::linkExpired: return l.rxLinkExpired();
    case RxShareBlock::noShareLink: return l.rxNoShareLink();
    case RxShareBlock::notSigned: break;
    }
    return l.rxSignToEnable();
}

// A disabled print or send control says why it does nothing.
void explainDisabled(const QWidget* control, RxShareBlock why)
{
    AppSnackbar::warning(control, shareBlockText(why, prescriptionControlsL10n(control)));
}

QList<PrescriptionSheetDrug> sheetDrugsOf(const QList<PrescriptionLineItem>& items)
{
    QList<PrescriptionSheetDrug> out;
    for (const PrescriptionLineItem& i : items) {
        PrescriptionSheetDrug d;
        // The drug's own name wins over the override: with an empty drugName and an override of
        // "Syrup A" the sheet gets "Syrup A", and with neither it gets an empty name.
        d.name = !i.drugName.isEmpty() ? i.drugName : i.drugNameOverride.value_or(QString());
        d.dose = i.dose;
        d.duration = i.duration;
        d.form = i.form;
        d.frequency = i.frequency;
        d.notes = i.notes;
        out << d;
    }
    return out;
}

// Looks the modal up from its content and ends it with the answer, which resumes the coroutine
// waiting in revoke(). Content outside a modal is ignored.
void finishModal(QWidget* content, bool answer)
{
    if (ResponsiveModal* modal = ResponsiveModal::of(content))
        modal->finish(answer);
}

} // namespace

// An empty result means sharing is allowed. It never yields notSigned, so a caller that wants the
// sign-first message has to pick that itself; an expired prescription is told apart from one that
// cannot be shared for another reason.
std::optional<RxShareBlock> shareBlockOf(const Prescription& rx, const QDateTime& now)
{
    if (rx.isShareable(now))
        return std::nullopt;
    return rx.isExpired(now) ? RxShareBlock::linkExpired : RxShareBlock::noShareLink;
}

ClinicCapabilities visitCapabilities(const ActiveVisitState& state)
{
    const auto* page = state.get<ActiveVisitLoaded>();
    return page ? page->capabilities : ClinicCapabilities();
}

// Changes only the look, not whether the control takes clicks, so a dimmed button can still
// explain itself. The opacity effect is made once and reused; on a widget with another kind of
// effect it would replace that one.
void setControlLook(QWidget* control, bool active)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    effect->setOpacity(active ? 1.0 : 0.55);
    effect->setEnabled(!active);
}

// ---------------------------------------------------------------- environment

PrescriptionEnvironment::PrescriptionEnvironment(PrescriptionTabServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    connect(services_.prescriptions.get(), &StateHolderBase::stateChanged, this, &PrescriptionEnvironment::changed);
    if (services_.visit)
        connect(services_.visit.get(), &StateHolderBase::stateChanged, this, &PrescriptionEnvironment::changed);
}

ActiveVisitState PrescriptionEnvironment::visitState() const
{
    return services_.visit ? services_.visit->state() : ActiveVisitState();
}

QDateTime PrescriptionEnvironment::now() const { return services_.clock->now(); }

// Does nothing once a visit is known, so it can be called whenever a view is shown. The closing
// changed signal makes views that drew themselves without a visit read the state again.
void PrescriptionEnvironment::bindVisit(const QWidget* shownOn)
{
    if (services_.visit)
        return;
    // The workspace makes its bodies before the page takes them in: the page
    // is found once a view is shown on it.
    if (Cubit<ActiveVisitState>* visit = visitPageStateAbove(shownOn)) {
        // Aliasing constructor with an empty owner: the pointer is shared in form only, deletes
        // nothing and keeps nothing alive. The visit holder therefore has to outlive its use here.
        services_.visit = std::shared_ptr<Cubit<ActiveVisitState>>(std::shared_ptr<void>(), visit);
        connect(services_.visit.get(), &StateHolderBase::stateChanged, this, &PrescriptionEnvironment::changed);
        Q_EMIT changed();
    }
}

// ---------------------------------------------------------------- print

QCoro::Task<> printPrescription(QWidget* view, PrescriptionEnvironment& environment)
{
    // Both can be destroyed while the coroutine waits. The environment is read only before the
    // first co_await; afterwards the guarded view and local copies are used.
    QPointer<QWidget> guard(view);
    QPointer<PrescriptionEnvironment> env(&environment);
    const AppLocalizations& l = prescriptionControlsL10n(view);
    // Copies, so the sheet shows the prescription and the patient as they were at the tap, even if
    // the states change while a dialog is open. page points into the local state and stays valid
    // with it.
    const std::optional<Prescription> rx = env->prescriptions().state().prescription;
    const ActiveVisitState state = env->visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    if (!rx || !page) {
        AppSnackbar::warning(view, l.rxShareUnavailable());
        co_return;
    }
    const QDateTime now = env->now();
    // Tested ahead of isShareable, so an outdated link gets its own message instead of the general
    // one.
    if (rx->isExpired(now)) {
        AppSnackbar::warning(view, l.rxLinkExpired());
        co_return;
    }
    if (!rx->isShareable(now) || !rx->token) {
        // Signed without a link: asking to sign again would be wrong.
        const bool signedRx = rx->status() == PrescriptionStatus::Signed;
        AppSnackbar::warning(view, signedRx ? l.rxNoShareLink() : l.rxShareUnavailable());
        co_return;
    }
    const PatientFullProfile patient = page->patient;
    const SheetPrinting printing = env->services().printing;
    const std::shared_ptr<Clock> clock = env->services().clock;
    const std::shared_ptr<AnalyticsService> analytics = env->services().analytics;
    if (!printing.complete()) {
        AppSnackbar::error(view, l.rxPrintFailed());
        co_return;
    }

    PrescriptionSheetInput input;
    input.drugs = sheetDrugsOf(rx->lineItems);
    QWidget* context = guard.data();
    // No size means nothing was chosen, and the job ends without a message.
    const std::optional<PaperSize> size = co_await resolvePaperSize(context, *printing.paperSizes);
    if (!size || !shown(guard))
        co_return;
    input.identity = currentPrintedIdentity(*printing.preferences);
    const std::optional<QDate> dateOfBirth =
        patient.dateOfBirth ? std::optional<QDate>(patient.dateOfBirth->date()) : std::nullopt;
    // Another wait, hence another check of the view below. With no age as the result, the age
    // fields of the input keep their defaults.
    const std::optional<ClinicalAge> age = co_await printedPatientAgeFor(patient.id, ageOf(patient), dateOfBirth);
    if (!shown(guard))
        co_return;
    input.clinicName = printing.preferences->getClinicName().value_or(QString());
    input.doctorName = printing.preferences->getDoctorName();
    input.logo = sheetBrandLogoSvg();
    input.expiresAt = rx->expiresAt;
    if (age) {
        input.ageValue = age->value;
        input.ageInMonths = age->months;
    }
    input.gender = patient.gender;
    input.patientName = patient.fullName;
    input.signedAt = rx->signedAt;
    input.publicLink = ApiEndpoints::prescriptionPublicView(*rx->token);

    // Holds its own copies of input and clock, so it depends neither on this frame nor on the
    // environment. A call works on a fresh sheet and changes only the format.
    const SheetBuilderFn build = [input, clock](const PageFormat& format) {
        PrescriptionSheetInput sheet = input;
        sheet.format = format;
        return prescriptionSheet(sheet, *clock);
    };
    // Named, and the task bound before it is awaited: no copy may be built
    // inside the awaited call.
    const QString job = QStringLiteral("prescription-") + QString::number(rx->id);
    const PageFormat format = PageFormat::of(*size);
    PrintOutcome outcome = PrintOutcome::failed;
    try {
        QCoro::Task<PrintOutcome> printed = printing.printer->print(job, format, build, guard);
        outcome = co_await std::move(printed);
        // A cancelled dialog printed nothing.
        if (outcome == PrintOutcome::printed && analytics)
            analytics->capture(QStringLiteral("prescription_printed"),
                               AnalyticsProperties::patient(patient.id));
    } catch (...) {
        outcome = PrintOutcome::failed;
    }
    // Reports after the catch, so that a failed outcome and an exception share one message; other
    // outcomes show none. The texts are looked up again because the language may have changed
    // during the waits.
    if (outcome == PrintOutcome::failed && shown(guard))
        AppSnackbar::error(guard, prescriptionControlsL10n(guard).rxPrintFailed());
}

PrintButton::PrintButton(PrescriptionEnvironment& env, QWidget* parent) : QWidget(parent), env_(&env)
{
    setObjectName(QStringLiteral("printButton"));
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A widget holds one graphics effect, and here it is the glow; setFlags therefore switches
    // this effect on and off, and the disabled look is painted instead of coming from
    // setControlLook.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgba(brand::primaryGlow));
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(12);
    setGraphicsEffect(shadow);
    setFlags(false);
}

// Calls through graphicsEffect(), so the shadow must be set before; the constructor calls this
// last. The widget stays enabled for Qt in both cases, because tap() has to receive the press to
// explain whyNot.
void PrintButton::setFlags(bool enabled, RxShareBlock whyNot)
{
    enabled_ = enabled;
    whyNot_ = whyNot;
    graphicsEffect()->setEnabled(enabled);
    setAccessibleName(prescriptionControlsL10n(this).rxPrint());
    update();
}

void PrintButton::tap()
{
    if (!enabled_) {
        explainDisabled(this, whyNot_);
        return;
    }
    // The returned task can be dropped: a QCoro task starts at once and runs on by itself, and
    // printPrescription shows its own failure messages.
    printPrescription(this, *env_);
}

void PrintButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fg = Qt::white;
    if (enabled_) {
        paintBox(p, QRectF(rect()), 10, QColor::fromRgba(hovered_ ? brand::primaryDark : brand::primary));
    } else {
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.btnGhostBg(), pal.btnGhostBorder());
        fg = pal.mutedLight();
    }
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(QStringLiteral("printer"), 15, fg), RowPiece::gap(7),
              RowPiece::text(prescriptionControlsL10n(this).rxPrint(), qv2Text(this, {.size = 13, .weight = weight::bold, .color = fg}))});
}

void PrintButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    hovered_ = true;
    update();
}

void PrintButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    hovered_ = false;
    update();
}

void PrintButton::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    // A press that slides off the button before the release does not count as a tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        tap();
}

// ---------------------------------------------------------------- send

ShareButton::ShareButton(PrescriptionEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(&env), timerSource_(env.services().timers), tick_(*timerSource_)
{
    setObjectName(QStringLiteral("ShareButton"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    button_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { tap(); }, this);
    button_->setObjectName(QStringLiteral("shareButton"));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(button_);
    note_ = new QWidget(this);
    note_->setObjectName(QStringLiteral("shareCooldownNote"));
    auto* row = new QHBoxLayout(note_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, icons::clock(), QRectF(r), Qv2Palette::of(this).muted());
    }, note_);
    icon->setFixedSize(12, 12);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(styledLabel(prescriptionControlsL10n(parent).rxSendOnceNote(), qv2Text(parent, {.size = 11, .weight = weight::medium, .color = &Qv2Palette::muted,
                                                 .height = 1.35}), note_, {.wrap = true}),
                   1);
    note_->hide();
    col->addWidget(note_);
    connect(&env, &PrescriptionEnvironment::changed, this, [this] { refresh(); });
    refresh();
}

void ShareButton::setFlags(bool enabled, RxShareBlock whyNot)
{
    enabled_ = enabled;
    whyNot_ = whyNot;
    refresh();
}

// Derives the whole look from the bloc state and the clock, so the changed signal, setFlags and
// the one-second tick can call it in whatever order. For the label, a send in progress beats the
// countdown.
void ShareButton::refresh()
{
    const PrescriptionState& s = env_->prescriptions().state();
    const auto& l = prescriptionControlsL10n(this);
    const bool sending = s.actionStatus == PrescriptionActionStatus::inProgress && s.lastOp == PrescriptionOp::send;
    qint64 remainingMs = 0;
    // A disabled button does not count down, so outside a running send it shows the plain send
    // text, and its tap explains why it is off.
    if (enabled_ && s.lastSentAt) {
        const qint64 elapsed = s.lastSentAt->msecsTo(env_->now());
        remainingMs = std::max<qint64>(0, std::chrono::milliseconds(kCooldown).count() - elapsed);
    }
    countingDown_ = remainingMs > 0;
    // Started only when idle, so a refresh caused by a state change does not push the next tick
    // back.
    if (countingDown_ && !tick_.active())
        tick_.start(std::chrono::seconds(1), [this] { refresh(); });
    else if (!countingDown_)
        tick_.stop();

    QString label = l.rxSendToPatient();
    if (sending) {
        label = l.rxSending();
    } else if (countingDown_) {
        // Rounds up so the display does not reach 0:00 while time is left: 64200 ms gives 65
        // seconds, shown as 1:05, and the last millisecond still shows 0:01.
        const qint64 seconds = (remainingMs + 999) / 1000;
        const QString clock = QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
        label = l.rxResendIn() + StringLocalization::toLocalized(clock, locale());
    }
    button_->setLabel(label);
    button_->setAccessibleName(label);
    button_->setBusy(sending);
    setControlLook(button_, enabled_ || sending);
    note_->setVisible(countingDown_);
}

// Only the disabled case is explained. A running countdown, an operation in progress, a missing
// sign capability or a visit that is not loaded ends the tap silently.
void ShareButton::tap()
{
    if (!enabled_) {
        explainDisabled(this, whyNot_);
        return;
    }
    const PrescriptionState& s = env_->prescriptions().state();
    if (countingDown_ || s.actionStatus == PrescriptionActionStatus::inProgress)
        return;
    const ActiveVisitState state = env_->visitState();
    if (!visitCapabilities(state).has(kSign))
        return;
    const auto* page = state.get<ActiveVisitLoaded>();
    if (!page || !s.prescription)
        return;
    // The patient comes from the open visit and the visit id from the prescription. Age and gender
    // go along as optional values, left empty when the profile has none.
    env_->prescriptions().add(
        PrescriptionSendRequested{page->patient.id, s.prescription->visitId, ageOf(page->patient), genderOf(page->patient)});
}

// ---------------------------------------------------------------- revoke

RevokeButton::RevokeButton(PrescriptionEnvironment& env, QWidget* parent) : QWidget(parent), env_(&env)
{
    setObjectName(QStringLiteral("RevokeButton"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    button_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::danger, [this] { revoke(); }, this);
    button_->setObjectName(QStringLiteral("revokeButton"));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(button_);
    connect(&env, &PrescriptionEnvironment::changed, this, [this] { refresh(); });
    refresh();
}

void RevokeButton::refresh()
{
    const PrescriptionState& s = env_->prescriptions().state();
    const auto& l = prescriptionControlsL10n(this);
    const bool running = s.actionStatus == PrescriptionActionStatus::inProgress;
    // Two different things: while a send runs, running is true and busy false, so the button is
    // dimmed with its normal label; during its own revoke it keeps its full look and shows the
    // revoking text.
    const bool busy = running && s.lastOp == PrescriptionOp::revoke;
    // Revoking is destructive: only those who may sign are offered it, and
    // without a licence on file it says why it is off.
    const bool blocked = visitCapabilities(env_->visitState()).blockedByCredential(kSign);
    const QString label = busy ? l.rxRevoking() : l.rxRevoke();
    button_->setLabel(label);
    button_->setAccessibleName(label);
    button_->setBusy(busy);
    button_->setEnabled(busy || (!running && !blocked));
    setControlLook(button_, busy || (!running && !blocked));
    button_->setToolTip(blocked ? l.failurePhysicianRequired() : QString());
}

// Checks the state, asks, then checks again: the user may take a while in the dialog, and by then
// the visit or the prescription can be gone. The revoke itself is left to the bloc, which gets an
// event.
QCoro::Task<> RevokeButton::revoke()
{
    QPointer<RevokeButton> self(this);
    {
        // The block ends the life of this state copy before the wait, so the code below cannot use
        // outdated data by mistake.
        const ActiveVisitState state = env_->visitState();
        if (!state.get<ActiveVisitLoaded>() || !env_->prescriptions().state().prescription)
            co_return;
    }
    ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
        auto* dialog = new RevokeConfirmDialog(host);
        // Keeps 48 pixels of the window's width free: a window 360 wide gives 312, while one 1024
        // wide gives the full 400, the dialog's maximum.
        dialog->setMinimumWidth(qMin(400, host->window()->width() - 48));
        return dialog;
    };
    const std::optional<bool> answer = co_await showResponsiveModal<bool>(this, builder);
    // Closing the dialog without an answer counts as no. self is tested first, because env_ can be
    // used only while the button lives.
    if (!self || !answer.value_or(false))
        co_return;
    const ActiveVisitState state = env_->visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    const PrescriptionState& s = env_->prescriptions().state();
    if (!page || !s.prescription)
        co_return;
    env_->prescriptions().add(PrescriptionRevoked{page->patient.id, s.prescription->visitId});
}

// Decides nothing by itself: both buttons only finish the modal, with false or true. The texts and
// styles are taken from parent, which must not be null.
RevokeConfirmDialog::RevokeConfirmDialog(QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    setObjectName(QStringLiteral("RevokeConfirmDialog"));
    setMaximumWidth(400);
    const auto& l = prescriptionControlsL10n(parent);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* tile = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), 9, red.bg);
        paintIcon(p, QStringLiteral("circle-x|x-circle"), QRectF(r).adjusted(8.5, 8.5, -8.5, -8.5), red.fg);
    }, this);
    tile->setFixedSize(36, 36);
    head->addWidget(tile);
    head->addWidget(styledLabel(l.rxRevokeTitle(), qv2Text(parent, {.size = 16, .weight = weight::extraBold,
                                                                            .color = &Qv2Palette::heading}), this, {.wrap = true}),
                    1);
    col->addLayout(head);
    col->addSpacing(12);
    col->addWidget(styledLabel(l.rxRevokeBody(), qv2Text(parent, {.size = 13, .weight = weight::medium,
                                                                          .color = &Qv2Palette::muted, .height = 1.45}), this, {.wrap = true}));
    col->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = new Qv2RowButton(l.rxCancel(), std::nullopt, Qv2SecondaryKind::ghost, [this] { finishModal(this, false); },
                               this);
    cancel_->setObjectName(QStringLiteral("revokeCancelButton"));
    cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString label = l.rxRevoke();
    // The label is only painted here, so the accessible name is set separately below.
    auto* confirm = new Qv2HoverBox([this, label](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        // White on the solid danger red in dark: the pill's salmon is too light for it.
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(r), 10, pal.isDark() ? pal.danger() : pal.pillRed().fg);
        paintRow(p, this, QRectF(r), {RowPiece::text(label, qv2Text(this, {.size = 13.5, .weight = weight::bold,
                                                                             .color = QColor(Qt::white)}))});
    }, this);
    confirm->setObjectName(QStringLiteral("revokeConfirmButton"));
    confirm->setAccessibleName(label);
    confirm->setFixedHeight(40);
    confirm->setOnTap([this] { finishModal(this, true); });
    revoke_ = confirm;
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(revoke_, 1);
    col->addLayout(buttons);
}

} // namespace orv
