/*
 * Lets the user choose one of the account's clinics, stores the choice and opens the home page.
 * The bloc's state decides which of three views is shown, skeleton, error or list, and where the
 * clinics come from. State changes run through onState, which rebuilds the rows if the list
 * changed, preselects a clinic when the account has just loaded, and then calls refresh to bring
 * the widgets in line with the state. Taps, arrow keys and the select button all work on selected_
 * and end in confirm, which starts the coroutine runConfirm. From then on confirming_ blocks
 * further input, and nothing sets it back, so a page confirms once.
 */
#include "features/account/presentation/pages/clinic_picker_page.h"

#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/widgets/clinic_views.h"

#include "core/analytics/analytics_service.h"
#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// The alpha is kept, as #AARRGGBB, so half transparent palette colours come through in the style
// sheets.
QString clinicPickerPageCss(const QColor& c) { return c.name(QColor::HexArgb); }

} // namespace

// Accent when it can act, ghost when not; a white spinner while confirming.
class ClinicPickerPage::SelectButton : public Qv2Hover {
public:
    explicit SelectButton(QWidget* parent) : Qv2Hover(parent), spinner_(new Qv2Spinner(18, 2, this))
    {
        setFixedHeight(46);
        spinner_->setColor(Qt::white);
        spinner_->hide();
    }
    // An empty action makes the button inert: hasTap turns false, and with it go the hand cursor
    // and the accent colour. While busy the page passes no action but busy true, which keeps the
    // accent.
    void setContent(QString label, std::function<void()> action, bool busy)
    {
        label_ = std::move(label);
        setAccessibleName(label_);
        busy_ = busy;
        setOnTap(std::move(action));
        setCursor(hasTap() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        spinner_->setVisible(busy);
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The spinner is in no layout, so it is centred by hand on each resize. In a button 200
        // wide and 46 high, a spinner of 18 by 18 would stand at 91, 14.
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        // Busy counts as on: the tap is gone while confirming, and without this the button would
        // turn ghost under its white spinner.
        const bool on = hasTap() || busy_;
        if (on)
            paintBox(p, QRectF(rect()), 12, QColor::fromRgba(hovered() ? brand::primaryDark : brand::primary));
        else
            paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, pal.btnGhostBg(), pal.btnGhostBorder());
        // Only the box is painted while busy, since the spinner child stands where the label would
        // be.
        if (busy_)
            return;
        const QColor fg = on ? QColor(Qt::white) : pal.muted();
        RowPieces pieces{RowPiece::text(label_, qv2Text(this, {.size = 15, .weight = weight::bold, .color = fg})),
                         RowPiece::gap(6),
                         RowPiece::icon(rtl::isRtl(this) ? icons::chevronLeft() : icons::chevronRight(), 18, fg)};
        paintRow(p, this, QRectF(rect()), pieces);
    }

private:
    QString label_;
    bool busy_ = false;
    Qv2Spinner* spinner_;
};

ClinicPickerPage::ClinicPickerPage(std::shared_ptr<AccountBloc> bloc, std::shared_ptr<ClinicPreferencesService> prefs,
                                   std::shared_ptr<AnalyticsService> analytics, PageNavigation navigation,
                                   QList<Clinic> clinics, const Clock& clock, TimerSource& timers, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), prefs_(std::move(prefs)), analytics_(std::move(analytics)),
      nav_(std::move(navigation)), pageClinics_(std::move(clinics)), clock_(&clock), timers_(&timers)
{
    setAutoFillBackground(true);
    // Holds the keyboard focus for the whole page. The filter sees the key presses sent to it, and
    // also those that a focused child inside it leaves unaccepted, as Qt passes these up to the
    // parent.
    keys_ = new QWidget(this);
    keys_->setObjectName(QStringLiteral("clinicPickerKeys"));
    keys_->setFocusPolicy(Qt::StrongFocus);
    keys_->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(keys_);
    auto* centre = new QVBoxLayout(keys_);
    centre->setContentsMargins(16, 24, 16, 24);

    auto* card = new QWidget(keys_);
    card->setObjectName(QStringLiteral("clinicPickerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(440);
    centre->addWidget(card, 1, Qt::AlignHCenter);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 24);
    col->setSpacing(12);

    back_ = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal = Qv2Palette::of(this);
            if (hovered)
                paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.hover(), pal.cardBorder());
            const QColor fg = hovered ? pal.heading() : pal.muted();
            RowPieces pieces{
                RowPiece::icon(rtl::isRtl(this) ? icons::chevronRight() : icons::chevronLeft(), 16, fg),
                RowPiece::gap(4),
                RowPiece::text(AppLocalizations::of(locale()).clinicPickerBack(),
                               qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = fg}))};
            paintRow(p, this, QRectF(r), pieces);
        },
        card);
    back_->setObjectName(QStringLiteral("clinicPickerBack"));
    back_->setFixedSize(84, 32);
    // pop may be left empty by the caller, and calling an empty std::function throws.
    back_->setOnTap([this] {
        if (nav_.pop)
            nav_.pop();
    });
    col->addWidget(back_, 0, Qt::AlignLeading);

    // The labels start empty; the refresh at the end of the constructor gives them text, font and
    // colour.
    title_ = styledLabel(QString(), {}, card, {.wrap = true});
    subtitle_ = styledLabel(QString(), {}, card, {.wrap = true});
    col->addWidget(title_);
    col->addWidget(subtitle_);

    auto* eyebrowRow = new QHBoxLayout();
    eyebrow_ = styledLabel(QString(), {}, card, {.wrap = true});
    eyebrow_->setObjectName(QStringLiteral("clinicPickerEyebrow"));
    eyebrowRow->addWidget(eyebrow_, 1);
    // Coloured through the local pointer, because the member is a plain QWidget that has no
    // setColor.
    auto* spinner = new Qv2Spinner(14, 2, card);
    spinner->setColor(QColor::fromRgba(brand::primary));
    eyebrowSpinner_ = spinner;
    eyebrowRow->addWidget(eyebrowSpinner_);
    col->addLayout(eyebrowRow);

    // The order of adding fixes the indexes that refresh uses: 0 skeleton, 1 error, 2 list. Keep
    // the two in step.
    body_ = new QStackedWidget(card);
    body_->addWidget(new ClinicSkeletonList(4, body_));

    auto* error = new QWidget(body_);
    auto* ecol = new QVBoxLayout(error);
    // Painted by a callback that reads the palette each time, so no colour is stored that a change
    // of look would leave stale.
    auto* tile = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Pill red = Qv2Palette::of(this).pillRed();
            paintBox(p, QRectF(r), 14, red.bg);
            paintIcon(p, QStringLiteral("wifi-off"), QRectF(r).adjusted(12, 12, -12, -12), red.fg);
        },
        error);
    tile->setFixedSize(48, 48);
    ecol->addWidget(tile, 0, Qt::AlignHCenter);
    errorTitle_ = styledLabel(QString(), {}, error, {.wrap = true});
    errorMessage_ = styledLabel(QString(), {}, error, {.wrap = true});
    errorMessage_->setObjectName(QStringLiteral("clinicPickerErrorMessage"));
    for (QLabel* l : {errorTitle_, errorMessage_}) {
        l->setAlignment(Qt::AlignCenter);
        ecol->addWidget(l);
    }
    retry_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { bloc_->add(FetchAccount{}); },
                              error);
    retry_->setObjectName(QStringLiteral("clinicPickerRetry"));
    ecol->addWidget(retry_, 0, Qt::AlignHCenter);
    body_->addWidget(error);

    listScroll_ = new QScrollArea(body_);
    listScroll_->setWidgetResizable(true);
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setFocusPolicy(Qt::NoFocus);
    // The rows stand on the card: the scroll area paints nothing of its own.
    listScroll_->viewport()->setAutoFillBackground(false);
    listHost_ = new QWidget(listScroll_);
    listLayout_ = new QVBoxLayout(listHost_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(10);
    listScroll_->setWidget(listHost_);
    listHost_->setAutoFillBackground(false); // setWidget turns it on
    body_->addWidget(listScroll_);
    col->addWidget(body_, 1);

    select_ = new SelectButton(card);
    select_->setObjectName(QStringLiteral("clinicPickerSelect"));
    col->addWidget(select_);

    // Starts from the present state, so that onState acts on a real change to loaded. A page
    // opened with the account already loaded begins with no selection.
    wasLoaded_ = std::holds_alternative<AccountLoaded>(bloc_->state());
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &ClinicPickerPage::onState);
    // The rows must exist before refresh, which marks the selected one and hands them the
    // confirming state.
    rebuildList();
    refresh();
}

ClinicPickerPage::Body ClinicPickerPage::body() const
{
    const AccountState& s = bloc_->state();
    if (std::holds_alternative<AccountInitial>(s) || std::holds_alternative<AccountLoading>(s))
        return Body::loading;
    if (std::holds_alternative<AccountError>(s))
        return Body::error;
    return Body::list;
}

// The loaded account wins over the list given at opening. In the other states that list is used,
// so the rows may be built from it while the skeleton still covers them.
QList<Clinic> ClinicPickerPage::clinics() const
{
    if (const auto* loaded = std::get_if<AccountLoaded>(&bloc_->state()))
        return loaded->account.clinics;
    return pageClinics_;
}

bool ClinicPickerPage::isSelectEnabled() const { return select_->hasTap(); }

QString ClinicPickerPage::eyebrowText() const { return eyebrow_->text(); }

QString ClinicPickerPage::errorMessage() const { return errorMessage_->text(); }

void ClinicPickerPage::reloadAccount() { bloc_->add(FetchAccount{}); }

void ClinicPickerPage::onState()
{
    const bool loaded = std::holds_alternative<AccountLoaded>(bloc_->state());
    rebuildList();
    // Preselects on the step into loaded only. A second loaded state straight after the first
    // keeps what the user has picked, while a reload that passes through another state selects
    // afresh.
    if (loaded && !wasLoaded_)
        syncSelection();
    wasLoaded_ = loaded;
    refresh();
}

// Prefers the stored clinic, then the first of the list, then nothing. With clinics 5, 7 and 9, a
// stored 7 selects 7, a stored 4 or none selects 5, and an empty list leaves selected_ unset.
void ClinicPickerPage::syncSelection()
{
    const std::optional<qint64> stored = prefs_->getClinicId();
    const QList<Clinic> list = clinics();
    selected_.reset();
    for (const Clinic& c : list) {
        if (stored && c.id == *stored)
            selected_ = c.id;
    }
    if (!selected_ && !list.isEmpty())
        selected_ = list.front().id;
}

void ClinicPickerPage::rebuildList()
{
    const QList<Clinic> list = clinics();
    // An unchanged list keeps its row widgets, so a new state with the same clinics does not
    // restart the entry animation. The second test makes sure that rows exist exactly when there
    // are clinics.
    if (list == shown_ && !rows_.isEmpty() == !list.isEmpty())
        return;
    shown_ = list;
    // takeAt hands the item over to the caller and does not delete its widget, so both are deleted
    // here. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    for (int i = 0; i < list.size(); ++i) {
        auto* row = new ClinicRow(list[i], *clock_);
        // Selecting comes before confirming, because confirm does nothing without a selection.
        // Taps are dropped while confirming, so the highlighted row cannot move away from the
        // clinic being stored.
        connect(row, &ClinicRow::tapped, this, [this](qint64 id, bool doubleClick) {
            if (confirming_)
                return;
            select(id);
            if (doubleClick)
                confirm();
        });
        rows_.insert(list[i].id, row);
        listLayout_->addWidget(Motion::enabled() ? new StaggeredEntry(i, row, listHost_) : static_cast<QWidget*>(row));
    }
    listLayout_->addStretch(1);
}

void ClinicPickerPage::select(qint64 id)
{
    selected_ = id;
    refresh();
}

// Needs a list that is not empty, as list[index] is read without a check; eventFilter makes sure
// of that before calling.
void ClinicPickerPage::moveSelection(int step)
{
    const QList<Clinic> list = clinics();
    const int n = int(list.size());
    int index = -1;
    for (int i = 0; i < n; ++i) {
        if (selected_ && list[i].id == *selected_)
            index = i;
    }
    // With no selection, Down starts at the first row and Up at the last. Otherwise the index
    // wraps: with 4 clinics, Up from 0 gives (0 - 1 + 4) % 4 = 3, and Down from 3 gives 8 % 4 = 0.
    // Adding n matters because % of a negative number stays negative in C++.
    if (index < 0)
        index = step > 0 ? 0 : n - 1;
    else
        index = (index + step + n) % n;
    select(list[index].id);
    const qint64 id = list[index].id;
    // Scrolls on the next turn of the event loop, when pending layout work has had its chance. The
    // id is captured and not the row, since a rebuild in between may delete the row; a missing id
    // then gives null and nothing scrolls.
    QTimer::singleShot(0, this, [this, id] {
        if (ClinicRow* row = rows_.value(id)) {
            const QPoint inHost = row->mapTo(listHost_, QPoint(0, row->height() / 2));
            // Puts the middle of the row in the middle of the viewport: a row centred at 500 in a
            // viewport 300 high gives 350. The scroll bar limits the value to its range, so rows
            // near either end stay off centre.
            listScroll_->verticalScrollBar()->setValue(inHost.y() - listScroll_->viewport()->height() / 2);
        }
    });
}

bool ClinicPickerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == keys_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys act only on a visible list with clinics in it. Returning false lets the event go on
        // to keys_ as usual, while true ends it here.
        const bool enabled = body() == Body::list && !confirming_ && !clinics().isEmpty();
        if (!enabled)
            return false;
        switch (key->key()) {
        case Qt::Key_Down: moveSelection(1); return true;
        case Qt::Key_Up: moveSelection(-1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: confirm(); return true;
        default: return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The one gate for the button, Enter, a double click and outside callers. runConfirm reads
// *selected_ unchecked and relies on this test.
void ClinicPickerPage::confirm()
{
    if (!selected_ || confirming_)
        return;
    runConfirm();
}

// Runs like a normal call up to the co_await, so the choice is stored before confirm returns. The
// caller drops the task, and the rest continues from the timer.
QCoro::Task<> ClinicPickerPage::runConfirm()
{
    confirming_ = true;
    refresh();
    const qint64 started = clock_->monotonicMs();
    const std::optional<qint64> stored = prefs_->getClinicId();
    // A copy, because clinics() returns a list by value that is gone after the loop.
    std::optional<Clinic> clinic;
    for (const Clinic& c : clinics()) {
        if (c.id == *selected_)
            clinic = c;
    }
    if (clinic) {
        // The stored clinic is not saved again, so the shell is not rebuilt.
        const auto* loaded = std::get_if<AccountLoaded>(&bloc_->state());
        // Comparing with an empty stored id counts as different, so a first choice is saved.
        if (clinic->id != stored)
            (void)selectClinic(*prefs_, *analytics_, *clinic, loaded ? &loaded->account : nullptr);
        else
            trackClinicSelected(*analytics_, *clinic);
    }
    const qint64 elapsed = clock_->monotonicMs() - started;
    // The page may be destroyed during the sleep, so no member may be touched after it without
    // asking self. The timer source is copied to a local for the same reason.
    QPointer<ClinicPickerPage> self(this);
    TimerSource* timers = timers_;
    // Keeps the spinner up for at least kMinimumConfirm, 450 ms: after 120 ms of work it sleeps
    // another 330, and after 500 it goes on at once.
    if (elapsed < kMinimumConfirm.count())
        co_await timers->sleep(std::chrono::milliseconds(kMinimumConfirm.count() - elapsed));
    if (self)
        self->nav_.go(QStringLiteral("/"), {});
}

// Derives the view from the bloc's state, selected_ and confirming_ and changes none of them, so
// it can be called again at will after any change.
void ClinicPickerPage::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal = Qv2Palette::of(this);
    const Body b = body();
    setStyleSheet(QStringLiteral("ClinicPickerPage { background: %1; }").arg(clinicPickerPageCss(pal.mainBg())));
    // Found by name and used without a null check, so the object name set in the constructor must
    // stay the same. The # selector keeps the border and background off the card's children.
    findChild<QWidget*>(QStringLiteral("clinicPickerCard"))
        ->setStyleSheet(QStringLiteral("#clinicPickerCard { background: %1; border: 1px solid %2; "
                                       "border-radius: 20px; }")
                            .arg(clinicPickerPageCss(pal.card()), clinicPickerPageCss(pal.cardBorder())));
    back_->setVisible(nav_.canPop && nav_.canPop());
    // The label is drawn in the paint callback, so a new language or look needs a repaint here and
    // no setText.
    back_->update();

    title_->setText(l10n.clinicPickerTitle());
    title_->setFont(qv2Text(this, {.size = 22, .weight = weight::extraBold}).font(font()));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(clinicPickerPageCss(pal.heading())));
    subtitle_->setText(l10n.clinicPickerSubtitle());
    subtitle_->setFont(qv2Text(this, {.size = 14, .weight = weight::medium}).font(font()));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(clinicPickerPageCss(pal.muted())));

    QString eyebrow = l10n.clinicPickerEyebrow();
    // The count is added for the list view only; while loading or after an error there is no
    // settled number to show.
    if (b == Body::list)
        eyebrow += numberSeparator(locale()) + NumLocalization::toLocalized(qint64(clinics().size()), locale());
    // Upper case follows the rules of the page's language: in Turkish, for one, i becomes a dotted
    // capital.
    eyebrow_->setText(locale().toUpper(eyebrow));
    eyebrow_->setFont(qv2Text(this, {.size = 12, .weight = weight::bold, .letterSpacing = 0.8}).font(font()));
    eyebrow_->setStyleSheet(QStringLiteral("color: %1;").arg(clinicPickerPageCss(pal.muted())));
    eyebrowSpinner_->setVisible(b == Body::loading);

    body_->setCurrentIndex(b == Body::loading ? 0 : b == Body::error ? 1 : 2);
    errorTitle_->setText(l10n.accountLoadError());
    errorTitle_->setFont(qv2Text(this, {.size = 16, .weight = weight::extraBold}).font(font()));
    errorTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(clinicPickerPageCss(pal.heading())));
    const auto* error = std::get_if<AccountError>(&bloc_->state());
    // The failure's own message: not every failure is a lost connection.
    errorMessage_->setText(error ? FailureResolver::toMessage(error->failure, l10n) : QString());
    errorMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(clinicPickerPageCss(pal.muted())));
    retry_->setLabel(l10n.clinicPickerRetry());

    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        it.value()->setState(selected_ && it.key() == *selected_, confirming_);

    select_->setVisible(b != Body::error);
    // Once confirming, no action is passed, so a second tap finds nothing to run. The busy flag
    // goes in separately to show the spinner.
    const bool canSelect = selected_.has_value() && !confirming_ && b != Body::loading;
    select_->setContent(l10n.clinicPickerSelect(), canSelect ? std::function<void()>([this] { confirm(); }) : nullptr,
                        confirming_);
}

void ClinicPickerPage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Gives keys_ the focus on showing, so arrows and Enter work without a click first.
    keys_->setFocus(Qt::OtherFocusReason);
    // A pushed page is shown before the router has put it on its stack;
    // whether there is a way back is known once the push has finished.
    QMetaObject::invokeMethod(
        this, [this] { back_->setVisible(nav_.canPop && nav_.canPop()); }, Qt::QueuedConnection);
}

void ClinicPickerPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Rows, selection and scroll position stay as they are, since refresh does not rebuild the
    // list.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
