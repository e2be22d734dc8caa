/*
 * Shows one day's payment summary under a top bar with help, refresh and a date chip. User actions
 * and tab entry go to the cubit; its stateChanged signal comes back to onState, which compares the
 * new state with shown_, updates the bar and has refreshBody put a receipt, a skeleton or an error
 * in place. bodyKey_ records what the body was built from, so an equal key builds nothing. Locale
 * and palette changes take the same refresh path but force the rebuild. shown_ must be set before
 * refreshBody runs, since it reads the state from there.
 */
#include "features/payments/presentation/pages/payments_windows_page.h"

#include "features/payments/presentation/state/payment_summary_cubit.h"
#include "features/payments/presentation/widgets/payment_summary_receipt.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/windows/shell_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// One line of text cut with an ellipsis at the end when it does not fit.
class OneLineText : public QWidget {
public:
    OneLineText(QWidget* parent) : QWidget(parent)
    {
        // The width hint is ignored, so a long text does not widen the bar: the layout decides the
        // width and paintEvent cuts the text to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void set(QString text, TextStyle style)
    {
        text_ = std::move(text);
        style_ = std::move(style);
        // Starts from the parent's font, not the one an earlier set() left here. The height is
        // measured from the new font, so this must come first.
        setFont(style_.font(parentWidget() ? parentWidget()->font() : font()));
        setFixedHeight(fontMetrics().height());
        updateGeometry();
        update();
    }
    QString text() const { return text_; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(style_.colorOr(palette().color(QPalette::WindowText)));
        const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), int(Qt::AlignVCenter | Qt::AlignLeading), shown);
    }

private:
    QString text_;
    TextStyle style_;
};

// The short vertical rule between the refresh button and the day.
class VerticalRule : public QWidget {
public:
    VerticalRule(QWidget* parent) : QWidget(parent) { setFixedSize(1, 26); }
    void setDark(bool dark)
    {
        dark_ = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qv2Palette(dark_).divider());
    }

private:
    bool dark_ = false;
};

// Takes the width it is given up to its maximum.
class BodyHolder : public QWidget {
public:
    explicit BodyHolder(QWidget* parent) : QWidget(parent)
    {
        setMaximumWidth(PaymentsWindowsPage::kBodyMaxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        const QSize inner = layout() ? layout()->sizeHint() : QSize();
        // The page's layout centres this widget, and an aligned item gets at most its size hint,
        // so the hint asks for the full maximum; a narrower window still shrinks it.
        return {PaymentsWindowsPage::kBodyMaxWidth, inner.height()};
    }
};

} // namespace

PaymentsWindowsPage::PaymentsWindowsPage(bool isDark, PaymentsPageDeps deps, QWidget* parent)
    : QWidget(parent), dark_(isDark), deps_(std::move(deps))
{
    setObjectName(QStringLiteral("PaymentsWindowsPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    buildTopBar();
    col->addWidget(topBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_);
    auto* contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(24, 12, 24, 32);
    column_ = new BodyHolder(content);
    auto* holderCol = new QVBoxLayout(column_);
    holderCol->setContentsMargins(0, 0, 0, 0);
    contentCol->addWidget(column_, 0, Qt::AlignHCenter | Qt::AlignTop);
    contentCol->addStretch(1);
    scroll_->setWidget(content);
    // The page paints the background; setWidget turned the content's own on.
    content->setAutoFillBackground(false);
    col->addWidget(scroll_, 1);

    // Shares the place under the bar with scroll_: both have stretch 1, and refreshBody shows one
    // and hides the other.
    errorHolder_ = new QWidget(this);
    auto* errorCol = new QVBoxLayout(errorHolder_);
    errorCol->setContentsMargins(0, 0, 0, 0);
    errorHolder_->hide();
    col->addWidget(errorHolder_, 1);

    // Every choice of the tab, also of the one already shown; nothing runs now.
    new ShellTabEnterListener(ShellTab::payments, [this] { cubit().onTabEntered(); }, this);

    // Makes the cubit and draws its present state, as stateChanged tells only of later changes.
    onState();
}

PaymentsWindowsPage::~PaymentsWindowsPage()
{
    // Closed by hand, as another holder of the shared pointer could keep the cubit alive past the
    // page.
    if (cubit_)
        cubit_->close();
}

PaymentSummaryCubit& PaymentsWindowsPage::cubit()
{
    // Made on first use and kept, so the factory runs once and onState is connected once.
    if (!cubit_) {
        cubit_ = deps_.cubit();
        connect(cubit_.get(), &StateHolderBase::stateChanged, this, &PaymentsWindowsPage::onState);
    }
    return *cubit_;
}

QDateTime PaymentsWindowsPage::now() const { return deps_.clock->now().toLocalTime(); }

void PaymentsWindowsPage::buildTopBar()
{
    topBar_ = new QWidget(this);
    keepSnackbarsBelow(topBar_);
    auto* row = new QHBoxLayout(topBar_);
    row->setContentsMargins(28, 20, 28, 16);
    row->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new OneLineText(topBar_);
    subtitle_ = new OneLineText(topBar_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    row->addWidget(new HelpSupportIconButton(44, deps_.help, topBar_));
    refresh_ = new Qv2RefreshButton(QString(), [this] { cubit().fetchSummary(); }, false, topBar_);
    row->addWidget(refresh_);
    divider_ = new VerticalRule(topBar_);
    row->addSpacing(4);
    row->addWidget(divider_);
    row->addSpacing(4);
    chip_ = new PaymentDateChipV2(now(), now(), dark_, [this] { pickDate(); }, topBar_);
    row->addWidget(chip_);
}

void PaymentsWindowsPage::pickDate()
{
    const QDate today = now().date();
    const QDate first = firstPickableDay();
    // A selected day outside the range opens at the nearer end: with today the 10th, a selected
    // 12th opens on the 10th. std::clamp needs first to be no later than today.
    const QDate shown = std::clamp(cubit().state().selectedDate.date(), first, today);
    QPointer<PaymentsWindowsPage> self(this);
    // Anchored to the date chip it opened from.
    QWidget* anchor = chip_ ? static_cast<QWidget*>(chip_) : this;
    // The picker may answer after the page is gone, when self is null; an answer without a day
    // leaves the selection as it was.
    DayPicked done = [self](std::optional<QDate> picked) {
        if (self && picked)
            self->cubit().changeDate(*picked);
    };
    // Both pickers get the same range and callback; the one in deps_ takes the built-in one's
    // place when it is given.
    if (deps_.pickDate)
        deps_.pickDate(anchor, first, today, shown, std::move(done));
    else
        showDayPicker(anchor, first, today, shown, today, std::move(done));
}

void PaymentsWindowsPage::onState()
{
    const PaymentSummaryState state = cubit().state();
    // Must be worked out before shown_ is replaced: the snackbar appears only when a refresh
    // failure follows a state without one, so further states still carrying it stay silent.
    const bool failedQuietly = state.refreshFailure && !(shown_ && shown_->refreshFailure);
    const bool refreshingChanged = !shown_ || shown_->isRefreshing != state.isRefreshing;
    const bool dayChanged = !shown_ || shown_->selectedDate != state.selectedDate;
    shown_ = state;
    if (refreshingChanged)
        refresh_->setLoading(state.isRefreshing);
    if (dayChanged)
        chip_->setDay(state.selectedDate, now());
    refreshTopBar();
    refreshBody(false);
    if (failedQuietly)
        AppSnackbar::error(this, FailureResolver::toMessage(*state.refreshFailure, AppLocalizations::of(locale())));
}

void PaymentsWindowsPage::refreshTopBar()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal(dark_);
    static_cast<OneLineText*>(title_)->set(
        l10n.paymentsTitle(), qv2Text(this, {.size = 22, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    static_cast<OneLineText*>(subtitle_)->set(l10n.paymentsSubtitle(),
                                              qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    refresh_->setToolTip(l10n.paymentsRefresh());
    static_cast<VerticalRule*>(divider_)->setDark(dark_);
    chip_->setDark(dark_);
}

void PaymentsWindowsPage::clearBody()
{
    // Hidden at once but deleted from the event loop: a click on the error's retry button can lead
    // here while that button's handler is still running.
    for (QWidget* w : {static_cast<QWidget*>(receipt_), static_cast<QWidget*>(skeleton_),
                       static_cast<QWidget*>(error_)}) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    receipt_ = nullptr;
    skeleton_ = nullptr;
    error_ = nullptr;
}

void PaymentsWindowsPage::refreshBody(bool force)
{
    const PaymentSummaryState& state = *shown_;
    // Today's date is part of it: the receipt's day reads "Today" only then.
    const BodyKey key{state.status, state.summary, state.selectedDate.date(), now().date(),
                      locale().name(), dark_, state.failure};
    // A state that differs only in isRefreshing or refreshFailure gives an equal key, so the
    // present body stays as it is.
    if (!force && bodyKey_ == key)
        return;
    bodyKey_ = key;
    clearBody();
    if (state.status == PaymentSummaryStatus::error) {
        const auto& l10n = AppLocalizations::of(locale());
        const QString message = state.failure ? FailureResolver::toMessage(*state.failure, l10n) : QString();
        error_ = new Qv2ErrorState(dark_, l10n.paymentsLoadError(), message, [this] { cubit().fetchSummary(); },
                                   errorHolder_);
        errorHolder_->layout()->addWidget(error_);
        scroll_->hide();
        errorHolder_->show();
        return;
    }
    errorHolder_->hide();
    scroll_->show();
    // Everything else, also a loaded state without a summary, gets the skeleton.
    if (state.status == PaymentSummaryStatus::loaded && state.summary) {
        receipt_ = new PaymentSummaryReceipt(*state.summary, dark_, state.selectedDate, now(), column_);
        column_->layout()->addWidget(receipt_);
    } else {
        skeleton_ = new PaymentSummaryReceiptSkeleton(dark_, column_);
        column_->layout()->addWidget(skeleton_);
    }
}

void PaymentsWindowsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette(dark_).mainBg());
}

void PaymentsWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Read before the rebuild below, which draws with dark_.
    if (e->type() == QEvent::PaletteChange)
        dark_ = Qv2Palette::of(this).isDark();
    // shown_ is empty until the constructor's onState call, so an earlier event does not reach
    // widgets still to be built.
    if ((e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) && shown_) {
        chip_->setDay(shown_->selectedDate, now());
        refreshTopBar();
        // Forced, as a palette change that leaves dark_ the same gives an equal key.
        refreshBody(true);
        update();
    }
}

} // namespace orv
