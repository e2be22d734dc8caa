/*
 * Shows a confirmation card over a backdrop and reports back through one callback once it is
 * acknowledged. The dialog has no layout of its own, so its resizes and the card's layout requests
 * both lead to placeCard(). The badge reads the dialog's badgeScale_ through a pointer, and the
 * first show either animates that value or sets it at once. The Done button, a backdrop press and
 * Escape all meet in done(), and the opening function wraps the caller's callback so that the
 * modal is dismissed first.
 */
#include "features/reservations/presentation/widgets/reservation_created_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// Left and right inset of the number panel, used for the number's available room as well as for
// the label.
constexpr int kPanelPadding = 18;

// The success green of the badge's check and of the number.
QColor successGreen(bool dark) { return Qv2Palette(dark).pillPaid().fg; }

// The check mark on a 24 x 24 grid scaled to the area.
void paintCheck(QPainter& p, const QRectF& area, const QColor& color)
{
    // The line width follows the area: an area 40 wide gives a pen of 4.4.
    QPen pen(color, 0.11 * area.width());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Maps grid units into the area. For the badge's area at 22, 22 with a size of 40, the bend at
    // grid 10, 18 lands on 38.67, 52.
    auto at = [&](double x, double y) {
        return QPointF(area.left() + x * area.width() / 24, area.top() + y * area.height() / 24);
    };
    QPainterPath path(at(4, 12));
    path.lineTo(at(10, 18));
    path.lineTo(at(20, 6));
    p.drawPath(path);
}

// The card keeps every press to itself.
class CreatedCard final : public QWidget {
public:
    CreatedCard(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Qv2Palette pal(dark_);
        paintBox(p, QRectF(rect()), 20, pal.card(), pal.cardBorder());
    }
    // Qt hands an ignored mouse event on to the parent, so accepting it here keeps a press on the
    // card from reaching the dialog's backdrop handler.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    bool dark_;
};

// A circle of 84 on the green chip's background with the check, drawn at
// the dialog's badge scale.
class SuccessBadge final : public QWidget {
public:
    // Keeps a pointer, not a copy, so the scale must outlive the badge's last paint. Whoever
    // changes the value has to call update() afterwards.
    SuccessBadge(bool dark, const double* scale, QWidget* parent) : QWidget(parent), dark_(dark), scale_(scale)
    {
        setFixedSize(84, 84);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = *scale_;
        if (s <= 0)
            return;
        // Scales about the centre: the origin moves to the middle, the scale applies, and the
        // origin moves back. At 0.5 the circle covers 21 to 63 in both directions.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(s, s);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qv2Palette(dark_).greenChip().bg);
        p.drawEllipse(QRectF(rect()));
        paintCheck(p, QRectF(22, 22, 40, 40), successGreen(dark_));
    }

private:
    bool dark_;
    const double* scale_;
};

} // namespace

// ---- number panel ---------------------------------------------------------------

ReservationNumberPanel::ReservationNumberPanel(qint64 bookingOrder, bool isDark, QWidget* parent)
    : QWidget(parent), bookingOrder_(bookingOrder), dark_(isDark)
{
    // numberRect() works from kHeight and not from height(), so the number is centred correctly
    // only while the height stays fixed at that value.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ReservationNumberPanel::numberText() const { return NumLocalization::toLocalized(bookingOrder_, locale()); }

QString ReservationNumberPanel::labelText() const
{
    const QString label = AppLocalizations::of(locale()).reservationCreatedNumberLabel();
    // Arabic script has no capital letters, so the label stays as it is there.
    return isArabicLocale(locale()) ? label : label.toUpper();
}

QFont ReservationNumberPanel::numberFont() const
{
    // The full, unscaled size. Measuring and painting share this font, and numberScale() shrinks
    // the drawing instead of the font.
    return qv2Tabular(qv2Text(this, {.size = kNumberSize, .weight = weight::extraBold})).font(font());
}

// Shrinks but does not enlarge. A panel 300 wide has 264 pixels of room, so a number 330 wide gets
// 0.8 and one 200 wide stays at 1.
double ReservationNumberPanel::numberScale() const
{
    const double available = width() - 2 * kPanelPadding;
    const double natural = QFontMetricsF(numberFont()).horizontalAdvance(numberText());
    // A panel of 36 pixels or less, or text without an advance, would lead to a zero or negative
    // scale or a division by zero.
    if (natural <= 0 || available <= 0)
        return 1;
    return std::min(1.0, available / natural);
}

QRectF ReservationNumberPanel::numberRect() const
{
    const QFontMetricsF fm(numberFont());
    const double s = numberScale();
    const double w = fm.horizontalAdvance(numberText()) * s;
    const double h = fm.height() * s;
    // The top 40 pixels are kept for the label and the bottom 14 stay free, which leaves 78 of the
    // 132. A scaled height of 70 starts at 40 + 8 / 2 = 44.
    const double top = 40 + (kHeight - 40 - 14 - h) / 2;
    return QRectF((width() - w) / 2, top, w, h);
}

void ReservationNumberPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    paintBox(p, QRectF(rect()), 16, pal.numNeutral().bg);

    const TextStyle labelStyle =
        qv2Text(this, {.size = 11.5, .weight = weight::bold, .color = &Qv2Palette::muted, .letterSpacing = 1.4});
    p.setFont(labelStyle.font(font()));
    p.setPen(labelStyle.colorOr(pal.muted()));
    p.drawText(QRectF(kPanelPadding, 18, width() - 2 * kPanelPadding, 18), Qt::AlignCenter, labelText());

    // Scaled as a whole, so a long number shrinks instead of wrapping.
    const QRectF target = numberRect();
    const double s = numberScale();
    p.save();
    // Moving before scaling keeps the corner in widget pixels; in the other order the offset would
    // be scaled too.
    p.translate(target.topLeft());
    p.scale(s, s);
    p.setFont(numberFont());
    p.setPen(successGreen(dark_));
    const QFontMetricsF fm(numberFont());
    // drawText takes the baseline, so the unscaled ascent puts the top of the line on the target's
    // corner.
    p.drawText(QPointF(0, fm.ascent()), numberText());
    p.restore();
}

// ---- meta item ----------------------------------------------------------------

ReservationMetaItem::ReservationMetaItem(QString icon, QString text, bool tabular, bool isDark, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), text_(std::move(text)), tabular_(tabular), dark_(isDark)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(22);
}

// The size hints, the eliding and the painting share this font; if one of them used another, text
// would be cut too early or too late.
QFont ReservationMetaItem::textFont() const
{
    TextStyle style = qv2Text(this, {.size = 13.5, .weight = weight::semibold});
    if (tabular_)
        style = qv2Tabular(style);
    return style.font(font());
}

QString ReservationMetaItem::shownText() const
{
    // The 22 pixels are the icon's 16 and a gap of 6. An item narrower than that has a room of 0,
    // not a negative one.
    return QFontMetrics(textFont()).elidedText(text_, Qt::ElideRight, std::max(0, width() - 22));
}

// One pixel more than measured, so text is not elided at its hinted width: text 80 wide gives 103,
// which leaves 81 for it.
QSize ReservationMetaItem::sizeHint() const { return {22 + QFontMetrics(textFont()).horizontalAdvance(text_) + 1, 22}; }

// Room for about three characters, so a tight layout can squeeze the item and let the ellipsis
// take over.
QSize ReservationMetaItem::minimumSizeHint() const { return {22 + QFontMetrics(textFont()).averageCharWidth() * 3, 22}; }

void ReservationMetaItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left swaps the sides and keeps the gap. At a width of 100 the icon starts at 84 and
    // the text ends at 78.
    const QRectF icon(rtl ? width() - 16 : 0, 3, 16, 16);
    paintIcon(p, icon_, icon, pal.muted());
    p.setFont(textFont());
    p.setPen(pal.text());
    const QRectF text(rtl ? 0 : 22, 0, width() - 22, height());
    const QString shown = shownText();
    p.drawText(text, startEdgeTextFlags(layoutDirection(), shown), shown);
}

// ---- dialog ---------------------------------------------------------------------

ReservationCreatedDialog::ReservationCreatedDialog(const Reservation& reservation, bool isDark,
                                                   std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), dark_(isDark), onDone_(std::move(onDone)), card_(new CreatedCard(isDark, this)),
      grow_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ReservationCreatedDialog"));
    setFocusPolicy(Qt::StrongFocus);
    const Qv2Palette pal(isDark);
    const auto& l10n = AppLocalizations::of(locale());

    auto* col = new QVBoxLayout(card_);
    col->setContentsMargins(24, 28, 24, 24);
    col->setSpacing(0);
    badge_ = new SuccessBadge(isDark, &badgeScale_, card_);
    col->addWidget(badge_, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    auto* title = styledLabel(l10n.reservationCreatedTitle(),
                              qv2Text(this, {.size = 20, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                             .letterSpacing = -0.3}),
                              card_);
    title->setAlignment(Qt::AlignCenter);
    // Wrapping makes the card's height depend on its width, which is why placeCard() asks for the
    // height at a given width.
    title->setWordWrap(true);
    col->addWidget(title);
    col->addSpacing(6);
    auto* hint = styledLabel(l10n.reservationCreatedHint(),
                             qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted}), card_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    col->addWidget(hint);
    col->addSpacing(20);
    panel_ = new ReservationNumberPanel(reservation.bookingOrder, isDark, card_);
    col->addWidget(panel_);
    col->addSpacing(16);

    auto* meta = new QHBoxLayout;
    meta->setSpacing(18);
    meta->addStretch(1);
    name_ = new ReservationMetaItem(QStringLiteral("user"), reservation.fullName, false, isDark, card_);
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    date_ = new ReservationMetaItem(calendarIconName(), StringLocalization::toLocalizedDate(reservation.date, locale()),
                                    true, isDark, card_);
    date_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The date is pinned to the width of its full text, so in a tight row the name gives way and
    // is elided.
    date_->setFixedWidth(date_->sizeHint().width());
    meta->addWidget(name_, 0);
    meta->addWidget(date_, 0);
    meta->addStretch(1);
    col->addLayout(meta);
    col->addSpacing(22);

    done_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), 12, QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
        paintRow(p, this, QRectF(r),
                 {RowPiece::text(AppLocalizations::of(locale()).reservationCreatedDone(),
                                 qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = QColor(Qt::white)}))});
    }, card_);
    done_->setObjectName(QStringLiteral("reservationCreatedDone"));
    done_->setFixedHeight(46);
    done_->setOnTap([this] { done(); });
    col->addWidget(done_);

    grow_->setStartValue(0.0);
    grow_->setEndValue(1.0);
    grow_->setDuration(360);
    grow_->setEasingCurve(QEasingCurve::OutBack);
    // The value is stored before the repaint is requested, because the badge reads badgeScale_
    // when it paints.
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        badgeScale_ = v.toDouble();
        badge_->update();
    });
}

QString ReservationCreatedDialog::calendarIconName() { return QStringLiteral("calendar"); }

void ReservationCreatedDialog::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Escape reaches keyPressEvent() only through the keyboard focus, so the focus is requested on
    // each show, not just the first.
    setFocus();
    if (grown_)
        return;
    grown_ = true;
    if (Motion::enabled()) {
        grow_->start();
    } else {
        // The scale starts at 0, so without motion it has to be set here or the badge would stay
        // invisible.
        badgeScale_ = 1;
        badge_->update();
    }
}

void ReservationCreatedDialog::placeCard()
{
    // A dialog 360 wide gives 360 - 48 = 312; one 1000 wide is capped at 392, and the card starts
    // at x 304.
    const int width = std::max(0, std::min(kMaxCardWidth, this->width() - 2 * kSideMargin));
    QLayout* layout = card_->layout();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    // A card taller than the dialog starts at 0, so its top stays in view and the overflow falls
    // at the bottom.
    card_->setGeometry((this->width() - width) / 2, std::max(0, (this->height() - height) / 2), width, height);
}

// Runs the callback on each call and closes nothing itself; dismissing is left to the callback.
void ReservationCreatedDialog::done()
{
    if (onDone_)
        onDone_();
}

void ReservationCreatedDialog::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    // The card's geometry and the event position are both in the dialog's coordinates, so they
    // compare directly.
    if (!card_->geometry().contains(e->position().toPoint()))
        done();
}

void ReservationCreatedDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        done();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ReservationCreatedDialog::resizeEvent(QResizeEvent*) { placeCard(); }

bool ReservationCreatedDialog::event(QEvent* e)
{
    // Qt posts this to a parent without a layout when a child's size needs change. Without it the
    // card would keep its old height until the next resize.
    if (e->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(e);
}

ResponsiveModal* showReservationCreatedDialog(QWidget* context, const Reservation& reservation, bool isDark,
                                              std::function<void()> onDone)
{
    // The dialog's callback needs the modal, but that pointer is known only when openFilling()
    // returns. Both sides therefore share this holder, which is filled afterwards.
    auto modal = std::make_shared<QPointer<ResponsiveModal>>();
    ResponsiveModal* opened = ResponsiveModal::openFilling(context, [&](QWidget* host) -> QWidget* {
        return new ReservationCreatedDialog(reservation, isDark, [modal, onDone] {
            // The QPointer turns null once the modal is destroyed; then the dismissal is skipped
            // and the caller's callback still runs.
            if (*modal)
                (*modal)->dismiss();
            if (onDone)
                onDone();
        }, host);
    });
    *modal = opened;
    return opened;
}

} // namespace orv
