/*
 * Shows the day's reservations and turns what the user does into events for one ReservationBloc,
 * which owns the data. Each state change comes back through onState, which redraws the top bar and
 * builds the body anew, so widgets hold no reservation state worth saving. Row actions open modals
 * that work on the same bloc, and their callbacks guard the page with a QPointer because they can
 * answer after it is gone. The cancel dialog follows the bloc by itself and decides from two
 * successive states whether its request has ended. The bloc is created late in the page's
 * constructor and closed in its destructor.
 */
#include "features/reservations/presentation/pages/reservation_windows_page.h"

#include "features/reservations/presentation/state/reservation_bloc.h"
#include "features/reservations/presentation/widgets/checkin_reservation_modal.h"
#include "features/reservations/presentation/widgets/reservation_created_dialog.h"
#include "features/reservations/presentation/widgets/reservation_day_strip.h"
#include "features/reservations/presentation/widgets/reservation_form.h"
#include "features/reservations/presentation/widgets/reservation_row_visuals.h"
#include "features/reservations/presentation/widgets/reservation_row_windows.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/modal_close.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/page_body.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kSkeletonCount = 6;

const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Returns null for a missing bloc and for a state other than loaded, so callers test one pointer.
// The result points into the bloc's own state: use it at once and don't keep it past a state
// change.
const ReservationLoaded* loadedOf(const ReservationBloc* bloc)
{
    return bloc ? std::get_if<ReservationLoaded>(&bloc->state()) : nullptr;
}

// The green "Add reservation" button (darker while hovered).
Qv2HoverBox* makeAddButton(QWidget* parent)
{
    // The painter reads the label at paint time, through the parent's locale. The raw parent
    // pointer holds because the button is the parent's child and dies with it.
    auto* button = new Qv2HoverBox([parent](QPainter& painter, const QRect& r, bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 12, QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
        paintRow(painter, parent, QRectF(r),
                 {RowPiece::icon(icons::plus(), 16, Qt::white), RowPiece::gap(7),
                  RowPiece::text(texts(parent).reservationsAdd(),
                                 qv2Text(parent, {.size = 13.5, .weight = weight::bold, .color = QColor(Qt::white)}))});
    }, parent);
    // These pieces must match the painted ones, or the text no longer fits the box. The colour is
    // left out since it doesn't change the width. A row measured at 100 px gives a button 132 px
    // wide. The size is fixed here, so a new language needs a new button.
    const QSizeF text = measureRow(parent, {RowPiece::icon(icons::plus(), 16, Qt::white), RowPiece::gap(7),
                                            RowPiece::text(texts(parent).reservationsAdd(),
                                                           qv2Text(parent, {.size = 13.5, .weight = weight::bold}))});
    button->setFixedSize(int(text.width()) + 32, 40);
    return button;
}

QString countText(qsizetype count, const AppLocalizations& l10n)
{
    if (count == 0)
        return l10n.reservationsCountNone();
    if (count == 1)
        return l10n.reservationsCountOne();
    // The number is written in plain digits; refreshTopBar converts the finished sentence to the
    // locale's digits.
    return l10n.reservationsCountMany(QString::number(count));
}

} // namespace

// ---- cancel confirmation ---------------------------------------------------------

ReservationCancelConfirmDialog::ReservationCancelConfirmDialog(ReservationBloc* bloc, Reservation reservation,
                                                               bool dark, std::function<void()> onClose,
                                                               std::function<void()> onCancelled, QWidget* parent)
    : ModalShell(AppLocalizations::of(parent ? parent->locale() : QLocale()).reservationCancelTitle(), nullptr,
                 dark, {}, kMaxWidth, std::nullopt, true, parent),
      bloc_(bloc), reservation_(std::move(reservation)), onClose_(std::move(onClose)),
      onCancelled_(std::move(onCancelled))
{
    setObjectName(QStringLiteral("ReservationCancelConfirmDialog"));
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = texts(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new ModalPatientLine(dark, reservation_.fullName, p.pillRed(), body));
    auto* text = styledLabel(l10n.reservationCancelText(),
                             qv2Text(body, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text}), body);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* note = styledLabel(l10n.reservationCancelUndone(), qv2Text(body, {.size = 12.5, .color = &Qv2Palette::muted}), body);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(6);
    // The confirm callback gets its own copy of the id and a guarded pointer to the bloc, so a tap
    // after the bloc is destroyed does nothing. The dialog itself isn't closed here; that waits
    // for follow().
    const qint64 id = reservation_.id;
    QPointer<ReservationBloc> target = bloc;
    actions_ = new ModalActions(l10n.reservationCancel(), l10n.reservationCancelConfirm(), [this] { close(); },
                                [target, id] {
                                           if (target)
                                               target->add(ReservationCancelRequested{id});
                                       },
                                       true, false, dark, body);
    column->addWidget(actions_);
    addToBody(body);
    // The close button, the backdrop and Escape all come here, and do
    // nothing while the request runs.
    setOnClose([this] { close(); });
    // The first follow() picks up a request that is already running for this booking, which would
    // otherwise leave the buttons enabled until the next state change. actions_ must exist by now,
    // because follow() uses it.
    if (bloc) {
        connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
        follow();
    }
}

void ReservationCancelConfirmDialog::close()
{
    if (busy_)
        return;
    if (onClose_)
        onClose_();
}

// Detects the end of the request by comparing this state with the previous one. If the booking's
// id is in mutatingIds in one loaded state and gone in the next, the request has settled. With no
// actionError the dialog reports success; with one it stays open and usable. If the state stops
// being loaded in between, nothing counts as settled and the buttons are merely released.
void ReservationCancelConfirmDialog::follow()
{
    if (done_)
        return;
    const ReservationLoaded* s = loadedOf(bloc_);
    const bool busy = s && s->mutatingIds.contains(reservation_.id);
    // Must be worked out before the two last values are overwritten below, since it needs the
    // earlier state.
    const bool settled = s && lastLoaded_ && lastBusy_ && !busy;
    lastLoaded_ = s != nullptr;
    lastBusy_ = busy;
    busy_ = busy;
    actions_->setBusy(busy);
    // Our request has answered; only a failure keeps the question open.
    if (!settled || s->actionError)
        return;
    // Set before the callback, so a state change that arrives while the callback runs returns at
    // the top and success is reported once.
    done_ = true;
    if (onCancelled_)
        onCancelled_();
}

// ---- page ------------------------------------------------------------------------

ReservationWindowsPage::ReservationWindowsPage(bool dark, ReservationPageDeps deps, QWidget* parent)
    : QWidget(parent), dark_(dark), deps_(std::move(deps))
{
    setObjectName(QStringLiteral("ReservationWindowsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Runs before bloc_ exists. The handlers made in it read bloc_ only when they fire, but the
    // date strip needs today's date at once, so deps_.clock must already be set.
    buildTopBar();
    column->addWidget(topBar_);
    bodyHost_ = new PageBody(this);
    bodyHost_->setLoadingView([this](QWidget*) { return listBody(nullptr); });
    // The old body pointers are dropped and the view now on display is taken over before the event
    // goes out, so that rows() and the other lookups don't search a view that has been replaced.
    connect(bodyHost_, &PageBody::retryRequested, this, [this] {
        clearBody();
        body_ = bodyHost_->current();
        bloc_->add(ReservationRefreshRequested{});
    });
    column->addWidget(bodyHost_, 1);

    // The order matters: connect first so that no state change is missed, draw the initial state,
    // then start loading today's bookings.
    bloc_ = deps_.bloc();
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &ReservationWindowsPage::onState);
    refresh();
    bloc_->add(ReservationStarted{fmtDate(today())});
}

// The bloc is shared, so dropping this pointer alone might not end it; the page closes it
// explicitly.
ReservationWindowsPage::~ReservationWindowsPage()
{
    if (bloc_)
        bloc_->close();
}

QDate ReservationWindowsPage::today() const { return reservationToday(*deps_.clock).date(); }

// Falls back to today while nothing is loaded, and also when the stored date isn't a real
// yyyy-MM-dd day: "2023-02-30" gives today.
QDate ReservationWindowsPage::selectedDay() const
{
    if (const ReservationLoaded* s = loadedOf(bloc_.get())) {
        const QDate day = QDate::fromString(s->selectedDate, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return day;
    }
    return today();
}

// Tests isHidden() and not isVisible(), because a label inside a page that hasn't been shown yet
// is not visible though it was never hidden itself.
QLabel* ReservationWindowsPage::countLabel() const { return count_ && !count_->isHidden() ? count_ : nullptr; }

QList<ReservationRowWindows*> ReservationWindowsPage::rows() const
{
    return body_ ? body_->findChildren<ReservationRowWindows*>() : QList<ReservationRowWindows*>();
}

QList<ReservationSkeletonCard*> ReservationWindowsPage::skeletons() const
{
    return body_ ? body_->findChildren<ReservationSkeletonCard*>() : QList<ReservationSkeletonCard*>();
}

Qv2ErrorState* ReservationWindowsPage::errorState() const
{
    return body_ ? body_->findChild<Qv2ErrorState*>() : nullptr;
}

void ReservationWindowsPage::buildTopBar()
{
    topBar_ = new QWidget(this);
    keepSnackbarsBelow(topBar_);
    auto* column = new QVBoxLayout(topBar_);
    column->setContentsMargins(28, 20, 28, 14);
    column->setSpacing(14);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    titleRow_ = row;
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = new QLabel(topBar_);
    title_->setObjectName(QStringLiteral("reservationsTitle"));
    title_->setTextFormat(Qt::PlainText);
    // With the Ignored policy and a minimum of 1 px, a long title can be squeezed and doesn't
    // force the whole page wider. placeFilters therefore measures the text itself instead of the
    // label.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(1);
    count_ = new QLabel(topBar_);
    count_->setObjectName(QStringLiteral("reservationsCount"));
    count_->setTextFormat(Qt::PlainText);
    titles->addWidget(title_);
    titles->addWidget(count_);
    row->addLayout(titles, 1);
    help_ = new HelpSupportIconButton(44, deps_.help, topBar_);
    row->addWidget(help_);
    refresh_ = new Qv2RefreshButton(QString(), [this] { bloc_->add(ReservationRefreshRequested{}); }, false, topBar_);
    row->addWidget(refresh_);
    // The slot is permanent, while the segments inside it are replaced on each refresh.
    // placeFilters moves the slot between the two rows, so it needn't care which segments are
    // current.
    segmentsSlot_ = new QWidget(topBar_);
    auto* slotRow = new QHBoxLayout(segmentsSlot_);
    slotRow->setContentsMargins(4, 0, 0, 0);
    row->addWidget(segmentsSlot_);
    divider_ = new QWidget(topBar_);
    divider_->setFixedSize(1, 26);
    row->addSpacing(4);
    row->addWidget(divider_);
    row->addSpacing(4);
    auto* addSlot = new QWidget(topBar_);
    new QHBoxLayout(addSlot);
    addSlot->layout()->setContentsMargins(0, 0, 0, 0);
    addSlot->setObjectName(QStringLiteral("reservationsAddSlot"));
    row->addWidget(addSlot);
    column->addLayout(row);
    filtersRow_ = new QWidget(topBar_);
    filtersRow_->setObjectName(QStringLiteral("reservationsFiltersRow"));
    auto* filters = new QHBoxLayout(filtersRow_);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addStretch(1);
    filtersRow_->hide();
    column->addWidget(filtersRow_);
    const QDate now = today();
    strip_ = new ReservationDateStrip(
        reservationStripDays(now), now, now, dark_,
        [this](QDate day) { bloc_->add(ReservationDateChanged{fmtDate(day)}); }, [this] { pickReservationDate(); },
        topBar_);
    column->addWidget(strip_);
}

void ReservationWindowsPage::setDark(bool dark)
{
    if (dark == dark_)
        return;
    // The new value must be stored before refresh(), which passes dark_ to the widgets it builds.
    // update() then repaints the page background, which paintEvent fills.
    dark_ = dark;
    refresh();
    update();
}

void ReservationWindowsPage::changeEvent(QEvent* e)
{
    // bloc_ is null until the constructor has made it, and refresh() reads the state without a
    // check.
    if (e->type() == QEvent::LocaleChange && bloc_)
        refresh();
    QWidget::changeEvent(e);
}

void ReservationWindowsPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qv2Palette(dark_).mainBg());
}

// Runs the action once control is back in the event loop. With the page as the timer's context,
// the action is dropped if the page is destroyed first.
void ReservationWindowsPage::dispatchLater(std::function<void()> action)
{
    QTimer::singleShot(0, this, std::move(action));
}

void ReservationWindowsPage::onState()
{
    const ReservationLoaded* s = loadedOf(bloc_.get());
    // One message per new action error, then the holder forgets it.
    const bool fresh = s && s->actionError && (!lastLoaded_ || shownActionError_ != s->actionError);
    // Remembered for the next call. If an error stays in two loaded states running, the second
    // matches shownActionError_ and is not announced again. Error, no error, then the same error
    // gives two messages.
    lastLoaded_ = s != nullptr;
    shownActionError_ = s ? s->actionError : std::nullopt;
    refresh();
    if (fresh) {
        AppSnackbar::error(this, FailureResolver::toMessage(*s->actionError, texts(this)));
        // Dismissing the error is put off so that the event isn't added from inside the bloc's own
        // state notification.
        QPointer<ReservationBloc> bloc = bloc_.get();
        dispatchLater([bloc] {
            if (bloc)
                bloc->add(ReservationActionErrorDismissed{});
        });
    }
}

void ReservationWindowsPage::refresh()
{
    refreshTopBar();
    refreshBody();
}

void ReservationWindowsPage::refreshTopBar()
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = texts(this);
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    title_->setText(l10n.reservationsTitle());
    const ReservationLoaded* s = loadedOf(bloc_.get());
    count_->setVisible(s != nullptr);
    if (s) {
        applyTextStyle(count_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
        count_->setText(StringLocalization::toLocalized(countText(s->count(), l10n), locale()));
        // The isolated digits would otherwise pull the line to the left.
        keepTextAtStartEdge(count_);
    }
    refresh_->setToolTip(l10n.reservationsRefresh());
    divider_->setStyleSheet(QStringLiteral("background: %1;").arg(p.divider().name(QColor::HexArgb)));

    // Later: this may run inside a segment's own click.
    if (segments_) {
        // A hidden widget takes no room in a layout, so the old segments don't stand beside the
        // new ones until they are deleted.
        segments_->hide();
        segments_->deleteLater();
    }
    segments_ = nullptr;
    if (s) {
        segments_ = new ReservationFilterSegments(
            s->selectedStateFilter, dark_,
            [this](std::optional<QString> filter) { bloc_->add(ReservationStateFilterChanged{std::move(filter)}); },
            segmentsSlot_);
        segmentsSlot_->layout()->addWidget(segments_);
    }
    segmentsSlot_->setVisible(s != nullptr);

    QWidget* addSlot = topBar_->findChild<QWidget*>(QStringLiteral("reservationsAddSlot"));
    if (add_) {
        add_->hide();
        add_->deleteLater();
    }
    // Made anew on each refresh because its width was fixed for the language in use when it was
    // built. It goes into the same slot, which placeFilters looks up by name.
    add_ = makeAddButton(addSlot);
    add_->setObjectName(QStringLiteral("reservationsAdd"));
    add_->setOnTap([this] { showCreateModal(); });
    addSlot->layout()->addWidget(add_);

    // Today is read again on each refresh, so the strip moves on after midnight at the next
    // redraw. The strip is updated in place, unlike the segments and the add button.
    const QDate now = today();
    strip_->set(reservationStripDays(now), selectedDay(), now, dark_);
    placeFilters();
}

void ReservationWindowsPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeFilters();
}

// Adds up the widths the title row would need and compares them with the room between the margins.
// At a page width of 900 the room is 900 - 28 - 28 = 844. Pieces totalling 800 need 800 + 5 * 10 +
// 8 = 858, so the filters go below; at 920 the room is 864 and they stay beside the title. It runs
// after each resize and at the end of each top bar refresh.
void ReservationWindowsPage::placeFilters()
{
    if (!titleRow_ || !segmentsSlot_)
        return;
    const QMargins margins = topBar_->layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // The title and the count are stacked, so the wider one decides. isVisibleTo() also gives the
    // right answer while the page itself isn't on screen.
    const int titleWidth = std::max(title_->fontMetrics().horizontalAdvance(title_->text()),
                                    count_->isVisibleTo(topBar_) ? count_->fontMetrics().horizontalAdvance(count_->text()) : 0);
    int need = titleWidth + segmentsSlot_->sizeHint().width();
    for (QWidget* piece : {help_, static_cast<QWidget*>(refresh_), divider_,
                           topBar_->findChild<QWidget*>(QStringLiteral("reservationsAddSlot"))})
        need += piece->sizeHint().width();
    // The spacings between the six pieces, and the divider's own gaps.
    need += 5 * titleRow_->spacing() + 8;
    const bool below = segmentsSlot_->isVisibleTo(topBar_) && need > room;
    auto* filters = static_cast<QHBoxLayout*>(filtersRow_->layout());
    // The present place is read from the layout, not from a flag, and the slot moves only when the
    // place changes. Repeated resizes thus leave the layouts alone.
    const bool isBelow = filters->indexOf(segmentsSlot_) >= 0;
    if (below != isBelow) {
        if (below) {
            titleRow_->removeWidget(segmentsSlot_);
            filters->insertWidget(0, segmentsSlot_);
        } else {
            filters->removeWidget(segmentsSlot_);
            // Puts the slot back directly after the refresh button, where buildTopBar first placed
            // it.
            titleRow_->insertWidget(titleRow_->indexOf(refresh_) + 1, segmentsSlot_);
        }
    }
    // The slot keeps its own margin toward the refresh button only beside it.
    segmentsSlot_->layout()->setContentsMargins(below ? 0 : 4, 0, 0, 0);
    filtersRow_->setVisible(below);
}

// Only forgets the pointers and deletes nothing. It has to run before bodyHost_ swaps its view, or
// the lookups could follow pointers to freed widgets.
void ReservationWindowsPage::clearBody()
{
    emptyAdd_ = nullptr;
    // The body frees the view it replaces.
    body_ = nullptr;
}

// Builds the body for the current state and discards the old one, so the scroll area is new each
// time too. The cases are tested in order: error, loaded but empty, loaded with rows, and loading
// for whatever is left.
void ReservationWindowsPage::refreshBody()
{
    clearBody();
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = texts(this);
    const ReservationState& state = bloc_->state();

    if (const auto* error = std::get_if<ReservationError>(&state)) {
        auto* holder = new QWidget(bodyHost_);
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->addWidget(bodyHost_->errorView(l10n.reservationsLoadError(),
                                                     FailureResolver::toMessage(error->failure, l10n), holder, dark_),
                                0, Qt::AlignCenter);
        body_ = holder;
        bodyHost_->showError(holder);
        return;
    }

    const ReservationLoaded* s = loadedOf(bloc_.get());
    // isListLoading is checked first because a list still being fetched may be empty for now. Such
    // a state falls through to the placeholders and doesn't claim that the day has no bookings.
    if (s && !s->isListLoading && s->reservations.isEmpty()) {
        auto* empty = new QWidget(bodyHost_);
        empty->setObjectName(QStringLiteral("reservationsEmpty"));
        auto* column = new QVBoxLayout(empty);
        column->setSpacing(10);
        column->addStretch(1);
        // The palette is captured by value, since the tile is painted long after this function has
        // returned.
        auto* tile = new Qv2HoverBox([p](QPainter& painter, const QRect& r, bool, bool) {
            painter.setRenderHint(QPainter::Antialiasing);
            paintBox(painter, QRectF(r), 22, p.greenChip().bg);
            paintIcon(painter, QStringLiteral("calendar"), QRectF(r.center().x() - 18 + 0.5, r.center().y() - 18 + 0.5, 36, 36),
                      p.greenChip().fg);
        }, empty);
        tile->setFixedSize(76, 76);
        column->addWidget(tile, 0, Qt::AlignHCenter);
        column->addSpacing(6);
        auto* title = styledLabel(l10n.reservationsEmptyTitle(),
                                  qv2Text(empty, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}), empty);
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto* hint = styledLabel(l10n.reservationsEmptyHint(),
                                 qv2Text(empty, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}), empty);
        column->addWidget(hint, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        auto* addSlot = new QWidget(empty);
        new QHBoxLayout(addSlot);
        addSlot->layout()->setContentsMargins(0, 0, 0, 0);
        emptyAdd_ = makeAddButton(addSlot);
        emptyAdd_->setObjectName(QStringLiteral("reservationsEmptyAdd"));
        emptyAdd_->setOnTap([this] { showCreateModal(); });
        addSlot->layout()->addWidget(emptyAdd_);
        column->addWidget(addSlot, 0, Qt::AlignHCenter);
        // One part of the free height goes above the content and two below: of 300 spare pixels,
        // 100 are above and 200 below, so the content sits higher than the middle.
        column->addStretch(2);
        body_ = empty;
        bodyHost_->showLoaded(body_);
        return;
    }

    if (s && !s->isListLoading) {
        body_ = listBody(s);
        bodyHost_->showLoaded(body_);
    } else {
        // PageBody supplies the loading view itself, using the listBody(nullptr) callback set in
        // the constructor, so body_ is read back from it.
        bodyHost_->showLoading();
        body_ = bodyHost_->current();
    }
}

QWidget* ReservationWindowsPage::listBody(const ReservationLoaded* s)
{
    auto* scroll = new QScrollArea(bodyHost_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its viewport stay unfilled so that the page's own background shows
    // through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(28, 4, 28, 28);
    column->setSpacing(10);
    if (s) {
        for (const Reservation& r : s->reservations) {
            // The callback keeps its own copy of the booking. The loop's reference points into the
            // bloc's state, which can be replaced while the row still exists. A booking with a
            // request in progress is marked by its id in mutatingIds.
            auto* row = new ReservationRowWindows(
                r, dark_, [this, r](ReservationCardAction action) { handleCardAction(action, r); },
                s->mutatingIds.contains(r.id), list);
            column->addWidget(row);
        }
    } else {
        for (int i = 0; i < kSkeletonCount; ++i)
            column->addWidget(new ReservationSkeletonCard(dark_, list));
    }
    // Takes up the spare height, so a few rows stay at the top at their own size.
    column->addStretch(1);
    scroll->setWidget(list);
    // Must come after setWidget(), which turns background filling on for the widget it receives.
    list->setAutoFillBackground(false);
    return scroll;
}

void ReservationWindowsPage::handleCardAction(ReservationCardAction action, const Reservation& reservation)
{
    // There is no default case, so compilers that check enum switches can point out an action
    // added later and not handled here.
    switch (action) {
    case ReservationCardAction::checkIn:
        showCheckinModal(reservation);
        return;
    case ReservationCardAction::cancel:
        showCancelConfirm(reservation);
        return;
    case ReservationCardAction::call:
        showCallModal(reservation);
        return;
    case ReservationCardAction::edit:
        showEditModal(reservation);
        return;
    }
}

void ReservationWindowsPage::pickReservationDate()
{
    const QDate first(2020, 1, 1);
    const QDate today = localToday(*deps_.clock);
    const QDate last = today.addDays(365);
    // The picker must open on a day within its range. A selected day of 2019-12-30 opens it on
    // 2020-01-01, and a day more than 365 days ahead opens it on the last one allowed.
    const QDate initial = std::clamp(selectedDay(), first, last);
    QPointer<ReservationWindowsPage> self(this);
    // Anchored to the calendar button it opened from.
    QWidget* anchor = strip_ && strip_->calendarButton() ? static_cast<QWidget*>(strip_->calendarButton()) : this;
    // The answer may come after the page is gone, hence the guarded pointer. Without a picked day
    // the selection stays as it was.
    DayPicked done = [self](std::optional<QDate> picked) {
        if (self && picked)
            self->bloc_->add(ReservationDateChanged{fmtDate(*picked)});
    };
    if (deps_.pickDate)
        deps_.pickDate(anchor, first, last, initial, std::move(done));
    else
        showDayPicker(anchor, first, last, initial, today, std::move(done));
}

ResponsiveModal* ReservationWindowsPage::showCreateModal()
{
    // Clears an error left by an earlier attempt before the form opens on the same bloc. The state
    // is read only after this, so that s doesn't point to one the event has replaced.
    bloc_->add(ReservationCreateErrorDismissed{});
    const ReservationLoaded* s = loadedOf(bloc_.get());
    const QString date = s ? s->selectedDate : fmtDate(today());
    QPointer<ReservationWindowsPage> self(this);
    return showCreateReservationModal(this, bloc_.get(), deps_.preferences.get(), deps_.clock.get(), dark_, date,
                                      [self](const QString&, const Reservation& created) {
                                          if (self)
                                              self->showCreatedDialog(created);
                                      });
}

void ReservationWindowsPage::showCreatedDialog(const Reservation& booking)
{
    showReservationCreatedDialog(this, booking, dark_, {});
}

ResponsiveModal* ReservationWindowsPage::showEditModal(const Reservation& reservation)
{
    // Same step as for creating, with the separate error kept for updates.
    bloc_->add(ReservationUpdateErrorDismissed{});
    QPointer<ReservationWindowsPage> self(this);
    return showEditReservationModal(this, bloc_.get(), dark_, reservation, [self](const QString& name) {
        if (self)
            AppSnackbar::success(self, texts(self).reservationUpdated(name));
    });
}

ResponsiveModal* ReservationWindowsPage::showCancelConfirm(const Reservation& reservation)
{
    QPointer<ReservationWindowsPage> self(this);
    ReservationBloc* bloc = bloc_.get();
    const bool dark = dark_;
    // The builder captures locals by reference, so it has to run before openFilling returns. The
    // dialog receives two ways out: a plain close, and one that also shows the success message,
    // which follow() calls once the cancellation has gone through.
    return ResponsiveModal::openFilling(this, [&](QWidget* host) -> QWidget* {
        return new ReservationCancelConfirmDialog(
            bloc, reservation, dark,
            closingModalOf(host), closingModalOf(host, [self] {
                if (self)
                    AppSnackbar::success(self, texts(self).reservationCancelled());
            }),
            host);
    });
}

ResponsiveModal* ReservationWindowsPage::showCheckinModal(const Reservation& reservation)
{
    QPointer<ReservationWindowsPage> self(this);
    // The name is copied for the later message, because the reference may not outlive this call.
    const QString name = reservation.fullName;
    return showCheckinReservationModal(this, bloc_.get(), reservation, dark_, [self, name] {
        if (self)
            AppSnackbar::success(self, texts(self).reservationAddedToQueue(name));
    });
}

void ReservationWindowsPage::showCallModal(const Reservation& reservation)
{
    // Adds no event to the bloc: the contact modal works from the booking's own details and
    // deps_.contact.
    showContactCallModal(this, reservation.gender, reservation.fullName, reservation.phone,
                         texts(this).reservationsContactTitle(), deps_.contact);
}

} // namespace orv
