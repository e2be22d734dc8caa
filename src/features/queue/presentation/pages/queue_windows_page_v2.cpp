/*
 * Runs the queue page: a top bar with title, count, search and buttons above a body of cards, both
 * drawn from the state of one bloc. Events reach the bloc through send; its stateChanged returns
 * to onState, which compares the new state with what it remembers of the last one, so errors and
 * the blocked-access dialog appear once. Card actions enter at handleAction and lead to modals,
 * coroutines or bloc events. These can outlast the page, so callbacks and coroutines that come
 * back to it hold it in a QPointer. Attention changes, uploads and the minute tick redraw the body
 * without the top bar.
 */
#include "features/queue/presentation/pages/queue_windows_page_v2.h"

#include "features/clinical/presentation/entry/clinical_attention.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/app_snackbar.h"
#include "features/clinical/presentation/entry/clinical_openers.h"
#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_form.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "features/patients/presentation/entry/patient_attachment_upload_context.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/widgets/arrive_retry_dialog.h"
#include "features/queue/presentation/widgets/queue_arrive_existing_modal_v2.h"
#include "features/queue/presentation/widgets/queue_check_in.h"
#include "features/queue/presentation/widgets/queue_money_modals_v2.h"
#include "features/queue/presentation/widgets/queue_new_patient_modal_v2.h"
#include "features/queue/presentation/widgets/queue_search_field_v2.h"
#include "features/queue/presentation/pages/queue_page_body_v2.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/navigation/app_routes.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/modal_close.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

const AppLocalizations& queueWindowsPageV2Texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Null without a bloc as well as in any state other than loaded. The pointer leads into the bloc's
// own state, so don't keep it across a co_await or a later state change.
const QueueV2Loaded* queuePageLoadedOf(const QueueV2Bloc* bloc)
{
    return bloc ? std::get_if<QueueV2Loaded>(&bloc->state()) : nullptr;
}

// "Add patient": mint, darker while hovered, on a soft mint shadow.
Qv2HoverBox* makeAddButton(QWidget* parent)
{
    // The label is fixed when the button is made, and so is the width measured from it;
    // changeEvent therefore replaces the whole button when the language changes.
    const QString label = queueWindowsPageV2Texts(parent).queueAddPatient();
    const RowPieces pieces{RowPiece::icon(icons::plus(), 16, Qt::white), RowPiece::gap(7),
                           RowPiece::text(label, qv2Text(parent, {.size = 14, .weight = weight::bold,
                                                                  .color = QColor(Qt::white)}))};
    auto* button = new Qv2HoverBox([parent, pieces](QPainter& painter, const QRect& r, bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 12, QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
        paintRow(painter, parent, QRectF(r), pieces);
    }, parent);
    button->setObjectName(QStringLiteral("queueAddPatient"));
    // The measured row plus 32 for padding: a row 110 wide gives a button 142 wide.
    button->setFixedSize(int(measureRow(parent, pieces).width()) + 32, 44);
    auto* shadow = new QGraphicsDropShadowEffect(button);
    QColor mint = QColor::fromRgba(brand::primary);
    mint.setAlphaF(0.35);
    shadow->setColor(mint);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 4);
    button->setGraphicsEffect(shadow);
    return button;
}

} // namespace

// The timers, the clock and the bloc factory are used without a check and must be set in deps. The
// sheets and the check-in prompt get defaults here, and the uploads factory, preferences, picker
// and patient editor may be missing.
QueueWindowsPageV2::QueueWindowsPageV2(bool dark, QueuePageDeps deps, QWidget* parent)
    : QWidget(parent), dark_(dark), deps_(std::move(deps))
{
    setObjectName(QStringLiteral("QueueWindowsPageV2"));
    // Hooks left empty are filled in once, so the code further down calls them without testing.
    if (!deps_.promptCheckIn)
        deps_.promptCheckIn = promptQueueCheckIn;
    if (!deps_.checkInSheet)
        deps_.checkInSheet = showQueueCheckInSheet;
    if (!deps_.recordSheet)
        deps_.recordSheet = [](QWidget* context, std::optional<qint64> patient) -> QCoro::Task<> {
            return showClinicalRecordSheet(context, patient.value_or(0));
        };

    minuteTick_ = std::make_unique<ScopedTimer>(*deps_.timers);
    attention_ = new ClinicalAttentionProvider({QStringLiteral("check_in")}, this);
    uploads_ = deps_.uploads ? deps_.uploads() : nullptr;
    // Without a factory, or when it returns null, the page works without uploads; the other users
    // of uploads_ test it, and onUploads is connected only here.
    if (uploads_) {
        uploadScope_ = new PatientAttachmentUploadScope(uploads_.get(), this);
        connect(uploads_.get(), &StateHolderBase::stateChanged, this, &QueueWindowsPageV2::onUploads);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar();
    column->addWidget(topBar_);
    body_ = new QueuePageBodyV2([this](const QueueV2Event& e) {
                                    // A tap on the body closes an open search only.
                                    const QueueV2Loaded* s = queuePageLoadedOf(bloc_.get());
                                    // With nothing loaded or the search idle there is nothing to
                                    // close, so the event is dropped; other events pass straight
                                    // through.
                                    if (std::holds_alternative<QueueV2SearchCleared>(e) &&
                                        (!s || std::holds_alternative<QueueSearchIdle>(s->search)))
                                        return;
                                    send(e);
                                },
                                [this](QueueCardActionV2 action, const QueueEntry& entry) { handleAction(action, entry); },
                                *deps_.timers, this);
    column->addWidget(body_, 1);

    // Made after the top bar and the body, because onState and refresh write to both. Until this
    // line bloc_ is null, which the tests in send, refreshBody and changeEvent allow for.
    bloc_ = deps_.bloc();
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &QueueWindowsPageV2::onState);
    connect(attention_, &ClinicalAttentionProvider::changed, this, [this] { refreshBody(); });
    // Draws the bloc's initial state before it is started, so the page has content ahead of the
    // first stateChanged.
    refresh();
    bloc_->add(QueueV2Started{});
    scheduleMinuteTick();
}

void QueueWindowsPageV2::scheduleMinuteTick()
{
    // The cards run no clock: without a tick, a quiet queue's wait labels
    // and their tones would stand still. At the next minute of the clock.
    const qint64 ms = deps_.clock->now().toMSecsSinceEpoch();
    const qint64 minute = 60'000;
    // At 45,200 ms into a minute the delay is 14,800 ms; exactly on the minute it is a full
    // 60,000, so it is never 0 and the tick can't spin. Adding a minute before the second modulo
    // keeps the remainder non-negative for times before the epoch.
    const qint64 delay = minute - ((ms % minute) + minute) % minute;
    // Each tick works out the next delay from the clock again, so a late one does not push the
    // following ones off the minute.
    minuteTick_->start(std::chrono::milliseconds(delay), [this] {
        refreshBody();
        scheduleMinuteTick();
    });
}

QueueWindowsPageV2::~QueueWindowsPageV2()
{
    // Both are closed explicitly rather than left to their handles: pickAndUploadDocuments may
    // still hold its own handle to the uploads when the page goes.
    if (bloc_)
        bloc_->close();
    if (uploads_)
        uploads_->close();
}

// isHidden tells of the label's own flag, unlike isVisible, so the label is returned even while
// the page around it is not on screen.
QLabel* QueueWindowsPageV2::countLabel() const { return count_ && !count_->isHidden() ? count_ : nullptr; }

QLabel* QueueWindowsPageV2::reconnectingLabel() const
{
    return reconnecting_ && !reconnecting_->isHidden() ? reconnecting_ : nullptr;
}

void QueueWindowsPageV2::send(const QueueV2Event& event)
{
    if (bloc_)
        bloc_->add(event);
}

// False also while a parent widget is hidden. Coroutines ask this after a co_await, once their
// QPointer has shown that the page still exists, to avoid opening a dialog from a page the user
// has left.
bool QueueWindowsPageV2::stillShown() const { return isVisible(); }

void QueueWindowsPageV2::buildTopBar()
{
    // Builds the widgets only; the texts and colours of the labels, the divider and the refresh
    // tooltip follow in refreshTopBar. The add button is the exception and carries its own.
    topBar_ = new QWidget(this);
    keepSnackbarsBelow(topBar_);
    topBar_->setObjectName(QStringLiteral("queueTopBar"));
    auto* row = new QHBoxLayout(topBar_);
    row->setContentsMargins(28, 20, 28, 16);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = new QLabel(topBar_);
    title_->setObjectName(QStringLiteral("queueTitle"));
    title_->setTextFormat(Qt::PlainText);
    count_ = new QLabel(topBar_);
    count_->setObjectName(QStringLiteral("queueCount"));
    count_->setTextFormat(Qt::PlainText);
    // Its localized digits open with a direction mark, which Qt would read
    // as a left-to-right text.
    keepTextAtStartEdge(count_);
    reconnecting_ = new QLabel(topBar_);
    reconnecting_->setObjectName(QStringLiteral("queueReconnecting"));
    reconnecting_->setTextFormat(Qt::PlainText);
    // Hidden until refreshTopBar sees a loaded state that is reconnecting.
    reconnecting_->hide();
    titles->addWidget(title_);
    titles->addWidget(count_);
    titles->addWidget(reconnecting_);
    row->addLayout(titles);
    row->addSpacing(12);
    // The callbacks go by position: typed text, clearing, a tapped patient, a new patient. The
    // second and fourth have the same signature, so swapping them would still compile.
    search_ = new QueueSearchFieldV2(
        dark_,
        {[this](const QString& text) { send(QueueV2SearchChanged{text}); },
         [this] { clearSearch(); },
         [this](const Patient& patient) { handleResultTap(patient); },
         [this] {
             clearSearch();
             showNewPatientModal();
         }},
        *deps_.timers, topBar_);
    search_->setMaximumWidth(380);
    search_->setMinimumWidth(200);
    search_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field takes its full width first; what is left stays between it
    // and the buttons.
    row->addWidget(search_, 100, Qt::AlignVCenter);
    row->addStretch(1);
    help_ = new HelpSupportIconButton(44, deps_.help, topBar_);
    row->addWidget(help_);
    // Empties the field's text, then asks for a refresh in place of the QueueV2SearchCleared that
    // clearSearch sends.
    refresh_ = new Qv2RefreshButton(QString(), [this] {
        search_->clearText();
        send(QueueV2RefreshRequested{});
    }, false, topBar_);
    refresh_->setObjectName(QStringLiteral("queueRefresh"));
    row->addWidget(refresh_);
    divider_ = new QWidget(topBar_);
    divider_->setFixedSize(1, 28);
    row->addWidget(divider_);
    add_ = makeAddButton(topBar_);
    add_->setOnTap([this] { showNewPatientModal(); });
    row->addWidget(add_);
}

void QueueWindowsPageV2::clearSearch()
{
    // The field holds the text and the bloc the search state, so each has to be cleared.
    search_->clearText();
    send(QueueV2SearchCleared{});
}

void QueueWindowsPageV2::setDark(bool dark)
{
    if (dark == dark_)
        return;
    // dark_ must change before refresh, which reads it for the bar's style key and hands it to the
    // body. The search field keeps a theme of its own, and update repaints the page background.
    dark_ = dark;
    search_->setDark(dark);
    refresh();
    update();
}

void QueueWindowsPageV2::changeEvent(QEvent* e)
{
    // A locale change that arrives while the page is still being constructed is skipped, as the
    // constructor ends with its own refresh.
    if (e->type() == QEvent::LocaleChange && bloc_) {
        // The add button carries its label.
        auto* old = add_;
        add_ = makeAddButton(topBar_);
        add_->setOnTap([this] { showNewPatientModal(); });
        topBar_->layout()->replaceWidget(old, add_);
        // replaceWidget takes the old button out of the layout but does not delete it. Deletion
        // waits for the event loop, in case the button is still handling an event.
        old->deleteLater();
        refresh();
    }
    QWidget::changeEvent(e);
}

void QueueWindowsPageV2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qv2Palette(dark_).mainBg());
}

void QueueWindowsPageV2::refresh()
{
    refreshTopBar();
    refreshBody();
}

void QueueWindowsPageV2::refreshTopBar()
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = queueWindowsPageV2Texts(this);
    // Styles only change with the theme or the language; setting them again
    // for every state would restyle the bar on each frame of the live queue.
    const QString look = QString::number(dark_) + locale().name();
    // The key joins the theme flag and the locale name, as in "1en_US", so a change in either runs
    // this block. A text or style that depends on anything else would go stale in here and belongs
    // below it.
    if (look != topBarLook_) {
        topBarLook_ = look;
        applyTextStyle(title_, qv2Text(this, {.size = 26, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                              .letterSpacing = -0.6}));
        title_->setText(l10n.queuePageTitle());
        applyTextStyle(count_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::muted}));
        applyTextStyle(reconnecting_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = p.pillAmber().fg}));
        reconnecting_->setText(l10n.queueReconnecting());
        refresh_->setToolTip(l10n.queueRefresh());
        divider_->setStyleSheet(QStringLiteral("background: %1;").arg(p.divider().name(QColor::HexArgb)));
    }
    const QueueV2Loaded* s = queuePageLoadedOf(bloc_.get());
    // Without a loaded state there is no total to show, and countLabel returns null.
    count_->setVisible(s != nullptr);
    // The list shown may be old while the live channel is away.
    reconnecting_->setVisible(s && s->connectionStatus == QueueConnectionStatus::reconnecting);
    if (s)
        count_->setText(l10n.queuePatientCount(StringLocalization::toLocalized(QString::number(s->total), locale())));
    // Outside the loaded state the field is put back to an idle search, so no old results stay on
    // it.
    search_->setSearch(s ? s->search : QueueSearchState{QueueSearchIdle{}});
}

QueueCardContext QueueWindowsPageV2::contextFor(const QueueEntry& entry) const
{
    // Gathers what a card needs beyond its entry. It is built anew for each request, so the time
    // in it is current and wait labels move on with every redraw.
    QueueCardContext c;
    c.now = deps_.clock->now();
    c.timers = deps_.timers;
    const auto& scope = attention_->scope();
    // Kept apart from the label: a scope can exist while this patient needs nothing, and then
    // checkInLabel stays unset although hasAttentionScope is true.
    c.hasAttentionScope = scope.has_value();
    if (scope && entry.patientId && scope->needs(*entry.patientId))
        c.checkInLabel = scope->label(locale(), queueWindowsPageV2Texts(this).queueCheckInFallback());
    c.uploading = uploads_ && uploads_->state().isUploading(entry.patientId);
    return c;
}

void QueueWindowsPageV2::refreshBody()
{
    if (!bloc_)
        return;
    // The body gets the state, the theme and a way to ask for each entry's context, so one call
    // serves any of the three changing.
    body_->show(bloc_->state(), dark_, [this](const QueueEntry& e) { return contextFor(e); });
}

void QueueWindowsPageV2::onState()
{
    const QueueV2State& state = bloc_->state();
    const bool forbidden = std::holds_alternative<QueueV2ClinicForbidden>(state);
    // Only the step into the forbidden state counts: two such states in a row open one dialog,
    // while forbidden, loaded, forbidden opens two. wasForbidden_ has to be read before it is
    // overwritten on the next line.
    const bool enteredForbidden = forbidden && !wasForbidden_;
    wasForbidden_ = forbidden;
    const QueueV2Loaded* s = queuePageLoadedOf(bloc_.get());
    // One message per new action error, then the holder forgets it.
    const bool freshError = s && s->actionError && (!wasLoaded_ || lastActionError_ != s->actionError);
    // Remembered before refresh and the messages below, so a state change they might set off
    // compares against this state. An error that stays across several states is shown once; after
    // a state without it, lastActionError_ is empty and the same error shows again.
    wasLoaded_ = s != nullptr;
    lastActionError_ = s ? s->actionError : std::nullopt;
    refresh();
    if (enteredForbidden) {
        // On the window: the same refusal clears the clinic, and the shell
        // with this page is built again under the dialog.
        auto go = deps_.navigation.go;
        // The callback holds its own copy of go and not this page, which may be gone by the time
        // the button is tapped.
        showQueueClinicForbiddenDialog(this, dark_, [go] {
            if (go)
                go(AppRoutes::clinicPicker);
        });
    }
    if (freshError) {
        AppSnackbar::error(this, FailureResolver::toMessage(*s->actionError, queueWindowsPageV2Texts(this)));
        QPointer<QueueV2Bloc> bloc = bloc_.get();
        // Deferred to the next turn of the event loop, so the bloc doesn't receive a new event in
        // the middle of announcing a state. The timer is dropped with the page, and the QPointer
        // covers a bloc that went first.
        QTimer::singleShot(0, this, [bloc] {
            if (bloc)
                bloc->add(QueueV2ActionErrorDismissed{});
        });
    }
}

std::pair<AppSnackbarVariant, QString> QueueWindowsPageV2::uploadResultMessage(int ok, int failed,
                                                                              const AppLocalizations& l10n,
                                                                              const QLocale& locale)
{
    // Digits go into the messages in the locale's own form, as in the patient count.
    const auto n = [&locale](int v) { return StringLocalization::toLocalized(QString::number(v), locale); };
    if (failed == 0)
        return {AppSnackbarVariant::success, ok == 1 ? l10n.queueUploadedOne() : l10n.queueUploadedMany(n(ok))};
    // 2 uploaded and 1 failed gives a warning with 2 and 3: the second number is the total, not
    // the failures. With none uploaded the error below counts the failures, with a separate text
    // for exactly one.
    if (ok > 0)
        return {AppSnackbarVariant::warning, l10n.queueUploadedPartial(n(ok), n(ok + failed))};
    return {AppSnackbarVariant::error, failed == 1 ? l10n.queueUploadFailedOne() : l10n.queueUploadFailedAll(n(failed))};
}

void QueueWindowsPageV2::onUploads()
{
    const auto& result = uploads_->state().lastResult;
    // stateChanged also comes for changes that leave lastResult alone; comparing with the last one
    // seen keeps the message from repeating.
    if (result && result != lastUpload_) {
        const auto [variant, message] = uploadResultMessage(result->ok, result->failed, queueWindowsPageV2Texts(this), locale());
        AppSnackbar::show(this, variant, message);
    }
    // An empty result is stored too, so if the state clears lastResult between two uploads, an
    // equal outcome afterwards counts as new.
    lastUpload_ = result;
    refreshBody();
}

// ---- card actions ------------------------------------------------------------------

void QueueWindowsPageV2::handleAction(QueueCardActionV2 action, const QueueEntry& entry)
{
    // Coroutines started from this switch are not awaited: a QCoro task begins at once and runs on
    // after its handle is dropped. The page's own coroutines take the entry by value for that
    // reason, as this reference may end before they do.
    switch (action) {
    case QueueCardActionV2::arrive:
        // An entry without a patient has to be matched to one first; the modal then carries out
        // the arrival.
        if (!entry.patientId)
            showArriveExistingModal(entry);
        else
            arriveAndPrompt(entry);
        return;
    case QueueCardActionV2::pay:
        // Without preferences the payment starts from a fee of 0.
        showPaymentModal(entry, deps_.preferences ? deps_.preferences->getDefaultVisitFee() : 0);
        return;
    // The names cross here: starting a visit sends the bloc's call action, while the card's own
    // call action below opens the contact dialog and leaves the queue alone.
    case QueueCardActionV2::startVisit:
        send(QueueV2EntryActionRequested{entry.id, QueueV2Action::call});
        return;
    case QueueCardActionV2::viewVisit:
        openVisitFromQueue(deps_.navigation, entry);
        return;
    case QueueCardActionV2::endVisit:
        confirmEndQueueVisit(this, deps_.endVisit, entry);
        return;
    case QueueCardActionV2::call:
        showModalCall(entry);
        return;
    case QueueCardActionV2::edit:
        showEditPatientBasicInfo(entry);
        return;
    case QueueCardActionV2::remove:
        showRemoveModal(entry);
        return;
    case QueueCardActionV2::refund:
        showRefundModal(entry);
        return;
    // Vitals need a patient to be recorded for, so the tap does nothing without one; the check-in
    // sheet takes the missing patient as it is.
    case QueueCardActionV2::recordVitals:
        if (entry.patientId)
            deps_.recordSheet(this, entry.patientId);
        return;
    case QueueCardActionV2::checkIn:
        deps_.checkInSheet(this, entry.patientId);
        return;
    case QueueCardActionV2::uploadDocument:
        pickAndUploadDocuments(entry);
        return;
    }
}

QCoro::Task<> QueueWindowsPageV2::arriveAndPrompt(QueueEntry entry)
{
    QPointer<QueueWindowsPageV2> self(this);
    QueueV2Bloc* bloc = bloc_.get();
    // Busy already: this arrival is dropped, and the request in flight is
    // not this one to prompt after.
    const QueueV2Loaded* s = queuePageLoadedOf(bloc);
    // Read before the event is sent, since handling it may put this very id among the mutating
    // ones and make a free entry look busy.
    const bool free = s && !s->mutatingIds.contains(entry.id);
    send(QueueV2ArriveRequested{entry.id});
    if (!free)
        co_return;
    const std::optional<qint64> patient = co_await awaitArrivedPatient(bloc, entry.id);
    // The page may have been destroyed or left during the wait. self is tested first because
    // stillShown needs a living page.
    if (!self || !self->stillShown())
        co_return;
    co_await self->promptAfterArrival(patient);
}

QCoro::Task<> QueueWindowsPageV2::promptAfterArrival(std::optional<qint64> patientId)
{
    // Copied into the coroutine's frame: the callable in deps_ would be destroyed with the page
    // while its own coroutine may still be suspended.
    auto flow = deps_.promptCheckIn;
    co_await flow(this, patientId);
}

// A walk-in checked in: the clinical prompt, then its payment.
QCoro::Task<> QueueWindowsPageV2::checkInContinuation(QueueEntry entry)
{
    QPointer<QueueWindowsPageV2> self(this);
    auto flow = deps_.promptCheckIn;
    // Awaited to its end, so the payment modal doesn't open on top of the prompt. If the page was
    // left meanwhile, no payment is offered.
    co_await flow(this, entry.patientId);
    if (!self || !self->stillShown())
        co_return;
    const qint64 fee = self->deps_.preferences ? self->deps_.preferences->getDefaultVisitFee() : 0;
    self->showPaymentModal(entry, fee);
}

void QueueWindowsPageV2::showModalCall(const QueueEntry& entry)
{
    // An empty gender is passed on as absent, not as an empty string.
    const std::optional<QString> gender = entry.gender.isEmpty() ? std::nullopt : std::optional<QString>(entry.gender);
    showContactCallModal(this, gender, entry.fullName, entry.phone, queueWindowsPageV2Texts(this).queueContactTitle(), deps_.contact);
}

void QueueWindowsPageV2::showRemoveModal(const QueueEntry& entry)
{
    QueueV2Bloc* bloc = bloc_.get();
    const bool dark = dark_;
    // The builder captures by reference and so has to run before openFilling returns; what the
    // modal keeps is passed by value. The modals below are built the same way.
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        return new RemoveModalV2(bloc, entry, dark, closingModalOf(host), host);
    });
}

void QueueWindowsPageV2::showPaymentModal(const QueueEntry& entry, qint64 defaultFee)
{
    QPointer<QueueWindowsPageV2> self(this);
    QPointer<QueueV2Bloc> bloc = bloc_.get();
    const bool dark = dark_;
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        // Two ways out: the first callback closes without a payment, the second after one was
        // recorded.
        return new PaymentModalV2(
            bloc, entry, defaultFee, dark,
            [host, bloc] {
                // Closing also withdraws the pay error, so a failed attempt is not left in the
                // bloc's state after its dialog is gone.
                if (bloc)
                    bloc->add(QueueV2PayErrorDismissed{});
                closingModalOf(host)();
            },
            closingModalOf(host, [self] {
                // Shown on the page rather than in the modal, which is closing, and skipped if the
                // page is gone.
                if (self)
                    AppSnackbar::success(self, queueWindowsPageV2Texts(self).queuePaymentRecorded());
            }),
            host);
    });
}

void QueueWindowsPageV2::showRefundModal(const QueueEntry& entry)
{
    QPointer<QueueWindowsPageV2> self(this);
    QPointer<QueueV2Bloc> bloc = bloc_.get();
    const bool dark = dark_;
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        // Follows showPaymentModal, with its own error event and success text and no fee to pass.
        return new RefundModalV2(
            bloc, entry, dark,
            [host, bloc] {
                if (bloc)
                    bloc->add(QueueV2RefundErrorDismissed{});
                closingModalOf(host)();
            },
            closingModalOf(host, [self] {
                if (self)
                    AppSnackbar::success(self, queueWindowsPageV2Texts(self).queueRefundCompleted());
            }),
            host);
    });
}

void QueueWindowsPageV2::showArriveExistingModal(const QueueEntry& entry)
{
    QPointer<QueueWindowsPageV2> self(this);
    QueueV2Bloc* bloc = bloc_.get();
    const bool dark = dark_;
    auto search = deps_.search;
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        return new QueueArriveExistingModalV2(bloc, search, entry, dark, closingModalOf(host), std::nullopt, false,
                                              false,
                                              [host, self](const QueueEntry& arrived) {
                                                  // The modal is closed before the prompt starts, so
                                                  // the two don't stack. An arrival from a booking
                                                  // gets the prompt alone, whereas showWalkInChooser
                                                  // goes on to payment.
                                                  closingModalOf(host)();
                                                  if (self)
                                                      self->promptAfterArrival(arrived.patientId);
                                              },
                                              host);
    });
}

void QueueWindowsPageV2::showWalkInChooser(const QueueEntry& entry, const QList<Patient>& candidates, bool lookupFailed)
{
    QPointer<QueueWindowsPageV2> self(this);
    QueueV2Bloc* bloc = bloc_.get();
    const bool dark = dark_;
    auto search = deps_.search;
    // No candidates becomes "no list" instead of an empty one; lookupFailed separately tells the
    // modal whether the lookup went wrong.
    const std::optional<QList<Patient>> matches =
        candidates.isEmpty() ? std::nullopt : std::optional<QList<Patient>>(candidates);
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        // Same modal as in showArriveExistingModal, but with the matches, the lookup result and
        // true for the flag after it.
        return new QueueArriveExistingModalV2(bloc, search, entry, dark, closingModalOf(host), matches, lookupFailed,
                                              true,
                                              [host, self](const QueueEntry& arrived) {
                                                  closingModalOf(host)();
                                                  if (self)
                                                      self->checkInContinuation(arrived);
                                              },
                                              host);
    });
}

void QueueWindowsPageV2::showArriveRetryDialog(const QueueArriveRetry& retry)
{
    QPointer<QueueWindowsPageV2> self(this);
    QueueV2Bloc* bloc = bloc_.get();
    const bool dark = dark_;
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        // Three outcomes, each closing the dialog first: an arrival continues with the prompt and
        // payment like any walk-in, while a booking for later or one that is gone ends with an
        // info message on the page.
        return new ArriveRetryDialog(
            bloc, retry.entryId, retry.patientId, dark,
            [host, self](const QueueEntry& arrived) {
                closingModalOf(host)();
                if (self)
                    self->checkInContinuation(arrived);
            },
            closingModalOf(host, [self] {
                if (self)
                    AppSnackbar::info(self, queueWindowsPageV2Texts(self).queueBookedLater());
            }),
            closingModalOf(host, [self] {
                if (self)
                    AppSnackbar::info(self, queueWindowsPageV2Texts(self).queueBookingGone());
            }),
            host);
    });
}

void QueueWindowsPageV2::showNewPatientModal() { openWalkInModal(std::nullopt); }

void QueueWindowsPageV2::handleResultTap(const Patient& patient) { openWalkInModal(patient); }

// The walk-in dialog; a found patient's outcome first empties the search.
void QueueWindowsPageV2::openWalkInModal(std::optional<Patient> patient)
{
    // One dialog serves both entrances: the add button passes no patient and leaves the seed
    // empty, a tapped search result fills it with id, name, phone and gender.
    QPointer<QueueWindowsPageV2> self(this);
    QueueV2Bloc* bloc = bloc_.get();
    const bool dark = dark_;
    const bool fromSearch = patient.has_value();
    std::optional<NewPatientSeed> seed;
    if (patient)
        seed = NewPatientSeed{patient->id, patient->fullName, patient->phone, patient->gender};
    auto preferences = deps_.preferences;
    ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        // Shared by the three outcomes but not by onClose: closing the dialog without a result
        // leaves the search as it was, so another result can be tapped.
        const auto before = [self, fromSearch] {
            if (self && fromSearch)
                self->clearSearch();
        };
        NewPatientModalV2::Callbacks callbacks;
        callbacks.onClose = closingModalOf(host);
        callbacks.onCreated = [host, self, before](const QueueEntry& created) {
            before();
            closingModalOf(host)();
            if (self)
                self->checkInContinuation(created);
        };
        callbacks.onArriveRetry = [host, self, before](const QueueArriveRetry& retry) {
            before();
            closingModalOf(host)();
            if (self)
                self->showArriveRetryDialog(retry);
        };
        callbacks.onDisambiguation = [host, self, before](const QueueEntry& entry, const QList<Patient>& candidates,
                                                          bool lookupFailed) {
            before();
            closingModalOf(host)();
            if (!self)
                return;
            // Tells the bloc that this outcome has been taken up before the chooser opens on the
            // same bloc.
            self->send(QueueV2WalkInDisambiguationConsumed{});
            self->showWalkInChooser(entry, candidates, lookupFailed);
        };
        return new NewPatientModalV2(bloc, preferences, dark, std::move(callbacks), seed, host);
    });
}

void QueueWindowsPageV2::showEditPatientBasicInfo(const QueueEntry& entry)
{
    // Needs a patient to edit and a factory for the form's dependencies; without either the tap
    // does nothing.
    if (!entry.patientId || !deps_.editPatient)
        return;
    QPointer<QueueV2Bloc> bloc = bloc_.get();
    // On saving, the new details are patched into the bloc's state, so the cards need no reload.
    // The callback uses the bloc alone, which is why it guards that and not the page.
    showEditPatientBasicInfoModal(
        this, deps_.editPatient(), entry.fullName, entry.genderForInput(),
        [bloc](const PatientProfile& saved) {
            if (!bloc)
                return;
            std::optional<int> age;
            // An absent age stays absent in the patch instead of turning into 0.
            if (saved.age)
                age = int(*saved.age);
            bloc->add(QueueV2PatientInfoPatched{saved.id, saved.fullName, saved.phone, age, saved.gender});
        },
        *entry.patientId, entry.phone);
}

QCoro::Task<> QueueWindowsPageV2::pickAndUploadDocuments(QueueEntry entry)
{
    if (!entry.patientId || !deps_.picker)
        co_return;
    QPointer<QueueWindowsPageV2> self(this);
    const qint64 patientId = *entry.patientId;
    // A handle of its own, so the picker lives through the wait even if the page and its deps_ do
    // not.
    auto picker = deps_.picker;
    QList<PickedDocument> picked;
    bool failed = false;
    // The handler only notes the failure. Whether the page still exists has to be settled first,
    // and that check below serves both outcomes.
    try {
        picked = co_await pickPatientDocuments(*picker, this);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // The error message needs a page on screen; chosen files are uploaded even if the page is
        // hidden by now, as long as it exists.
        if (self->stillShown())
            AppSnackbar::error(self, queueWindowsPageV2Texts(self).queuePickerFailed());
        co_return;
    }
    // An empty list means nothing was chosen, which ends quietly without a message.
    if (picked.isEmpty() || !self->uploads_)
        co_return;
    // The local handle keeps the upload holder alive until upload finishes, should the page be
    // destroyed meanwhile. The outcome is not read here: it arrives through stateChanged in
    // onUploads.
    auto uploads = self->uploads_;
    co_await uploads->upload(patientId, picked);
}

} // namespace orv
