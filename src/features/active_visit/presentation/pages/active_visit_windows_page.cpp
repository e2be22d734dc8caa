/*
 * Shows one patient's visit as a page that swaps between a loading skeleton, a failure view with a
 * retry and a loaded layout of columns. The constructor connects the state holders, draws the
 * present state and only then asks the bloc to start; from there onState() turns new states into
 * widgets. A new state for the same patient updates the loaded layout in place, while another
 * patient gets a new layout. User actions travel the other way, as events added to the bloc.
 * Leaving the page and ending a visit are coroutines that wait for an answer, so they check that
 * the page still exists before going on.
 */
#include "features/active_visit/presentation/pages/active_visit_windows_page.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/active_visit/presentation/entry/visit_page_lookup.h"
#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_picker.h"
#include "features/active_visit/presentation/widgets/attachments_panel/attachments_panel.h"
#include "features/active_visit/presentation/widgets/patient_column/patient_column.h"
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/previous_visits_reference_sheet.h"
#include "features/active_visit/presentation/widgets/visit_title_dialogs.h"
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/active_visit/presentation/widgets/workspace_column/workspace_column.h"
#include "features/active_visit/presentation/widgets/visit_top_bar.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "features/queue/domain/usecases/queue_use_cases.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"
#include "features/visit_notes/presentation/entry/visit_notes_scope.h"

#include "core/analytics/analytics_service.h"
#include "core/attachments/open_attachment.h"
#include "core/config/build_config.h"
#include "core/di/service_locator.h"
#include "core/platform/url_launcher.h"
#include "core/services/clinic_preferences_service.h"
#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/unsaved_work_dialog.h"
#include "core/widgets/visit_draft_registry.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

const AppLocalizations& l10n(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// The whole text has to be a number: "12" gives 12, while "12a" and an empty text give none, so a
// malformed route parameter is not read as 0.
std::optional<qint64> integer(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// "Current Visit": white on the accent green, a red dot before the text; it
// breathes (1.8 s each way) with a green glow and the dot's opacity.
class CurrentVisitGlowButton final : public Qv2Hover {
public:
    CurrentVisitGlowButton(const QString& label, bool dark, std::function<void()> onTap, QWidget* parent)
        : Qv2Hover(parent), label_(label), dark_(dark)
    {
        setObjectName(QStringLiteral("currentVisitButton"));
        setAccessibleName(label);
        setOnTap(std::move(onTap));
        setTapCursor(Qt::PointingHandCursor);
        // The visible box is 44 high and the widget 60, because a widget cannot paint outside its
        // own rectangle and the glow needs 8 pixels on each side.
        setFixedHeight(44 + 2 * kGlow);
        // With motion switched off no animation is made and breath_ stays null, which breathing()
        // and paintEvent() both check for.
        if (Motion::enabled()) {
            breath_ = new QVariantAnimation(this);
            breath_->setStartValue(0.0);
            breath_->setEndValue(1.0);
            // One loop covers both directions, 3600 ms in all; paintEvent() folds it into a rise
            // and a fall.
            breath_->setDuration(2 * 1800);
            breath_->setLoopCount(-1);
            connect(breath_, &QVariantAnimation::valueChanged, this, [this] { update(); });
            breath_->start();
        }
        setProperty("breathing", breath_ != nullptr);
    }
    bool breathing() const { return breath_ && breath_->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Out and back, eased in and out.
        const double v = breath_ ? breath_->currentValue().toDouble() : 1.0;
        // Folds the running value into a triangle: 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5
        // again and 1 gives 0. The end therefore meets the start and the endless loop shows no
        // jump.
        const double phase = v < 0.5 ? 2 * v : 2 - 2 * v;
        const double t = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(phase);
        const QColor green = QColor::fromRgba(brand::primary);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
        const double spread = (dark_ ? 8.0 : 5.0) * t;
        const double strength = dark_ ? 0.45 : 0.3;
        // The glow is three translucent boxes, painted from the widest to the narrowest. At full
        // breath on dark, the outer one grows by 8 at opacity 0.45 / 4, about 0.11, and the inner
        // one by about 2.7 at 0.45 / 2, about 0.23, so it fades outwards. The largest spread
        // equals kGlow; a larger one would be cut off at the widget's edge.
        for (int i = 3; i >= 1; --i) {
            const double grow = spread * i / 3.0;
            paintBox(p, box.adjusted(-grow, -grow, grow, grow), 10 + grow, withOpacity(green, strength * t / (i + 1)));
        }
        // Painted after the glow, so that the solid box covers the rings' inner parts.
        paintBox(p, box, 10, hovered() ? QColor::fromRgba(brand::primaryDark) : green);
        const QColor red = Qv2Palette(dark_).danger();
        paintRow(p, this, box,
                 {RowPiece::dot(7, withOpacity(red, 0.5 + 0.5 * t)), RowPiece::gap(8),
                  RowPiece::text(label_, qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = QColor(Qt::white)}))});
    }

private:
    static constexpr int kGlow = 8;
    QString label_;
    bool dark_;
    QVariantAnimation* breath_ = nullptr;
};

// A plain panel in one colour with an optional line on its start side.
class Panel final : public QWidget {
public:
    Panel(QColor fill, std::optional<QColor> startBorder, QWidget* parent)
        : QWidget(parent), fill_(fill), border_(startBorder)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fill_);
        if (border_) {
            // The start side is the right edge in a right-to-left layout, so the line moves there
            // with the text direction.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            p.fillRect(QRect(rtl ? width() - 1 : 0, 0, 1, height()), *border_);
        }
    }

private:
    QColor fill_;
    std::optional<QColor> border_;
};

} // namespace

// Turns a route into the page's arguments, or none when the route is another one or lacks what the
// page needs. A queue entry's route carries no patient id in its path, so it depends on the seed;
// a patient's route has the id in its path and takes the seed only as an extra.
std::optional<ActiveVisitPageArgs> activeVisitPageArgs(const RouteState& route)
{
    // The pointer form of any_cast gives null when the extra is empty or of another type, where
    // the reference form would throw.
    const VisitPatientSeed* seed = std::any_cast<VisitPatientSeed>(&route.extra);
    if (route.name == QLatin1String("active-visit")) {
        const auto entry = integer(route.pathParameters.value(QStringLiteral("queueEntryId")));
        if (!entry || !seed)
            return std::nullopt;
        return ActiveVisitPageArgs{entry, seed->patientId, false, *seed};
    }
    if (route.name == QLatin1String("patient-visits")) {
        const auto patient = integer(route.pathParameters.value(QStringLiteral("patientId")));
        if (!patient)
            return std::nullopt;
        return ActiveVisitPageArgs{std::nullopt, *patient, true,
                                   seed ? std::optional<VisitPatientSeed>(*seed) : std::nullopt};
    }
    return std::nullopt;
}

ActiveVisitWindowsPage::ActiveVisitWindowsPage(ActiveVisitPageArgs args, std::shared_ptr<ActiveVisitBloc> bloc,
                                               std::shared_ptr<PrescriptionBloc> prescriptions,
                                               ActiveVisitPageServices services, bool dark, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), bloc_(std::move(bloc)), prescriptions_(std::move(prescriptions)),
      services_(std::move(services)), dark_(dark)
{
    setObjectName(QStringLiteral("ActiveVisitWindowsPage"));
    // Marked before onState() builds any content, so a widget of the page that looks for the state
    // holder finds it from the start.
    markVisitPage(this, bloc_.get());
    setFocusPolicy(Qt::StrongFocus);
    // It holds the focus for the page's keys: a page, as a screen reader
    // tells it, while its content loads too.
    setAccessibleRoleOf(this, QAccessible::Pane);
    nameByText(this, [this] { return AppLocalizations::of(locale()).visitCurrentVisitTitle(); });
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qv2Palette(dark).mainBg());
    setPalette(pal);
    // The registry and the stack must both exist before onState() runs below: it marks the
    // attachments slot on the one and puts its views into the other.
    drafts_ = new VisitDraftRegistry(this);
    new VisitDraftScope(drafts_, this);
    leaveGuard_ = LeaveGuard::forVisitDrafts(this, drafts_);
    stack_ = new QStackedLayout(this);
    // The page filters its own events, so eventFilter() sees its back keys and mouse button before
    // the normal handlers do.
    installEventFilter(this);

    connect(bloc_.get(), &StateHolderBase::stateChanged, this, [this] { onState(); });
    new VisitTitleNoticeListener(*bloc_, this);
    connect(prescriptions_.get(), &StateHolderBase::stateChanged, this, [this] {
        // Link 2: a successful action puts its prescription into the page.
        const auto& s = prescriptions_->state();
        const int status = int(s.actionStatus);
        // Only the step into success counts. Going from a running action to success sends one
        // upsert; a later state that still says success, changed for some other reason, sends
        // none.
        const bool changed = status != lastActionStatus_;
        lastActionStatus_ = status;
        if (changed && s.actionStatus == PrescriptionActionStatus::success && s.prescription)
            bloc_->add(ActiveVisitPrescriptionUpserted{*s.prescription});
    });
    // An answer for a visit the page no longer shows is still kept under its visit.
    connect(prescriptions_.get(), &PrescriptionBloc::prescriptionSaved, this,
            [this](const Prescription& p) { bloc_->add(ActiveVisitPrescriptionUpserted{p}); });
    // Quitting tears the window down around the page: the queue's last count
    // (its page closing first) must not rebuild widgets in a window being destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { closeHolders(); });
    // The signals report only later changes, so the state the bloc already has is drawn by hand.
    // The start event follows once everything is connected, so no state it causes is missed.
    onState();
    bloc_->add(ActiveVisitStarted{args_.queueEntryId, args_.patientId, args_.openedFromPatientVisits, args_.seed});
}

// Reached on quit and again from the destructor, so the same holders can be closed twice. The
// visits table exists only if a layout asked for it.
void ActiveVisitWindowsPage::closeHolders()
{
    bloc_->close();
    prescriptions_->close();
    if (visitsTable_)
        visitsTable_->close();
}

ActiveVisitWindowsPage::~ActiveVisitWindowsPage()
{
    // The drafts are disposed of and the holders closed while the page's child widgets still
    // exist; QWidget deletes those only after this body has run.
    drafts_->dispose();
    closeHolders();
}

PreviousVisitsReferenceSheet* ActiveVisitWindowsPage::previousVisitsSheet() const
{
    // The view's name decides, not the pointer alone: a replaced view is deleted later, so the
    // member can for a while still point at a sheet that is on its way out. The next two getters
    // follow the same rule.
    return view_ == QLatin1String("loaded") ? sheet_.data() : nullptr;
}

VisitsTableCubit* ActiveVisitWindowsPage::visitsTable()
{
    // Made and loaded on first use and then kept, so a rebuilt layout gets the same table without
    // a second load. Without a factory the result is null and the layout has no sheet.
    if (!visitsTable_ && services_.visitsTable) {
        visitsTable_ = services_.visitsTable();
        visitsTable_->load(args_.patientId);
    }
    return visitsTable_.get();
}

PatientColumn* ActiveVisitWindowsPage::patientColumn() const
{
    return view_ == QLatin1String("loaded") ? patientColumn_.data() : nullptr;
}

WorkspaceColumn* ActiveVisitWindowsPage::workspace() const
{
    return view_ == QLatin1String("loaded") ? workspace_.data() : nullptr;
}

// Makes `view` the visible one and retires the view before it. The new one goes in first, so the
// stack is not left empty between the two.
void ActiveVisitWindowsPage::showView(QWidget* view, const QString& name)
{
    QWidget* old = current_;
    current_ = view;
    view_ = name;
    stack_->addWidget(view);
    stack_->setCurrentWidget(view);
    if (old) {
        stack_->removeWidget(old);
        old->hide();
        // Deletion waits for the event loop, so a handler still running in one of the old view's
        // widgets does not lose its object midway.
        old->deleteLater();
    }
}

// Picks the view for the present state. A loaded page is updated or built, a failure gets a fresh
// view each time, and the initial and loading states share one skeleton.
void ActiveVisitWindowsPage::onState()
{
    // Once the window has been closed its teardown can still stir the holder
    // (the queue's count dropping as the queue goes); nothing is built into
    // a window on its way out.
    if (const QWidget* w = window(); w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())
        return;
    // Held as a copy, which shares ownership of the value: `page` below points into it and stays
    // valid even if an event added here makes the bloc move on to another state.
    const ActiveVisitState state = bloc_->state();
    if (const auto* page = state.get<ActiveVisitLoaded>()) {
        // Link 1: a new selection loads its prescription.
        const std::optional<qint64> selected = page->selectedVisitId;
        // sentSelection_ has two levels: the outer one tells whether a loaded page has been
        // handled since the last reset, the inner one which visit was selected, possibly none.
        const std::optional<qint64> previous = sentSelection_.value_or(std::nullopt);
        const bool first = !sentSelection_;
        sentSelection_ = selected;
        // A first page with no selection sends nothing, a first page with visit 7 sends its
        // prescription, and 7 followed by 7 sends nothing. Going from 7 to none is a change and
        // does send, so the holder does not keep the old visit's prescription.
        if ((first && selected) || (!first && selected != previous))
            prescriptions_->add(PrescriptionLoaded{page->selectedPrescription()});
        // A picked file that waits or failed is lost with the page; one
        // uploading runs to its end without it.
        const bool unsentFiles = std::any_of(page->pendingAttachments.cbegin(), page->pendingAttachments.cend(),
                                             [](const PendingAttachment& a) { return a.status != AttachmentUploadStatus::uploading; });
        // Set on every loaded state, with false as well, so the slot is cleared once the last
        // waiting or failed file is gone.
        drafts_->setDirty(VisitDraftSlot::attachments, unsentFiles);
        // Updating in place keeps the tab widgets and what was typed into them. It is allowed only
        // for the patient the layout was built for, since its scope and columns belong to that
        // patient.
        if (view_ == QLatin1String("loaded") && workspace_ && loadedPatient_ == page->patient.id)
            updateLoaded(*page);
        else
            showView(loadedLayout(*page), QStringLiteral("loaded"));
        return;
    }
    // Forgets the sent selection, so that after a reload the next loaded page counts as the first
    // and sends its prescription again, even for the same visit.
    sentSelection_.reset();
    if (const auto* failed = state.get<ActiveVisitLoadFailed>()) {
        showView(failedView(*failed), QStringLiteral("failed"));
        return;
    }
    // A skeleton already on show is kept, so its pulsing does not start over when the initial
    // state turns into loading.
    if (view_ != QLatin1String("skeleton"))
        showView(skeleton(), QStringLiteral("skeleton"));
}

// Builds the grey outline of the loaded page: a bar on top and three columns below, of which the
// middle one takes the spare width.
QWidget* ActiveVisitWindowsPage::skeleton()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("visitLoadingSkeleton"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(view);
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 16, 0);
    // Closes directly and reports no visit, without the leave guard that the loaded page's back
    // button goes through.
    barRow->addWidget(new VisitBackButton(dark_, [this] { if (services_.close) services_.close(std::nullopt); }, bar));
    barRow->addStretch(1);
    barRow->addWidget(new PulsingBlock(dark_, {120, 28}, 14, bar));
    barRow->addSpacing(8);
    barRow->addWidget(new PulsingBlock(dark_, {100, 28}, 14, bar));
    barRow->addStretch(1);
    barRow->addSpacing(120);
    column->addWidget(bar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto block = [this](QWidget* parent, int w, int h) { return new PulsingBlock(dark_, {w, h}, 8, parent); };
    auto* start = new QWidget(view);
    start->setFixedWidth(280);
    auto* startColumn = new QVBoxLayout(start);
    startColumn->setSpacing(10);
    startColumn->addWidget(block(start, 200, 22));
    startColumn->addWidget(block(start, 140, 14));
    startColumn->addWidget(block(start, 120, 14));
    startColumn->addWidget(block(start, 80, 12));
    startColumn->addWidget(block(start, 0, 40));
    startColumn->addWidget(block(start, 0, 40));
    startColumn->addStretch(1);
    row->addWidget(start);
    auto* middle = new QWidget(view);
    auto* middleColumn = new QVBoxLayout(middle);
    auto* tabs = new QHBoxLayout;
    for (int i = 0; i < 4; ++i)
        tabs->addWidget(block(middle, 80, 32));
    tabs->addStretch(1);
    middleColumn->addLayout(tabs);
    middleColumn->addWidget(new PulsingBlock(dark_, {}, 12, middle), 1);
    row->addWidget(middle, 1);
    auto* end = new QWidget(view);
    // The same width as actionsColumn() uses, so the end side keeps its place when the loaded page
    // with that column replaces the skeleton.
    end->setFixedWidth(260);
    auto* endColumn = new QVBoxLayout(end);
    endColumn->setSpacing(10);
    endColumn->addWidget(block(end, 90, 12));
    for (int i = 0; i < 3; ++i)
        endColumn->addWidget(block(end, 0, 20));
    endColumn->addWidget(block(end, 90, 12));
    endColumn->addWidget(block(end, 0, 50));
    endColumn->addWidget(block(end, 0, 50));
    endColumn->addStretch(1);
    row->addWidget(end);
    column->addLayout(row, 1);
    return view;
}

QWidget* ActiveVisitWindowsPage::failedView(const ActiveVisitLoadFailed& failed)
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("visitLoadFailed"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new VisitTopBar(dark_, std::nullopt, [this] { if (services_.close) services_.close(std::nullopt); }, view));
    const auto& l = l10n(this);
    // A copy for the retry, because `failed` belongs to the state, which may be gone by the time
    // the button is pressed.
    const ActiveVisitLoadFailed retry = failed;
    column->addWidget(new Qv2ErrorState(dark_, l.visitLoadFailedTitle(), FailureResolver::toMessage(failed.failure, l),
                                        [this, retry] {
                                            // With the seed: a user the patient file is refused to
                                            // reaches the page on a retry too.
                                            bloc_->add(ActiveVisitStarted{retry.queueEntryId, retry.patientId,
                                                                          retry.openedFromPatientVisits, args_.seed});
                                        },
                                        view),
                      1);
    return view;
}

QWidget* ActiveVisitWindowsPage::topBar(const ActiveVisitLoaded& page, QWidget* parent)
{
    // Fixed when the bar is made. updateLoaded() makes a new bar for every update, which keeps the
    // value in step with the page.
    const bool hasOpenVisit = page.currentVisitId.has_value();
    // The outer optional is filled even when the count itself is none; the failure view's bar
    // passes an empty outer one instead, so the bar can tell the two apart.
    return new VisitTopBar(dark_, std::optional<std::optional<int>>(page.queueRemaining),
                           [this, hasOpenVisit] { leave(hasOpenVisit); }, parent, services_.help);
}

QWidget* ActiveVisitWindowsPage::loadedLayout(const ActiveVisitLoaded& page)
{
    const Qv2Palette pal(dark_);
    // Remembered for onState(), which compares it with the next page's patient to choose between
    // an update and a new layout.
    loadedPatient_ = page.patient.id;
    // Starts without a parent; at the end it is either handed to the notes scope or put under the
    // page.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This column and the row below are kept, so that updateLoaded() can exchange the bar and the
    // actions column in place.
    loadedColumn_ = column;
    topBar_ = topBar(page, content);
    column->addWidget(topBar_);
    auto* row = new QHBoxLayout;
    loadedRow_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    PatientColumnServices patientServices;
    patientServices.preferences = services_.preferences.get();
    patientServices.clock = services_.clock;
    patientServices.contact = services_.contact;
    if (services_.tabHosts)
        patientServices.clinicalFlags = services_.tabHosts->clinicalFlags;
    patientColumn_ = new PatientColumn(page, bloc_.get(), patientServices, dark_, content);
    row->addWidget(patientColumn_);
    // Decides on both the previous-visits sheet and the actions column, and only here:
    // updateLoaded() refreshes an actions column that exists but does not add one.
    const bool canRead = page.canReadHistory();
    auto* middle = new QWidget(content);
    // The previous-visits sheet lies over the column's lower edge, which the column keeps clear.
    auto* middleLayers = new QGridLayout(middle);
    middleLayers->setContentsMargins(0, 0, 0, 0);
    workspace_ = new WorkspaceColumn(page, services_.tabHosts.get(), prescriptions_.get(),
                                     [this](VisitTab tab) { bloc_->add(ActiveVisitTabChanged{tab}); }, dark_, middle);
    middleLayers->addWidget(workspace_, 0, 0);
    sheet_ = nullptr;
    if (canRead) {
        if (VisitsTableCubit* table = visitsTable())
            sheet_ = new PreviousVisitsReferenceSheet(*bloc_, *table, services_.analytics, dark_, middle,
                                                      services_.timers.get());
    }
    row->addWidget(middle, 1);
    // Cleared before actionsColumn() is called. When another patient's layout is being replaced,
    // these still point into the old view, and attachmentsArea() would otherwise take the old
    // panel over instead of making a new one.
    actions_ = nullptr;
    attachmentsArea_ = nullptr;
    attachments_ = nullptr;
    if (canRead) {
        actions_ = actionsColumn(page);
        row->addWidget(actions_);
    }
    column->addLayout(row, 1);

    // The visit-note state of the patient is shared under its key by the notes tab and the other tabs.
    if (services_.notesBloc) {
        auto* scope = new VisitNotesScope(services_.notesBloc(), page.patient.id, page.currentVisitId, page.doctorId,
                                          content, this);
        notesScope_ = scope;
        return scope;
    }
    // Null tells updateLoaded() that there is no scope to rebind. The content then takes an object
    // name with the patient's id itself.
    notesScope_ = nullptr;
    content->setParent(this);
    content->setObjectName(QStringLiteral("visit-notes-scope-") + QString::number(page.patient.id));
    return content;
}

// Brings an existing layout up to date. The bar and the actions column are made anew, while the
// workspace, the patient column and the attachments panel stay and are only given new data, so
// they keep their own state. It relies on the members set by loadedLayout().
void ActiveVisitWindowsPage::updateLoaded(const ActiveVisitLoaded& page)
{
    QWidget* bar = topBar(page, topBar_->parentWidget());
    loadedColumn_->replaceWidget(topBar_, bar);
    delete topBar_;
    topBar_ = bar;
    if (actions_) {
        // The new column has to be made before the old one is deleted: attachmentsArea() moves the
        // existing scroll area from the old column into the new one, and deleting first would
        // destroy it along with its panel.
        QWidget* actions = actionsColumn(page);
        actions->setParent(actions_->parentWidget());
        loadedRow_->replaceWidget(actions_, actions);
        delete actions_;
        actions_ = actions;
        // Changing the parent leaves a widget hidden, so the column has to be shown again.
        actions_->show();
    }
    if (notesScope_)
        notesScope_->setBinding(page.currentVisitId, page.doctorId);
    workspace_->setPage(page);
    patientColumn_->setPage(page);
}

// Stacks, from the top, the way back to the open visit, the attachments and the button that ends
// the visit. It runs for every update, so everything in it except the attachments area is
// short-lived.
QWidget* ActiveVisitWindowsPage::actionsColumn(const ActiveVisitLoaded& page)
{
    const Qv2Palette pal(dark_);
    const auto& l = l10n(this);
    auto* panel = new Panel(pal.card(), pal.border(), this);
    panel->setObjectName(QStringLiteral("ActionsColumn"));
    panel->setFixedWidth(260);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The second check matters because a selected visit counts as past also when no visit is open:
    // with 5 selected and no current visit, viewingPastVisit() is true, yet there is nothing to
    // return to.
    if (page.viewingPastVisit() && page.currentVisitId) {
        column->addWidget(new CurrentVisitGlowButton(l.visitCurrentVisit(), dark_,
                                                     [this] { bloc_->add(ActiveVisitReturnedToCurrent{}); }, panel));
        auto* line = new Panel(pal.divider(), std::nullopt, panel);
        line->setFixedHeight(1);
        column->addWidget(line);
    }
    column->addWidget(attachmentsArea(page, panel), 1);
    auto button = [&](const QString& name, const QString& label, QColor fill, QColor hover, QColor fg,
                      std::function<void()> tap) {
        // The paint callback runs long after this function has returned, so it copies the label
        // and colours. The helper around it may capture by reference, as it is used only within
        // this call.
        auto* b = new Qv2HoverBox(
            [this, label, fill, hover, fg](QPainter& p, const QRect& r, bool hovered, bool) {
                p.setRenderHint(QPainter::Antialiasing);
                paintBox(p, r, 10, hovered ? hover : fill);
                p.setFont(qv2Text(this, {.size = 13.5, .weight = weight::semibold}).font(font()));
                p.setPen(fg);
                p.drawText(r, Qt::AlignCenter, label);
            },
            panel);
        b->setObjectName(name);
        b->setAccessibleName(label);
        b->setFixedHeight(44);
        b->setOnTap(std::move(tap));
        column->addWidget(b);
        return b;
    };
    // Needs something to end, a queue entry or an open visit. A page opened from the patient's
    // file with no visit started has neither and shows no button.
    if (!page.viewingPastVisit() && (page.queueEntryId || page.currentVisitId)) {
        if (mayEndVisit(page)) {
            const EndVisitButtonColors colors = endVisitButtonColors(dark_);
            button(QStringLiteral("endVisitButton"), l.visitEndVisit(), colors.background, colors.hover,
                   colors.foreground, [this] { endVisit(); });
        } else {
            // Shown, so the user sees the step is there, and says why it is off.
            Qv2HoverBox* off = button(QStringLiteral("endVisitButton"), l.visitEndVisit(), pal.btnGhostBorder(),
                                      pal.btnGhostBorder(), pal.mutedLight(), {});
            off->setToolTip(l.visitEndNoPermission());
            auto* reason = styledLabel(l.visitEndNoPermission(),
                                       qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}), panel);
            reason->setObjectName(QStringLiteral("endVisitReason"));
            reason->setWordWrap(true);
            reason->setAlignment(Qt::AlignHCenter);
            column->addWidget(reason);
        }
    }
    return panel;
}

// Fills the panel's inputs from the page, then either hands them to the existing panel or builds
// the scroll area and panel the first time.
QWidget* ActiveVisitWindowsPage::attachmentsArea(const ActiveVisitLoaded& page, QWidget* parent)
{
    // The callbacks below each hold a share of the bloc rather than the page's pointer, so the
    // bloc lives for as long as the panel keeps them.
    std::shared_ptr<ActiveVisitBloc> bloc = bloc_;
    AttachmentsPanelInputs inputs;
    inputs.visits = page.patient.visits;
    inputs.documents = page.patientAttachments;
    inputs.selectedVisitId = page.selectedVisitId;
    inputs.currentVisitId = page.currentVisitId;
    inputs.currentFiles = page.attachments;
    inputs.resolve = [bloc](qint64 visitId, qint64 id) { return bloc->resolveAttachmentUrl(visitId, id); };
    // A past visit is read-only: no pending files, nothing added, removed or deleted.
    if (!page.viewingPastVisit()) {
        inputs.pending = page.pendingAttachments;
        if (services_.picker) {
            auto picker = services_.picker;
            // The panel is looked up when files are added, not now: on the first call attachments_
            // is still null and is set only at the end of this function.
            inputs.add = [this, bloc, picker] { pickAndAddVisitFiles(attachments_.data(), bloc.get(), picker.get()); };
        }
        inputs.removePending = [bloc](QString key) { bloc->add(ActiveVisitPendingAttachmentRemoved{std::move(key)}); };
        inputs.retry = [bloc](QString key) { bloc->add(ActiveVisitAttachmentUploadRequested{std::move(key)}); };
        inputs.remove = [bloc](qint64 visitId, qint64 id) { return bloc->deleteAttachment(visitId, id); };
    }
    // Moving the area to the new column keeps the panel and its scroll position. Only the inputs
    // are replaced; the services given when the panel was made stay in force.
    if (attachments_) {
        attachmentsArea_->setParent(parent);
        attachments_->setInputs(std::move(inputs));
        return attachmentsArea_;
    }
    AttachmentsPanelServices services;
    services.cards.clock = services_.clock.get();
    services.cards.viewer = services_.viewer;
    services.cards.images = services_.viewer.images;
    // Patient documents are addressed by uuid alone, whereas the visit files above take a visit id
    // and a file id.
    services.resolveDocument = [bloc](QString uuid) { return bloc->resolvePatientAttachmentUrl(std::move(uuid)); };
    services.deleteDocument = [bloc](QString uuid) { return bloc->deletePatientAttachment(std::move(uuid)); };
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("attachmentsScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    auto* panel = new AttachmentsPanel(std::move(inputs), std::move(services), area);
    area->setWidget(panel);
    // The column's card shows through; setWidget turned the fill on.
    panel->setAutoFillBackground(false);
    attachmentsArea_ = area;
    attachments_ = panel;
    return area;
}

// Starts the coroutine and returns at once; the page closes later, if the answer allows it.
void ActiveVisitWindowsPage::requestBack() { guardedBack(); }

// Goes back from the keyboard or the mouse. Without drafts it closes immediately and reports
// nothing about a visit; with drafts it asks first and then reports whether a visit is open.
QCoro::Task<> ActiveVisitWindowsPage::guardedBack()
{
    // The page can be destroyed while the question is open, and `this` would then dangle. The
    // guarded pointer turns null in that case and is tested before any member is used.
    QPointer<ActiveVisitWindowsPage> self(this);
    if (!drafts_->hasDrafts()) {
        if (services_.close)
            services_.close(std::nullopt);
        co_return;
    }
    auto asking = leaveGuard_->mayLeave();
    const bool leave = co_await std::move(asking);
    if (!self || !leave)
        co_return;
    // Read after the answer, not before the question, because the open visit may have changed
    // while the user was deciding.
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    if (services_.close)
        services_.close(page && page->currentVisitId);
}

// Goes back from the top bar. Unlike guardedBack() it goes to the leave guard in every case, and
// it reports the open visit as it stood when the bar was built.
QCoro::Task<> ActiveVisitWindowsPage::leave(bool hasOpenVisit)
{
    QPointer<ActiveVisitWindowsPage> self(this);
    auto asking = leaveGuard_->mayLeave();
    const bool ok = co_await std::move(asking);
    if (!self || !ok)
        co_return;
    if (services_.close)
        services_.close(hasOpenVisit);
}

// Asked twice: when the button is drawn, to show it on or off, and again in endVisit(), since the
// page may have changed in between.
bool ActiveVisitWindowsPage::mayEndVisit(const ActiveVisitLoaded& page)
{
    // Closing a visit is the service's "visit.close"; a queue entry without a
    // visit is only completed, as the queue itself does for anyone.
    return !page.currentVisitId || page.capabilities.has(QStringLiteral("visit.close"));
}

// Ends the visit through a dialog that runs `confirm` for the actual work, then tells the user
// and, for a page opened from the queue, closes it.
QCoro::Task<> ActiveVisitWindowsPage::endVisit()
{
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    if (!page || !mayEndVisit(*page))
        co_return;
    QPointer<ActiveVisitWindowsPage> self(this);
    // The values are copied out before the wait, because `page` points into a state that can be
    // replaced while the dialog is open.
    const qint64 patientId = page->patient.id;
    const QString name = page->patient.fullName;
    const std::optional<qint64> entry = page->queueEntryId;
    const std::optional<qint64> visitId = page->currentVisitId;
    const auto& l = l10n(this);
    // Only a queue entry with no visit behind it gets the extra line, saying that no visit was
    // started.
    const std::optional<QString> notice = visitId ? std::nullopt : std::optional<QString>(l.visitNoVisitStarted());
    auto closeVisit = services_.closeVisit;
    auto complete = services_.completeEntry;
    auto clock = services_.clock;
    std::shared_ptr<ActiveVisitBloc> bloc = bloc_;
    // Captures copies of the services, the bloc and the ids, and not `this`, so closing a visit
    // that is under way does not depend on the page still being there.
    EndVisitDialog::ConfirmAction confirm = [closeVisit, complete, clock, bloc, patientId, entry,
                                             visitId]() -> QCoro::Task<Result<void>> {
        // With an open visit only the visit is closed here, even when there is a queue entry too;
        // the entry is completed by its own call only when there is no visit.
        if (visitId) {
            auto closed = co_await closeVisit->call(patientId, *visitId, clock->now().toLocalTime());
            if (!closed)
                co_return fail(closed.error());
            // Told to the bloc only after the service has succeeded. A failure returns earlier and
            // leaves the page's visit as it was.
            bloc->add(ActiveVisitVisitClosed{*visitId});
            co_return Result<void>{};
        }
        auto done = co_await complete->call(entry.value_or(0));
        if (!done)
            co_return fail(done.error());
        co_return Result<void>{};
    };
    const bool ended = co_await EndVisitDialog::show(this, name, confirm, unsavedDraftSummary(this, drafts_), notice);
    // Nothing more happens if the user cancelled, or if the page went away while the dialog was
    // open.
    if (!self || !ended)
        co_return;
    // The texts are looked up again, because the language may have changed during the wait.
    AppSnackbar::success(this, l10n(this).visitEnded());
    // A page from the queue is finished once its entry has ended, and it closes without the leave
    // guard, as the dialog was already given the summary of unsaved drafts. A page from the
    // patient's file stays open.
    if (entry && services_.close)
        services_.close(std::nullopt);
}

// Turns Escape, the Back key and the mouse's back button into requestBack(). Key presses and mouse
// releases that a child widget ignores travel up to the page, so they are caught here as well; one
// that a child accepts is not.
bool ActiveVisitWindowsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        const bool key = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
                || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back);
        const bool mouse = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
        if (key || mouse) {
            requestBack();
            // Consumed, so the same key or click does not travel on to the page's parent and
            // trigger a second action there.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
