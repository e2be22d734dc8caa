/*
 * Shows one month of days over the anchor's window and hands back a single answer. showDayPicker
 * builds the card and an overlay around it; the card's picked and cancelled signals both end in
 * the overlay's answer, which closes the picker and then calls done. Painting and hit testing
 * share one geometry: dayRect and dayAt both count from gridStart and mirror on right-to-left
 * pages. The chosen day and the shown month are kept apart, so paging with the header arrows
 * leaves the choice alone.
 */
#include "core/forms/day_picker.h"

#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace orv {

namespace {

constexpr int kPad = 14;
constexpr int kHeader = 44;
constexpr int kWeekdays = 28;
constexpr int kCellW = 40;
constexpr int kCellH = 36;
// A month needs at most 6 leading days plus 31, which is 37 of the 42 cells, so six rows fit every
// month and the card keeps one size.
constexpr int kRows = 6;
constexpr int kArrow = 32;
constexpr int kRadius = 20;
// Between the chip and the card; room for the shadow at the window's edges.
constexpr int kGap = 8;
constexpr int kShadow = 12;

QDate monthOf(QDate day) { return QDate(day.year(), day.month(), 1); }

} // namespace

// first must not be after last, as std::clamp requires. An invalid initial falls back to today,
// and if that is invalid too it sorts before every real date, so the choice becomes first. month_
// is computed from chosen_ and therefore has to stay declared after it.
DayPickerCard::DayPickerCard(QDate first, QDate last, QDate initial, QDate today, QWidget* parent)
    : QWidget(parent), first_(first), last_(last), today_(today),
      chosen_(std::clamp(initial.isValid() ? initial : today, first, last)), month_(monthOf(chosen_))
{
    setObjectName(QStringLiteral("DayPickerCard"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

QSize DayPickerCard::sizeHint() const { return {2 * kPad + 7 * kCellW, 2 * kPad + kHeader + kWeekdays + kRows * kCellH}; }

QString DayPickerCard::title() const
{
    return DateTimeLocalization::toLocalized(month_, locale(), u"MMMM yyyy");
}

QDate DayPickerCard::gridStart() const
{
    // Back from the 1st to the locale's first day of the week (Saturday in Arabic).
    const int firstDay = int(locale().firstDayOfWeek());
    // Adding 7 keeps the remainder from going negative. For August 2025, whose 1st is a Friday
    // (5), a Sunday start (7) gives (5 - 7 + 7) % 7 = 5, and the grid begins on 27 July.
    const int back = (month_.dayOfWeek() - firstDay + 7) % 7;
    return month_.addDays(-back);
}

QRect DayPickerCard::dayRect(QDate day) const
{
    const qint64 index = gridStart().daysTo(day);
    // Days of the neighbouring months that fall inside the 42 cells still get a rectangle; the
    // weekday row in paintEvent needs this for the first seven cells.
    if (index < 0 || index >= 7 * kRows)
        return {};
    const int column = int(index % 7);
    const int row = int(index / 7);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = kPad + (rtl ? 6 - column : column) * kCellW;
    return {x, kPad + kHeader + kWeekdays + row * kCellH, kCellW, kCellH};
}

std::optional<QDate> DayPickerCard::dayAt(QPoint at) const
{
    const QRect grid(kPad, kPad + kHeader + kWeekdays, 7 * kCellW, kRows * kCellH);
    // Tested before dividing, because integer division rounds toward zero and a point 10 pixels
    // left of the grid would count as column 0.
    if (!grid.contains(at))
        return std::nullopt;
    int column = (at.x() - grid.left()) / kCellW;
    if (layoutDirection() == Qt::RightToLeft)
        column = 6 - column;
    const int row = (at.y() - grid.top()) / kCellH;
    const QDate day = gridStart().addDays(row * 7 + column);
    // Days of the months beside are not shown.
    if (monthOf(day) != month_)
        return std::nullopt;
    return day;
}

// The arrow toward earlier months stands at the start side.
QRect DayPickerCard::previousRect() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = kPad + (kHeader - kArrow) / 2;
    return {rtl ? width() - kPad - kArrow : kPad, y, kArrow, kArrow};
}

QRect DayPickerCard::nextRect() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = kPad + (kHeader - kArrow) / 2;
    return {rtl ? kPad : width() - kPad - kArrow, y, kArrow, kArrow};
}

// Months are compared, not days: with first_ on 15 March, April can go back and March cannot.
bool DayPickerCard::canGoBack() const { return month_ > monthOf(first_); }
bool DayPickerCard::canGoOn() const { return month_ < monthOf(last_); }

void DayPickerCard::showMonth(QDate month)
{
    month_ = std::clamp(monthOf(month), monthOf(first_), monthOf(last_));
    // The hovered day belongs to the month being left, so it is dropped with it.
    hovered_.reset();
    update();
}

void DayPickerCard::choose(QDate day)
{
    // Key steps may overshoot a bound and then land on it: with last_ on 20 May, one week down
    // from the 17th gives the 20th, not the 24th. If the header arrows had paged elsewhere, the
    // view returns to the chosen day's month.
    chosen_ = std::clamp(day, first_, last_);
    if (monthOf(chosen_) != month_)
        showMonth(chosen_);
    update();
}

void DayPickerCard::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor primary = QColor::fromRgba(brand::primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()), kRadius, pal.card(), pal.cardBorder());

    // Header: the month between its arrows.
    const TextStyle titleStyle = qv2Text(this, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading});
    p.setFont(titleStyle.font(font()));
    p.setPen(titleStyle.colorOr(pal.heading()));
    p.drawText(QRect(kPad + kArrow, kPad, width() - 2 * (kPad + kArrow), kHeader), Qt::AlignCenter, title());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto arrow = [&](const QRect& r, bool earlier, bool enabled) {
        if (enabled && r.contains(mapFromGlobal(QCursor::pos())) && underMouse())
            paintBox(p, QRectF(r), 10, pal.btnGhostBg());
        // Earlier points toward the start side.
        const bool left = earlier != rtl;
        paintIcon(p, left ? icons::chevronLeft() : icons::chevronRight(), QRectF(r).adjusted(7, 7, -7, -7),
                  enabled ? pal.text() : pal.mutedLight());
    };
    arrow(previousRect(), true, canGoBack());
    arrow(nextRect(), false, canGoOn());

    // Weekday initials, the weekend's in its own tone.
    const TextStyle dayName = qv2Text(this, {.size = 12, .weight = weight::semibold});
    p.setFont(dayName.font(font()));
    const QDate start = gridStart();
    for (int i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        const QRect cell = dayRect(day);
        p.setPen(weekdayInk(day));
        p.drawText(QRect(cell.left(), kPad + kHeader, kCellW, kWeekdays), Qt::AlignCenter,
                   locale().dayName(day.dayOfWeek(), QLocale::NarrowFormat));
    }

    const TextStyle dayStyle = qv2Text(this, {.size = 13.5, .weight = weight::semibold});
    p.setFont(dayStyle.font(font()));
    for (int i = 0; i < 7 * kRows; ++i) {
        const QDate day = start.addDays(i);
        if (monthOf(day) != month_)
            continue;
        const QRectF cell = QRectF(dayRect(day)).adjusted(3, 1, -3, -1);
        const QRectF dot(cell.center().x() - 16, cell.center().y() - 16, 32, 32);
        const bool open = inBounds(day);
        const bool selected = day == chosen_ && open;
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawEllipse(dot);
        } else if (open && hovered_ == day) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(primary, 0.10));
            p.drawEllipse(dot);
        }
        if (day == today_ && !selected) {
            p.setPen(QPen(open ? primary : dayInk(day), 1.5));
            p.setBrush(Qt::NoBrush);
            // Half the 1.5 pen width on each side puts the ring's outer edge on the edge of the
            // filled circle.
            p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        p.setPen(dayInk(day));
        p.drawText(cell, Qt::AlignCenter, StringLocalization::toLocalized(QString::number(day.day()), locale()));
    }
}

bool DayPickerCard::isWeekend(QDate day)
{
    return day.dayOfWeek() == Qt::Friday || day.dayOfWeek() == Qt::Saturday;
}

QColor DayPickerCard::weekdayInk(QDate day) const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    return isWeekend(day) ? pal.pillAmber().fg : pal.muted();
}

// The order of the tests decides when several apply: a closed day is faded even if it is today,
// the chosen day is white to stand out on its fill, and today's colour wins over the weekend tone.
QColor DayPickerCard::dayInk(QDate day) const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    // A day that takes no pick is faded well below the open ones.
    if (!inBounds(day))
        return withOpacity(pal.mutedLight(), 0.55);
    if (day == chosen_)
        return Qt::white;
    if (day == today_)
        return QColor::fromRgba(brand::primary);
    return isWeekend(day) ? pal.pillAmber().fg : pal.text();
}

void DayPickerCard::mouseMoveEvent(QMouseEvent* e)
{
    const std::optional<QDate> day = dayAt(e->position().toPoint());
    const std::optional<QDate> shown = day && inBounds(*day) ? day : std::nullopt;
    setCursor(shown || (previousRect().contains(e->position().toPoint()) && canGoBack())
                      || (nextRect().contains(e->position().toPoint()) && canGoOn())
                  ? Qt::PointingHandCursor
                  : Qt::ArrowCursor);
    if (shown != hovered_) {
        hovered_ = shown;
        update();
    }
}

void DayPickerCard::leaveEvent(QEvent* e)
{
    hovered_.reset();
    update();
    QWidget::leaveEvent(e);
}

void DayPickerCard::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint at = e->position().toPoint();
    if (previousRect().contains(at)) {
        if (canGoBack())
            showMonth(month_.addMonths(-1));
        return;
    }
    if (nextRect().contains(at)) {
        if (canGoOn())
            showMonth(month_.addMonths(1));
        return;
    }
    if (const std::optional<QDate> day = dayAt(at); day && inBounds(*day)) {
        // dayAt returns only days of the shown month, so the month needs no update here. The
        // signal goes out last because its receiver closes the overlay around the card.
        chosen_ = *day;
        update();
        Q_EMIT picked(*day);
    }
}

bool DayPickerCard::event(QEvent* e)
{
    // Open over its window, the card takes every key before the window's
    // shortcuts do, as a popup window would.
    if (e->type() == QEvent::ShortcutOverride) {
        // An accepted override makes Qt deliver the key as an ordinary key press, so Escape or
        // Return reaches keyPressEvent rather than a shortcut.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

// Steps start from chosen_, even when another month is shown, and Return emits it without a check
// because it is already clamped. Month steps shorten to the target month's last day: 31 January
// goes to 28 or 29 February, and back from there to 28 or 29 January.
void DayPickerCard::keyPressEvent(QKeyEvent* e)
{
    // Left and right keep their sense on the screen: on a right-to-left page
    // the earlier day stands to the right.
    const int back = layoutDirection() == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
    const int on = layoutDirection() == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
    const int key = e->key();
    if (key == back)
        choose(chosen_.addDays(-1));
    else if (key == on)
        choose(chosen_.addDays(1));
    else if (key == Qt::Key_Up)
        choose(chosen_.addDays(-7));
    else if (key == Qt::Key_Down)
        choose(chosen_.addDays(7));
    else if (key == Qt::Key_PageUp)
        choose(chosen_.addMonths(-1));
    else if (key == Qt::Key_PageDown)
        choose(chosen_.addMonths(1));
    else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        Q_EMIT picked(chosen_);
    else if (key == Qt::Key_Escape)
        Q_EMIT cancelled();
    else
        QWidget::keyPressEvent(e);
}

void DayPickerCard::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange
        || e->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(e);
}

// QRect's right and bottom are the last pixels inside, hence the 1s. Left to right, with an area
// from 12 to 787, a card 308 wide under a chip from 700 to 779 would end at 1007, so it moves to
// 472 and ends at 779 with the chip.
QRect dayPickerPlace(const QRect& chip, const QSize& card, const QRect& area, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    QRect place(QPoint(rtl ? chip.right() + 1 - card.width() : chip.left(), chip.bottom() + 1 + kGap), card);
    if (place.right() > area.right() || place.left() < area.left())
        place.moveLeft(rtl ? chip.left() : chip.right() + 1 - card.width());
    if (place.bottom() > area.bottom())
        place.moveBottom(chip.top() - 1 - kGap);
    return place;
}

namespace {

// Lays the card over its window as a child, so its soft shadow is drawn on
// every platform (a popup window would need a compositor for it), and takes
// every click in the window: one beside the card closes it.
class DayPickerOverlay : public QWidget {
public:
    // Takes ownership of the card. The focus widget is noted here, before showDayPicker gives the
    // focus to the card, and the direction must be set before place() reads it.
    DayPickerOverlay(QWidget* window, QWidget* anchor, DayPickerCard* card, DayPicked done)
        : QWidget(window), window_(window), anchor_(anchor), card_(card), done_(std::move(done)),
          returnFocus_(QApplication::focusWidget())
    {
        setObjectName(QStringLiteral("DayPicker"));
        setLayoutDirection(anchor->layoutDirection());
        setLocale(anchor->locale());
        card->setParent(this);
        window->installEventFilter(this);
        place();
    }

    // Once: the card goes, the focus returns where it was, then done hears the answer.
    void answer(std::optional<QDate> picked)
    {
        // The overlay lives on until the event loop deletes it, so a second answer could still
        // arrive; it is ignored.
        if (closed_)
            return;
        closed_ = true;
        hide();
        // Deletion is deferred because this runs inside the card's signal or the overlay's own
        // mouse handler.
        deleteLater();
        if (returnFocus_)
            returnFocus_->setFocus(Qt::PopupFocusReason);
        // Called last and from a local, so done may move the focus again or open another picker.
        // If the window is destroyed before an answer, done is not called.
        if (DayPicked done = std::move(done_))
            done(picked);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor shadow = Qv2Palette::of(this).pickerShadow();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF box = QRectF(card_->geometry());
        constexpr int steps = 6;
        // Six nested boxes, grown by 12 pixels down to 2, each carry a sixth of the shadow's
        // opacity. They overlap most next to the card, so the shadow fades outward.
        for (int i = steps; i >= 1; --i) {
            const double grow = double(kShadow) * i / steps;
            p.setBrush(withOpacity(shadow, 1.0 / steps));
            p.drawRoundedRect(box.translated(0, 4).adjusted(-grow, -grow, grow, grow), kRadius + grow, kRadius + grow);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // The card does not handle presses, so Qt passes them up to here; without this test a
        // press on a day would close the picker before the release could pick it.
        if (!card_->geometry().contains(e->position().toPoint()))
            answer(std::nullopt);
    }

    // Tab stays on the card: nothing else of the window takes the keys
    // while it is open.
    bool focusNextPrevChild(bool) override { return true; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        setGeometry(window_->rect());
        const QRect area = rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
        const QRect chip = anchor_ ? QRect(anchor_->mapTo(window_, QPoint(0, 0)), anchor_->size()) : QRect();
        card_->setGeometry(dayPickerPlace(chip, card_->size(), area, layoutDirection()));
        raise();
    }

    QWidget* window_;
    QPointer<QWidget> anchor_;
    DayPickerCard* card_;
    DayPicked done_;
    QPointer<QWidget> returnFocus_;
    bool closed_ = false;
};

} // namespace

// The overlay is a child of the window, not of the anchor, so language and direction are copied
// from the anchor explicitly. The caller holds nothing: once answered, the overlay deletes itself
// and the card with it.
void showDayPicker(QWidget* anchor, QDate first, QDate last, QDate initial, QDate today, DayPicked done)
{
    auto* card = new DayPickerCard(first, last, initial, today);
    card->setLocale(anchor->locale());
    card->setLayoutDirection(anchor->layoutDirection());
    auto* overlay = new DayPickerOverlay(anchor->window(), anchor, card, std::move(done));
    QObject::connect(card, &DayPickerCard::picked, overlay, [overlay](QDate day) { overlay->answer(day); });
    QObject::connect(card, &DayPickerCard::cancelled, overlay, [overlay] { overlay->answer(std::nullopt); });
    overlay->show();
    card->setFocus(Qt::PopupFocusReason);
}

} // namespace orv
