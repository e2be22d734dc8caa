/*
 * Provides a scrolling row of days with a calendar button beside it, and a row of status filters.
 * The date strip holds the days, the selection and the hovered index; its cells widget reads them
 * through a pointer when it paints, while the strip handles the cells' mouse events in an event
 * filter. A click does not change the selection here: it goes out through a callback, and the new
 * selection comes back through set(). Scrolling to the selected day waits for the first show and
 * for a turn of the event loop, because it needs a finished layout.
 */
#include "features/reservations/presentation/widgets/reservation_day_strip.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace orv {

namespace {

// Height of the cells and the scroll area; the calendar button is 8 pixels lower, at 56.
constexpr int kStripHeight = 64;

const AppLocalizations& reservationDayStripTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

} // namespace

// Covers 7 days before today to 14 days after it, in ascending order, so today sits at index 7.
// For 10 June the row runs from 3 June to 24 June.
QList<QDate> reservationStripDays(QDate today)
{
    QList<QDate> days;
    for (int i = 0; i < 22; ++i)
        days << today.addDays(i - 7);
    return days;
}

std::optional<QString> reservationRelativeDay(QDate day, QDate today, const AppLocalizations& l10n)
{
    // daysTo() is positive when the day lies after today. It returns 0 for an invalid date, which
    // would read as today, so both dates should be valid.
    switch (today.daysTo(day)) {
    case -1:
        return l10n.reservationYesterday();
    case 0:
        return l10n.reservationToday();
    case 1:
        return l10n.reservationTomorrow();
    default:
        return std::nullopt;
    }
}

// Names the neighbours of today in words and other days by their short weekday: with today on a
// Monday, Tuesday reads as tomorrow and Wednesday as its weekday.
QString reservationCellLabel(QDate day, QDate today, const QLocale& locale)
{
    if (auto relative = reservationRelativeDay(day, today, AppLocalizations::of(locale)))
        return *relative;
    return DateTimeLocalization::toLocalized(day, locale, u"EEE");
}

QString reservationButtonLabel(QDate day, QDate today, const QLocale& locale)
{
    if (auto relative = reservationRelativeDay(day, today, AppLocalizations::of(locale)))
        return *relative;
    // The button stands alone, without neighbouring days to give context, so it shows month and
    // day where a cell shows the weekday.
    return DateTimeLocalization::toLocalized(day, locale, u"MMM d");
}

// ---- calendar button ------------------------------------------------------------

ReservationCalendarButton::ReservationCalendarButton(QDate selected, QDate today, bool dark, std::function<void()> onTap,
                                                     QWidget* parent)
    : Qv2Hover(parent), selected_(selected), today_(today), dark_(dark)
{
    setObjectName(QStringLiteral("reservationCalendarButton"));
    setOnTap(std::move(onTap));
    setFixedHeight(kStripHeight - 8);
}

void ReservationCalendarButton::set(QDate selected, QDate today, bool dark)
{
    selected_ = selected;
    today_ = today;
    dark_ = dark;
    // The label may have become wider or narrower, so the layout has to ask for the size hint
    // again; update() alone would repaint at the old width.
    updateGeometry();
    update();
}

QString ReservationCalendarButton::label() const { return reservationButtonLabel(selected_, today_, locale()); }

QSize ReservationCalendarButton::sizeHint() const
{
    const TextStyle style = qv2Text(this, {.size = 13.5, .weight = weight::bold});
    const int text = QFontMetrics(style.font(font())).horizontalAdvance(label());
    // The constants add up to 80: icon 18, chevron 14, two gaps of 8 and 16 at each end. A label
    // 60 wide gives 140. They have to follow the pieces painted in paintEvent().
    return {text + 16 + 18 + 8 + 14 + 16 + 8, kStripHeight - 8};
}

void ReservationCalendarButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts a border one pixel wide on whole pixels, so it is neither
    // blurred nor cut at the edge.
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, hovered() ? p.hover() : p.card(), p.border());
    paintRow(painter, this, QRectF(rect()),
             {RowPiece::icon(QStringLiteral("calendar"), 18, QColor::fromRgba(brand::primary)), RowPiece::gap(8),
              RowPiece::text(label(), qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = &Qv2Palette::heading})),
              RowPiece::gap(8), RowPiece::icon(icons::chevronDown(), 14, p.muted())});
}

void ReservationCalendarButton::changeEvent(QEvent* e)
{
    // A new locale changes the label's text and with it the width, so both the layout and the
    // picture are renewed.
    if (e->type() == QEvent::LocaleChange) {
        updateGeometry();
        update();
    }
    Qv2Hover::changeEvent(e);
}

// ---- cells ----------------------------------------------------------------------

// Every day cell painted in one row; the strip reads clicks and drags.
class ReservationStripCells : public QWidget {
public:
    // The scroll area later becomes the parent, so the strip is kept as a separate pointer;
    // parentWidget() would no longer lead to it directly.
    explicit ReservationStripCells(ReservationDateStrip* strip) : QWidget(strip), strip_(strip)
    {
        // Without tracking, moves arrive only while a button is held, and the hover highlight
        // would not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const qsizetype n = strip_->days_.size();
        // There is one gap fewer than cells: 22 days take 22 widths and 21 gaps. The lower bound
        // of 0 keeps an empty list from giving a negative width.
        return {int(n * ReservationDateStrip::kCellWidth + std::max<qsizetype>(0, n - 1) * ReservationDateStrip::kGap),
                kStripHeight};
    }
    QRect cellRect(int index) const
    {
        const int x = index * (ReservationDateStrip::kCellWidth + ReservationDateStrip::kGap);
        // Right to left mirrors the row, so index 0 lies against the right edge. Painting and hit
        // testing both go through this method and so agree.
        const int from = layoutDirection() == Qt::RightToLeft ? width() - x - ReservationDateStrip::kCellWidth : x;
        return {from, 0, ReservationDateStrip::kCellWidth, kStripHeight};
    }
    int indexAt(QPoint pos) const
    {
        for (int i = 0; i < strip_->days_.size(); ++i) {
            if (cellRect(i).contains(pos))
                return i;
        }
        // The gaps between cells belong to no day, and choose() ignores this -1.
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette p(strip_->dark_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = QColor::fromRgba(brand::primary);
        for (int i = 0; i < strip_->days_.size(); ++i) {
            const QDate day = strip_->days_[i];
            const QRectF r = QRectF(cellRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
            const bool selected = day == strip_->selected_;
            const bool today = day == strip_->today_;
            // Selection wins over the other states: a selected today is filled like any selected
            // day. Otherwise today has an accent border and label, and hovering changes only the
            // fill.
            if (selected)
                paintBox(painter, r, 14, accent);
            else
                paintBox(painter, r, 14, i == strip_->hovered_ ? p.hover() : p.card(), today ? accent : p.border(),
                         today ? 1.4 : 1);
            const QColor top = selected ? QColor(Qt::white) : (today ? accent : p.muted());
            const QColor bottom = selected ? QColor(Qt::white) : p.heading();
            const TextStyle small = qv2Text(this, {.size = 10.5, .weight = weight::semibold, .color = top});
            const TextStyle large = qv2Tabular(qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = bottom}));
            const QFont smallFont = small.font(font());
            painter.setFont(smallFont);
            painter.setPen(top);
            // A long day name is cut with an ellipsis inside its cell instead of running into the
            // next one.
            const QString label = QFontMetrics(smallFont).elidedText(strip_->cellLabel(i), Qt::ElideRight,
                                                                      int(r.width()) - 4);
            painter.drawText(QRectF(r.left(), r.top() + 8, r.width(), 18), Qt::AlignCenter, label);
            painter.setFont(large.font(font()));
            painter.setPen(bottom);
            painter.drawText(QRectF(r.left(), r.top() + 26, r.width(), 30), Qt::AlignCenter,
                             NumLocalization::toLocalized(day.day(), locale()));
        }
    }
    void leaveEvent(QEvent*) override
    {
        // No further move arrives once the pointer has left, so the highlight has to be cleared
        // here.
        strip_->hovered_ = -1;
        update();
    }

private:
    ReservationDateStrip* strip_;
};

// ---- strip ----------------------------------------------------------------------

ReservationDateStrip::ReservationDateStrip(QList<QDate> days, QDate selected, QDate today, bool dark,
                                           std::function<void(QDate)> onDay, std::function<void()> onCalendar,
                                           QWidget* parent)
    : QWidget(parent), days_(std::move(days)), selected_(selected), today_(today), dark_(dark), onDay_(std::move(onDay))
{
    setObjectName(QStringLiteral("ReservationDateStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    list_ = new QScrollArea(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cells keep their own full width, which set() adjusts to the number of days; a resizable
    // widget would have its size managed by the scroll area.
    list_->setWidgetResizable(false);
    list_->setFixedHeight(kStripHeight);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    cells_ = new ReservationStripCells(this);
    cells_->resize(cells_->sizeHint());
    list_->setWidget(cells_);
    // This has to follow setWidget(), which turns the widget's background filling on.
    cells_->setAutoFillBackground(false);
    // Sends the cells' events through eventFilter() first, where presses and drags are handled.
    cells_->installEventFilter(this);
    row->addWidget(list_, 1);
    divider_ = new QWidget(this);
    divider_->setFixedSize(1, 36);
    row->addWidget(divider_);
    button_ = new ReservationCalendarButton(selected_, today_, dark_, std::move(onCalendar), this);
    row->addWidget(button_);
    set(days_, selected_, today_, dark_);
}

void ReservationDateStrip::set(QList<QDate> days, QDate selected, QDate today, bool dark)
{
    // Compared before the fields are overwritten below. A change of only today or the theme does
    // not count, so it leaves the scroll position alone.
    const bool moved = selected != selected_ || days != days_;
    days_ = std::move(days);
    selected_ = selected;
    today_ = today;
    dark_ = dark;
    divider_->setStyleSheet(QStringLiteral("background: %1;").arg(Qv2Palette(dark).divider().name(QColor::HexArgb)));
    cells_->resize(cells_->sizeHint());
    // The size often stays the same, and then resize() would cause no repaint for a new selection
    // or theme.
    cells_->update();
    button_->set(selected, today, dark);
    // Before the first show there is no need to scroll, since showEvent() will centre the
    // selection then.
    if (moved && shownOnce_)
        centreLater();
}

// Gives -1 when the selected day is not among the days, as can happen with a date outside the
// strip's range.
int ReservationDateStrip::selectedIndex() const { return int(days_.indexOf(selected_)); }
int ReservationDateStrip::todayIndex() const { return int(days_.indexOf(today_)); }
QString ReservationDateStrip::cellLabel(int index) const { return reservationCellLabel(days_.value(index), today_, locale()); }
QRect ReservationDateStrip::cellRect(int index) const
{
    // The cast holds because the constructor creates cells_ as a ReservationStripCells.
    return static_cast<ReservationStripCells*>(cells_)->cellRect(index);
}

// The scroll area mirrors itself: in both directions the value counts from
// the start edge.
int ReservationDateStrip::offset() const { return list_->horizontalScrollBar()->value(); }

int ReservationDateStrip::centredOffset() const
{
    // A selection outside the list is treated as the first cell.
    const int index = std::max(0, selectedIndex());
    const int extent = list_->horizontalScrollBar()->maximum();
    // Takes the cell's distance from the start edge, less the inset, and keeps it in the scroll
    // range, so days near either end stay off centre instead of scrolling past it.
    return std::clamp(index * (kCellWidth + kGap) - kCentreInset, 0, std::max(0, extent));
}

void ReservationDateStrip::choose(int index)
{
    if (index < 0 || index >= days_.size())
        return;
    // Only reports the day. The highlight moves when the owner answers with set().
    if (onDay_)
        onDay_(days_[index]);
}

void ReservationDateStrip::centreLater()
{
    // A zero timer fires from the event loop, after the current call has finished, so a resize of
    // the cells can take effect first. With this as the context, the call is dropped if the strip
    // is destroyed.
    QTimer::singleShot(0, this, [this] { centre(); });
}

void ReservationDateStrip::centre()
{
    // Not laid out yet: nothing to move.
    if (list_->viewport()->width() <= 0)
        return;
    list_->horizontalScrollBar()->setValue(centredOffset());
}

void ReservationDateStrip::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Centres on the first show only; hiding and showing the strip again keeps the position it was
    // scrolled to.
    if (!shownOnce_) {
        shownOnce_ = true;
        centreLater();
    }
}

bool ReservationDateStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != cells_)
        return QWidget::eventFilter(watched, event);
    auto* cells = static_cast<ReservationStripCells*>(cells_);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // Global coordinates are used because the cells move under the pointer while they scroll;
        // local ones would shift along with them and distort the distance.
        pressAt_ = e->globalPosition().toPoint();
        pressOffset_ = list_->horizontalScrollBar()->value();
        dragging_ = false;
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pressAt_ && (e->buttons() & Qt::LeftButton)) {
            const int dx = e->globalPosition().toPoint().x() - pressAt_->x();
            // Movement up to 4 pixels still counts as a click. Once passed, the drag lasts until
            // release, even if the pointer returns to its start.
            if (std::abs(dx) > 4)
                dragging_ = true;
            // The list follows the pointer; mirrored, the value grows leftwards.
            if (dragging_)
                list_->horizontalScrollBar()->setValue(layoutDirection() == Qt::RightToLeft ? pressOffset_ + dx
                                                                                           : pressOffset_ - dx);
            return true;
        }
        const int index = cells->indexAt(e->position().toPoint());
        // Repaints only when the pointer enters another cell or a gap, not on each move.
        if (index != hovered_) {
            hovered_ = index;
            cells_->update();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The second press of a double click arrives as another event type and sets no pressAt_,
        // so its release ends here and the day is chosen just once.
        if (!pressAt_ || e->button() != Qt::LeftButton)
            break;
        const bool click = !dragging_;
        // The press state is cleared before choose(), because the callback may lead back into
        // set() or other code of the strip.
        pressAt_.reset();
        dragging_ = false;
        if (click)
            choose(cells->indexAt(e->position().toPoint()));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- filter segments ------------------------------------------------------------

const QList<std::optional<QString>>& ReservationFilterSegments::values()
{
    // An empty value means no filter. The order sets the order of the segments and must match the
    // label array used for their widths.
    static const QList<std::optional<QString>> v = {std::nullopt, QStringLiteral("pending"), QStringLiteral("present"),
                                                    QStringLiteral("cancelled")};
    return v;
}

ReservationFilterSegments::ReservationFilterSegments(std::optional<QString> selected, bool dark,
                                                     std::function<void(std::optional<QString>)> onChanged,
                                                     QWidget* parent)
    : QWidget(parent), selected_(std::move(selected)), dark_(dark)
{
    setObjectName(QStringLiteral("ReservationFilterSegments"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    for (const std::optional<QString>& value : values()) {
        // The closure reads selected_ and dark_ at paint time, so a repaint is enough to show a
        // change. Two empty optionals compare equal, which highlights the first segment when no
        // filter is set.
        auto* seg = new Qv2HoverBox([this, value](QPainter& painter, const QRect& r, bool hovered, bool) {
            const Qv2Palette p(dark_);
            const AppLocalizations& l10n = reservationDayStripTexts(this);
            const bool chosen = value == selected_;
            painter.setRenderHint(QPainter::Antialiasing);
            if (chosen)
                paintBox(painter, QRectF(r), 8, QColor::fromRgba(brand::primary));
            else if (hovered)
                paintBox(painter, QRectF(r), 8, p.btnGhostBg());
            // Stays in place for the empty value, since an empty optional equals none of the
            // strings below.
            QString label = l10n.reservationFilterAll();
            if (value == u"pending")
                label = l10n.reservationStatusPending();
            else if (value == u"present")
                label = l10n.reservationStatusArrived();
            else if (value == u"cancelled")
                label = l10n.reservationStatusCancelled();
            const TextStyle style = qv2Text(this, {.size = 12.5, .weight = chosen ? weight::bold : weight::semibold,
                                                   .color = chosen ? QColor(Qt::white) : p.muted()});
            paintRow(painter, this, QRectF(r), {RowPiece::text(label, style)});
        }, this);
        // Gives names such as reservationFilter_all and reservationFilter_pending.
        seg->setObjectName(QStringLiteral("reservationFilter_") + value.value_or(QStringLiteral("all")));
        seg->setFixedHeight(30);
        // Passes the value on without touching selected_, so a tap alone does not move the
        // highlight.
        seg->setOnTap([this, value, onChanged] {
            if (onChanged)
                onChanged(value);
        });
        segments_ << seg;
        row->addWidget(seg);
    }
    const auto widthFor = [this](int i) {
        const AppLocalizations& l10n = reservationDayStripTexts(this);
        const QString labels[4] = {l10n.reservationFilterAll(), l10n.reservationStatusPending(),
                                   l10n.reservationStatusArrived(), l10n.reservationStatusCancelled()};
        // Measured in bold, the weight of the chosen segment, so that a segment does not need more
        // room when it is chosen. Text 50 wide gives a minimum of 74.
        const QFont f = qv2Text(this, {.size = 12.5, .weight = weight::bold}).font(font());
        return QFontMetrics(f).horizontalAdvance(labels[i]) + 24;
    };
    for (int i = 0; i < segments_.size(); ++i)
        segments_[i]->setMinimumWidth(widthFor(i));
}

void ReservationFilterSegments::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn behind the segments, which are child widgets; the row's margin of 4 keeps this border
    // visible around them.
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, p.card(), p.border());
}

} // namespace orv
