/*
 * Shows the patient list under a top bar and a search bar, with a body of skeletons, rows, an
 * empty notice or an error, chosen from the bloc's state. Refreshing, paging and retrying add
 * events to the bloc, and its new state comes back through onState(), which updates the count and
 * the body. bodyKind_ says which body stands; body_, scroll_, cards_ and footer_ point into it, so
 * clearBody() resets them together before another is built. Rows already on screen are updated in
 * place.
 */
#include "features/patients/presentation/pages/patients_tab_page.h"

#include "features/patients/presentation/state/patients_bloc.h"
#include "core/widgets/app_snackbar.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_form.h"
#include "features/patients/presentation/widgets/patient_card_list.h"
#include "features/patients/presentation/widgets/patient_row_card.h"
#include "features/patients/presentation/widgets/patient_skeleton_card.h"
#include "features/patients/presentation/widgets/patients_search_bar.h"
#include "features/patients/presentation/widgets/patients_search_body.h"
#include "features/patients/presentation/widgets/patients_search_mode_scope.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/navigation/app_routes.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/page_body.h"
#include "core/widgets/shared_controls.h"

#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orv {

namespace {

const AppLocalizations& patientsTabPageTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

constexpr int kSide = 28;
// One wheel notch past the top pulls.
constexpr double kPullDistance = 120;

// Neither the area nor its viewport fills its background, so the colour painted by paintEvent()
// shows through.
QScrollArea* plainScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// Builds the parts from the outside in: scope_ comes before buildTopBar(), which uses it as
// parent. The deps must bring timers and a bloc factory, as both are used without a check.
PatientsTabPage::PatientsTabPage(bool dark, PatientsPageDeps deps, QWidget* parent)
    : QWidget(parent), dark_(dark), deps_(std::move(deps))
{
    setObjectName(QStringLiteral("PatientsPage"));
    pullTimer_ = std::make_unique<ScopedTimer>(*deps_.timers);
    bloc_ = deps_.bloc();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scope_ = new PatientsSearchModeScope(*bloc_, [this](bool on) { onSearchMode(on); }, this);
    outer->addWidget(scope_);
    auto* column = new QVBoxLayout(scope_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar();
    column->addWidget(topBar_);
    gap_ = new QWidget(scope_);
    gap_->setFixedHeight(8);
    column->addWidget(gap_);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(kSide, 0, kSide, 0);
    searchBar_ = new PatientsSearchBar(*bloc_, dark_, scope_);
    barRow->addWidget(searchBar_);
    column->addLayout(barRow);
    column->addSpacing(12);
    listHost_ = new PageBody(scope_);
    listHost_->setObjectName(QStringLiteral("patientsListHost"));
    // Set before the first refreshBody(), which asks the host for its loading view.
    listHost_->setLoadingView([this](QWidget*) { return skeletonBody(); });
    connect(listHost_, &PageBody::retryRequested, this, [this] {
        // clearBody() also forgets scroll_, so it is taken again from the view the host now shows.
        // With the kind marked as skeletons, refreshBody() leaves that view standing when the
        // loading state arrives.
        clearBody();
        bodyKind_ = Body::skeletons;
        body_ = listHost_->current();
        scroll_ = qobject_cast<QScrollArea*>(body_);
        bloc_->add(PatientsStarted{});
    });
    column->addWidget(listHost_, 1);
    // Search results use buildRow() too, so their cards carry the same actions as the main list.
    searchBody_ = new PatientsSearchBody(*bloc_, dark_, QMargins(kSide, 0, kSide, 28),
                                         [this](const PatientProfile& p, QWidget* parent) { return buildRow(p, parent); },
                                         scope_);
    searchBody_->hide();
    column->addWidget(searchBody_, 1);

    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &PatientsTabPage::onState);
    // Read before any row exists, since buildRow() hands the answer to each card it makes.
    if (deps_.capabilities)
        canReadProfile_ = deps_.capabilities().has(QStringLiteral("patient.read_profile"));
    refreshTopBar();
    // Draws the bloc's first state by force, because no change has been signalled yet; the event
    // that starts loading follows once everything is connected.
    refreshBody(true);
    bloc_->add(PatientsStarted{});
}

PatientsTabPage::~PatientsTabPage()
{
    if (bloc_)
        bloc_->close();
}

// cards_ counts only while the rows body stands; in other states the list is empty.
QList<PatientRowCard*> PatientsTabPage::rows() const
{
    return cards_ && bodyKind_ == Body::rows ? cards_->cards() : QList<PatientRowCard*>();
}

QList<PatientSkeletonCard*> PatientsTabPage::skeletons() const
{
    return bodyKind_ == Body::skeletons && body_ ? body_->findChildren<PatientSkeletonCard*>()
                                                 : QList<PatientSkeletonCard*>();
}

Qv2ErrorState* PatientsTabPage::errorState() const
{
    return bodyKind_ == Body::error && body_ ? body_->findChild<Qv2ErrorState*>() : nullptr;
}

// footerKind_ is 0 for no footer, 1 for the spinner and 2 for the retry line. The value -1 matches
// none of them and makes refreshFooter() build again.
QWidget* PatientsTabPage::footerSpinner() const { return footer_ && footerKind_ == 1 ? footer_ : nullptr; }

QWidget* PatientsTabPage::footerRetry() const
{
    return footer_ && footerKind_ == 2 ? footer_->findChild<QWidget*>(QStringLiteral("patientsLoadMoreRetry")) : nullptr;
}

void PatientsTabPage::buildTopBar()
{
    topBar_ = new QWidget(scope_);
    keepSnackbarsBelow(topBar_);
    topBar_->setObjectName(QStringLiteral("patientsTopBar"));
    auto* row = new QHBoxLayout(topBar_);
    row->setContentsMargins(kSide, 20, kSide, 6);
    row->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new QLabel(topBar_);
    title_->setObjectName(QStringLiteral("patientsTitle"));
    title_->setTextFormat(Qt::PlainText);
    count_ = new QLabel(topBar_);
    count_->setObjectName(QStringLiteral("patientsCount"));
    count_->setTextFormat(Qt::PlainText);
    titles->addWidget(title_);
    titles->addWidget(count_);
    row->addLayout(titles, 1);
    help_ = new HelpSupportIconButton(44, deps_.help, topBar_);
    row->addWidget(help_);
    pullSpinner_ = new Qv2Spinner(18, 2, topBar_);
    pullSpinner_->setObjectName(QStringLiteral("patientsPullSpinner"));
    pullSpinner_->setFixedSize(18, 18);
    pullSpinner_->hide();
    row->addWidget(pullSpinner_);
    refresh_ = new Qv2RefreshButton(QString(), [this] { bloc_->add(PatientsRefreshRequested{}); }, false, topBar_);
    refresh_->setObjectName(QStringLiteral("patientsRefresh"));
    row->addWidget(refresh_);
}

void PatientsTabPage::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    refreshTopBar();
    searchBar_->setDark(dark);
    searchBody_->setDark(dark);
    // The rows stay, and with them the scroll position; only the footer is rebuilt, as its colours
    // were fixed when it was made. Other bodies are cheap to build again as a whole.
    if (bodyKind_ == Body::rows) {
        footerKind_ = -1;
        refreshFooter();
    } else {
        refreshBody(true);
    }
    update();
}

void PatientsTabPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Labels hold finished text, so they are set again in the new language, along the same split
    // as in setDark(): the rows stay and the footer or the other body is rebuilt.
    if (e->type() == QEvent::LocaleChange && bloc_) {
        refreshTopBar();
        if (bodyKind_ != Body::rows)
            refreshBody(true);
        else {
            footerKind_ = -1;
            refreshFooter();
        }
    }
}

void PatientsTabPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qv2Palette(dark_).mainBg());
}

void PatientsTabPage::onState()
{
    const PatientsState& state = bloc_->state();
    // The count follows only a load starting or ending well, so it stays
    // empty after a failed one.
    if (state.loaded() || state.is<PatientsLoading>())
        refreshCount();
    refreshBody(false);
}

// The list is hidden, not destroyed, so it still follows the bloc and is there again when the
// search ends. The gap grows from 8 to 12 while the top bar above it is away.
void PatientsTabPage::onSearchMode(bool on)
{
    topBar_->setVisible(!on);
    gap_->setFixedHeight(on ? 12 : 8);
    listHost_->setVisible(!on);
    searchBody_->setVisible(on);
}

void PatientsTabPage::refreshTopBar()
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = patientsTabPageTexts(this);
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    title_->setText(l10n.patientsTitle());
    applyTextStyle(count_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    refresh_->setToolTip(l10n.patientsRefresh());
    refresh_->setAccessibleName(l10n.patientsRefresh());
    pullSpinner_->setColor(QColor::fromRgba(brand::primary));
    refreshCount();
}

// Shows the total from the loaded state, not the number of rows fetched so far.
void PatientsTabPage::refreshCount()
{
    const PatientsLoaded* loaded = bloc_->state().loaded();
    if (!loaded) {
        // A loading state empties the label. An error state leaves it as it is, so loading
        // followed by an error keeps it blank.
        if (!bloc_->state().is<PatientsError>())
            count_->clear();
        return;
    }
    // No singular form: "1 patients", as the service's other clients write it.
    count_->setText(patientsTabPageTexts(this).patientsCount(NumLocalization::toLocalized(loaded->total, locale())));
    keepTextAtStartEdge(count_);
}

void PatientsTabPage::clearBody()
{
    // The body frees the views it replaces.
    body_ = nullptr;
    // eventFilter() reads the scroll bar through scroll_, so a pointer kept past its view would be
    // followed into freed memory.
    scroll_ = nullptr;
    cards_ = nullptr;
    footer_ = nullptr;
    footerKind_ = 0;
    bodyKind_ = Body::none;
}

// For a scrolling body pass the viewport: it receives the wheel events, and eventFilter() compares
// the watched object with it to find the scroll bar.
void PatientsTabPage::makePullable(QWidget* area) { area->installEventFilter(this); }

// Picks the body for the state: an error gives the error view, a loaded list gives rows or, with
// no patients, the empty notice, and anything else gives skeletons. With force the body is rebuilt
// even if its kind stays the same, as a new theme or language needs.
void PatientsTabPage::refreshBody(bool force)
{
    const PatientsState& state = bloc_->state();
    const PatientsLoaded* loaded = state.loaded();
    Body want = Body::skeletons;
    if (state.is<PatientsError>())
        want = Body::error;
    else if (loaded)
        want = loaded->patients.isEmpty() ? Body::empty : Body::rows;

    // Going from 20 rows to 40 comes through here: the cards are handed the new list and the
    // scroll area stays, so the user keeps their place.
    if (want == Body::rows && bodyKind_ == Body::rows && !force) {
        cards_->setRows(loaded->patients);
        refreshFooter();
        return;
    }
    // Further loading states leave the skeletons alone. Error and empty bodies are rebuilt each
    // time, since the failure text may differ.
    if (want == bodyKind_ && want == Body::skeletons && !force)
        return;
    clearBody();
    // Set after clearBody(), which resets the kind to none.
    bodyKind_ = want;
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = patientsTabPageTexts(this);

    if (want == Body::rows) {
        buildRowsBody();
        cards_->setRows(loaded->patients);
        refreshFooter();
        return;
    }
    if (want == Body::skeletons) {
        listHost_->showLoading();
        body_ = listHost_->current();
        return;
    }
    auto* holder = new QWidget(listHost_);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(kSide, 0, kSide, 28);
    // One share of the free height goes above and two below: of 300 spare pixels, 100 stand over
    // the content and 200 under it.
    column->addStretch(1);
    if (want == Body::error) {
        holder->setObjectName(QStringLiteral("patientsError"));
        // Cannot be null here, because this branch is chosen only when the state holds
        // PatientsError.
        const auto* error = std::get_if<PatientsError>(&state.value);
        auto* view = listHost_->errorView(l10n.patientsLoadError(), FailureResolver::toMessage(error->failure, l10n),
                                          holder, dark_);
        column->addWidget(view, 0, Qt::AlignHCenter);
    } else {
        holder->setObjectName(QStringLiteral("patientsEmpty"));
        // Copied so that the painter does not reach into the page; setDark() rebuilds this body
        // with the new value.
        const bool dark = dark_;
        auto* tile = new Qv2HoverBox([dark](QPainter& painter, const QRect& r, bool, bool) {
            const Qv2Palette c(dark);
            painter.setRenderHint(QPainter::Antialiasing);
            paintBox(painter, QRectF(r), 22, c.greenChip().bg);
            // In a 76 wide rect starting at 0 the integer centre is 37, so the 36 wide icon runs
            // from 19.5 to 55.5.
            paintIcon(painter, QStringLiteral("users-round"),
                      QRectF(r.center().x() - 18 + 0.5, r.center().y() - 18 + 0.5, 36, 36), c.greenChip().fg);
        }, holder);
        tile->setFixedSize(76, 76);
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(tile, 0, Qt::AlignHCenter);
        column->addSpacing(14);
        auto* title = styledLabel(l10n.patientsEmptyTitle(),
                                  qv2Text(holder, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}), holder);
        title->setObjectName(QStringLiteral("patientsEmptyTitle"));
        column->addWidget(title, 0, Qt::AlignHCenter);
        column->addSpacing(6);
        auto* hint = styledLabel(l10n.patientsEmptyHint(),
                                 qv2Text(holder, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}), holder);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
    }
    column->addStretch(2);
    // This body has no scroll bar, so eventFilter() treats it as being at the top and any upward
    // wheel turn pulls.
    makePullable(holder);
    body_ = holder;
    if (want == Body::error)
        listHost_->showError(holder);
    else
        listHost_->showLoaded(holder);
}

// Serves as the host's loading view and sets scroll_ itself, so clearBody() has to run before it,
// not after.
QWidget* PatientsTabPage::skeletonBody()
{
    scroll_ = plainScroll(listHost_);
    auto* list = new QWidget(scroll_);
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(kSide, 0, kSide, 28);
    column->setSpacing(10);
    for (int i = 0; i < kSkeletonCount; ++i)
        column->addWidget(new PatientSkeletonCard(dark_, list));
    column->addStretch(1);
    scroll_->setWidget(list);
    // QScrollArea::setWidget() turns background filling on for its widget, so it is switched off
    // again afterwards.
    list->setAutoFillBackground(false);
    makePullable(scroll_->viewport());
    return scroll_;
}

// Makes an empty list; the caller then fills cards_ and adds the footer. bodyKind_ must already be
// rows, or onScroll() ignores the scroll bar.
void PatientsTabPage::buildRowsBody()
{
    scroll_ = plainScroll(listHost_);
    scroll_->setObjectName(QStringLiteral("patientsList"));
    auto* inner = new QWidget(scroll_);
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(kSide, 0, kSide, 28);
    column->setSpacing(10);
    cards_ = new PatientCardList([this](const PatientProfile& p, QWidget* parent) { return buildRow(p, parent); }, 10,
                                 inner);
    column->addWidget(cards_);
    column->addStretch(1);
    scroll_->setWidget(inner);
    inner->setAutoFillBackground(false);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PatientsTabPage::onScroll);
    makePullable(scroll_->viewport());
    body_ = scroll_;
    listHost_->showLoaded(body_);
}

void PatientsTabPage::refreshFooter()
{
    const PatientsLoaded* loaded = bloc_->state().loaded();
    int kind = 0;
    // A failed page wins over a running one, so the retry line shows if both are set.
    if (loaded && loaded->loadMoreError)
        kind = 2;
    else if (loaded && loaded->isLoadingMore)
        kind = 1;
    if (kind == footerKind_)
        return;
    // Deleted later rather than at once, because a tap on Retry may lead here while the tapped
    // widget is still handling it. Hiding takes it off the screen in the meantime.
    if (footer_) {
        footer_->hide();
        footer_->deleteLater();
        footer_ = nullptr;
    }
    footerKind_ = kind;
    if (kind == 0 || !cards_)
        return;
    // The cast relies on buildRowsBody() giving the parent of cards_ a vertical box layout.
    auto* column = static_cast<QVBoxLayout*>(cards_->parentWidget()->layout());
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = patientsTabPageTexts(this);
    auto* footer = new QWidget(cards_->parentWidget());
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 6, 0, 6);
    row->addStretch(1);
    if (kind == 1) {
        auto* spinner = new Qv2Spinner(20, 2, footer);
        spinner->setFixedSize(20, 20);
        spinner->setColor(QColor::fromRgba(brand::primary));
        row->addWidget(spinner);
        footer->setObjectName(QStringLiteral("patientsLoadingMore"));
    } else {
        footer->setObjectName(QStringLiteral("patientsLoadMoreError"));
        row->addWidget(styledLabel(l10n.patientsLoadMoreError(),
                                   qv2Text(footer, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::muted}), footer));
        row->addSpacing(8);
        const QString retryText = l10n.patientsRetry();
        const TextStyle style = qv2Text(footer, {.size = 13, .weight = weight::bold,
                                                 .color = QColor::fromRgba(brand::primaryDark)});
        // The footer is the parent of this box, so the captured pointer lasts as long as the
        // painter; the text and style are copies.
        auto* retry = new Qv2HoverBox([footer, retryText, style](QPainter& painter, const QRect& r, bool, bool) {
            paintRow(painter, footer, QRectF(r), {RowPiece::text(retryText, style)});
        }, footer);
        retry->setObjectName(QStringLiteral("patientsLoadMoreRetry"));
        const QSizeF size = measureRow(footer, {RowPiece::text(retryText, style)});
        // Rounded up so the last letter is not cut, plus 8 spare pixels: a text 41.3 wide gives a
        // box of 50.
        retry->setFixedSize(int(std::ceil(size.width())) + 8, 28);
        retry->setOnTap([this] { bloc_->add(PatientsNextPageRequested{}); });
        row->addWidget(retry);
    }
    row->addStretch(1);
    // After the cards, before the closing stretch.
    column->insertWidget(column->indexOf(cards_) + 1, footer);
    footer_ = footer;
}

void PatientsTabPage::onScroll()
{
    if (bodyKind_ != Body::rows || !scroll_)
        return;
    // The difference is the distance still hidden below the view: a maximum of 2000 at value 1900
    // leaves 100. The page does not note that it has asked, so scrolling on within the range adds
    // the event again.
    const QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->maximum() - bar->value() < kPageWithin)
        bloc_->add(PatientsNextPageRequested{});
}

// The running timer doubles as a lock: another pull before it ends asks for nothing. The spinner
// shows for a fixed time and does not wait for the refresh to finish.
void PatientsTabPage::pullToRefresh()
{
    if (pullTimer_->active())
        return;
    bloc_->add(PatientsRefreshRequested{});
    pullSpinner_->show();
    QPointer<PatientsTabPage> self(this);
    pullTimer_->start(std::chrono::milliseconds(kPullSpinMs), [self] {
        if (self)
            self->pullSpinner_->hide();
    });
}

// Adds up upward wheel movement at the top of the body until it reaches kPullDistance, then
// refreshes. The event is only observed and goes on to the base class, so normal scrolling still
// works.
bool PatientsTabPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = scroll_ && watched == scroll_->viewport() ? scroll_->verticalScrollBar() : nullptr;
        const bool atTop = !bar || bar->value() <= bar->minimum();
        // Touchpads can report pixels, which are preferred; a plain wheel gives only the angle.
        // Pixel steps of 50, 50 and 30 add up to 130 and pull on the third, while a single notch
        // of 120 pulls at once.
        const double up = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y();
        if (atTop && up > 0) {
            pulled_ += up;
            if (pulled_ >= kPullDistance) {
                pulled_ = 0;
                pullToRefresh();
            }
        } else {
            // Turning down, or scrolling while away from the top, starts the count again, so
            // separate small movements do not add up to a pull.
            pulled_ = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

PatientRowCard* PatientsTabPage::buildRow(const PatientProfile& profile, QWidget* parent)
{
    // The actions are moved into the card's constructor, before there is a card to refer to. This
    // shared slot is filled right after, and being a QPointer inside it turns null when the card
    // is deleted.
    auto shown = std::make_shared<QPointer<PatientRowCard>>();
    QPointer<PatientsTabPage> self(this);
    PatientRowActions actions;
    actions.contact = [self](const PatientProfile& p) {
        if (self)
            showContactCallModal(self, p.gender, p.fullName, p.phone, patientsTabPageTexts(self).patientsContact(),
                                 self->deps_.contact);
    };
    actions.edit = [self](const PatientProfile& p) {
        if (!self || !self->deps_.editCubit)
            return;
        // The save reports to the bloc directly, so the list can be updated as long as the bloc
        // lives, without going through the page.
        QPointer<PatientsBloc> bloc = self->bloc_.get();
        showEditPatientBasicInfoModal(self, self->deps_.editCubit(), p.fullName, p.gender,
                                      [bloc](PatientProfile updated) {
                                          if (bloc)
                                              bloc->add(PatientsPatientUpdated{std::move(updated)});
                                      },
                                      p.id, p.phone);
    };
    actions.openFile = [self, shown](const PatientProfile& p) {
        if (self)
            self->openPatientFile(p.id, *shown);
    };
    auto* card = new PatientRowCard(profile, canReadProfile_, std::move(actions), *deps_.clock, parent);
    *shown = card;
    return card;
}

// Opens the patient's visits and waits for that page to close. The page and the card may both be
// gone by then, so they are held as guarded pointers and members are reached through self after
// the wait.
QCoro::Task<> PatientsTabPage::openPatientFile(qint64 patientId, QPointer<PatientRowCard> card)
{
    if (!deps_.push)
        co_return;
    QPointer<PatientsTabPage> self(this);
    const QString location = AppRoutes::patientVisitsPath(patientId);
    QFuture<std::any> future = deps_.push(location);
    const std::any result = co_await future;
    // Only a card still shown reports, and only a visit left open.
    if (!self || !card)
        co_return;
    // The pointer form of any_cast gives null instead of throwing when the page returned nothing
    // or another type; that counts the same as false.
    const bool* open = std::any_cast<bool>(&result);
    if (!open || !*open)
        co_return;
    // The time is taken on return, not when the file was opened.
    const QDateTime now = self->deps_.clock->now().toLocalTime();
    self->bloc_->add(PatientsVisitRecorded{patientId, now});
}

} // namespace orv
