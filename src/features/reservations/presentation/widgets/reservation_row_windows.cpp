/*
 * Lays out one booking as a card-like row: number, avatar, a column of name, age and note, then
 * slots for phone, status and actions. The constructor builds all children once from its own copy
 * of the reservation, and the status decides whether there are buttons and whether the row is
 * faded. Taps on the call, edit and cancel buttons go through raise() to the callback given at
 * construction. Resizing switches the phone and status slots between two widths, and the hover
 * flag set by the enter and leave events changes how the card behind the children is painted.
 */
#include "features/reservations/presentation/widgets/reservation_row_windows.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/reservations/presentation/widgets/reservation_row_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// The two never multiply: the first fades a cancelled row, the second a busy button, and buttons
// exist only in pending rows.
constexpr double kCancelledOpacity = 0.7;
constexpr double kBusyOpacity = 0.6;

// The note of a booking, in a bordered chip on one line.
class NoteChip : public QWidget {
public:
    NoteChip(QString text, bool dark, QWidget* parent) : QWidget(parent), text_(std::move(text)), dark_(dark)
    {
        setObjectName(QStringLiteral("reservationNoteChip"));
        setFixedHeight(24);
        // The size hint is the upper limit, so a short note keeps a short chip, while a long one
        // can be squeezed down to the minimum width and is then elided.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setMinimumWidth(40);
    }
    // Of the 43 px added to the text, 37 are the icon, gaps and padding that shownText() subtracts
    // again. A text 100 wide asks for 143 and is then given 106, so the spare 6 keep rounding from
    // eliding a note that fits.
    QSize sizeHint() const override
    {
        // Icon, gaps and a little slack: the text is measured, not laid out.
        return {QFontMetrics(style().font(font())).horizontalAdvance(text_) + 8 + 13 + 6 + 10 + 6, 24};
    }
    // Elides for the current width at each call; a chip narrower than 37 px counts as having no
    // room for text instead of a negative one.
    QString shownText() const
    {
        return QFontMetrics(style().font(font())).elidedText(text_, Qt::ElideRight, std::max(0, width() - 37));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette p(dark_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, p.noteChipBg(), p.border());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - 8 - 13 : 8, (height() - 13) / 2.0, 13, 13);
        paintIcon(painter, QStringLiteral("sticky-note"), icon, p.muted());
        painter.setFont(style().font(font()));
        painter.setPen(p.btnSubtleText());
        // The side with the icon gives up 8 + 13 + 6 = 27 px and the other 10, swapped for
        // right-to-left; together they are the 37 of shownText().
        const QRectF text = QRectF(rect()).adjusted(rtl ? 10 : 27, 0, rtl ? -27 : -10, 0);
        const QString shown = shownText();
        painter.drawText(text, startEdgeTextFlags(layoutDirection(), shown), shown);
    }

private:
    TextStyle style() const { return qv2Text(this, {.size = 12, .weight = weight::medium}); }
    QString text_;
    bool dark_;
};

// The status as a pill: the visual's fill, a dot and the label.
class StatusPill : public QWidget {
public:
    StatusPill(ReservationStatus status, bool dark, QWidget* parent) : QWidget(parent), status_(status), dark_(dark)
    {
        setObjectName(QStringLiteral("reservationStatusPill"));
        setFixedHeight(26);
    }
    // Measures the same pieces that paintEvent() draws, so a longer translated label widens the
    // pill. The 22 is the horizontal padding for both ends together.
    QSize sizeHint() const override
    {
        const auto v = visual();
        return {int(measureRow(this, pieces(v)).width()) + 22, 26};
    }
    // Worked out at each call, so the label follows the widget's current locale and nothing has to
    // be stored or refreshed.
    ReservationStatusVisual visual() const
    {
        return reservationStateVisual(status_, dark_, AppLocalizations::of(locale()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto v = visual();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(rect()), height() / 2.0, v.background);
        paintRow(painter, this, QRectF(rect()), pieces(v));
    }

private:
    RowPieces pieces(const ReservationStatusVisual& v) const
    {
        return {RowPiece::dot(7, v.foreground), RowPiece::gap(6),
                RowPiece::text(v.label, qv2Text(this, {.size = 12, .weight = weight::bold, .color = v.foreground}))};
    }
    ReservationStatus status_;
    bool dark_;
};

} // namespace

// ---- square action -------------------------------------------------------------

ReservationSquareAction::ReservationSquareAction(QString icon, QString label, bool dark, bool destructive,
                                                 std::function<void()> onTap, bool busy, QWidget* parent)
    : QWidget(parent), busy_(busy)
{
    setFixedSize(36, 36);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Of two busy buttons only the destructive one turns into a spinner; the other keeps its icon
    // and is just dimmed.
    const bool spinning = busy && destructive;
    // The painter captures its values by copy, because it runs long after the constructor's
    // parameters are gone.
    box_ = new Qv2HoverBox([dark, destructive, icon, spinning](QPainter& painter, const QRect& r, bool hovered, bool) {
        const Qv2Palette p(dark);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts a 1 px outline on whole pixels and keeps it from being cut off
        // at the widget's edge.
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor iconColor;
        if (destructive) {
            // Hovering swaps the fill to the strong red, so the icon has to turn white to stay
            // visible on it.
            const Qv2Pill red = p.pillRed();
            paintBox(painter, box, 9, hovered ? red.fg : red.bg, red.fg);
            iconColor = hovered ? QColor(Qt::white) : red.fg;
        } else {
            paintBox(painter, box, 9, hovered ? p.hover() : p.btnGhostBg(), p.btnGhostBorder());
            iconColor = p.btnText();
        }
        if (!spinning)
            paintIcon(painter, icon, QRectF(r.center().x() - 8 + 0.5, r.center().y() - 8 + 0.5, 16, 16), iconColor);
    }, this);
    box_->setToolTip(label);
    box_->setOnTap(std::move(onTap));
    layout->addWidget(box_);
    if (spinning) {
        // A child of the box, so it lies above the painted background, in the place where the icon
        // was left out.
        spinner_ = new Qv2Spinner(16, 2, box_);
        spinner_->setColor(Qv2Palette(dark).pillRed().fg);
        spinner_->setGeometry(10, 10, 16, 16);
    }
    if (busy) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kBusyOpacity);
        setGraphicsEffect(effect);
        // Also covers the child box, so a busy button gets no mouse clicks and cannot send its
        // action a second time.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// ---- row -------------------------------------------------------------------------

ReservationRowWindows::ReservationRowWindows(Reservation reservation, bool dark,
                                             std::function<void(ReservationCardAction)> onAction, bool busy,
                                             QWidget* parent)
    : QWidget(parent), reservation_(std::move(reservation)), dark_(dark), onAction_(std::move(onAction))
{
    setObjectName(QStringLiteral("ReservationRowWindows"));
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    // The reservation parameter has been moved from by now; everything below has to read the
    // member.
    const Qv2Pill num = p.numNeutral();
    number_ = styledLabel(NumLocalization::toLocalized(reservation_.bookingOrder, locale()),
                          qv2Tabular(qv2Text(this, {.size = 14, .weight = weight::extraBold, .color = num.fg})), this);
    number_->setObjectName(QStringLiteral("reservationNumber"));
    number_->setAlignment(Qt::AlignCenter);
    // A minimum and not a fixed width, so a booking number with many digits widens the badge
    // instead of being cut.
    number_->setMinimumWidth(36);
    number_->setFixedHeight(32);
    // The HexArgb form keeps the colour's alpha, which the plain name would drop.
    number_->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 0 6px;")
                               .arg(num.bg.name(QColor::HexArgb)));
    row->addWidget(number_, 0, Qt::AlignVCenter);
    row->addWidget(new ReservationGenderAvatar(reservation_, dark, 44, this));

    auto* column = new QVBoxLayout();
    column->setSpacing(3);
    name_ = elidedLabel(reservation_.fullName, qv2Text(this, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}), this,
                        {.selectable = true});
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    name_->setObjectName(QStringLiteral("reservationName"));
    column->addWidget(name_);
    const QString age = reservationFormatAge(reservation_.age, l10n);
    // Age and note are optional: when either is empty no widget is created, and the column closes
    // up without a gap.
    if (!age.isEmpty()) {
        age_ = styledLabel(StringLocalization::toLocalized(l10n.reservationAge(age), locale()),
                           qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted}), this,
                           {.startEdge = true});
        age_->setObjectName(QStringLiteral("reservationAge"));
        column->addWidget(age_);
    }
    if (!reservation_.notes.isEmpty()) {
        note_ = new NoteChip(reservation_.notes, dark, this);
        column->addWidget(note_, 0, Qt::AlignLeading);
    }
    // The only stretching item of the row. It takes the width left by the fixed slots, so these
    // stand at the same place in rows of equal width, however long the names are.
    row->addLayout(column, 1);

    phoneSlot_ = new QWidget(this);
    phoneSlot_->setFixedWidth(kPhoneSlot);
    auto* phoneRow = new QHBoxLayout(phoneSlot_);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(8);
    // The palette is copied into the painter, since the local one ends with the constructor.
    call_ = new Qv2HoverBox([p](QPainter& painter, const QRect& r, bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(p.border(), 1));
        painter.setBrush(hovered ? p.hover() : p.btnGhostBg());
        painter.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        paintIcon(painter, icons::phone(), QRectF(r.center().x() - 7 + 0.5, r.center().y() - 7 + 0.5, 14, 14),
                  QColor::fromRgba(brand::primaryDark));
    }, phoneSlot_);
    call_->setObjectName(QStringLiteral("reservationCall"));
    // Passed as a function that reads the button's own locale when called, so the text is not
    // fixed to the language at construction.
    labelIcon(call_, [c = call_] { return AppLocalizations::of(c->locale()).callTooltip(); });
    call_->setFixedSize(32, 32);
    call_->setOnTap([this] { raise(ReservationCardAction::call); });
    phoneRow->addWidget(call_);
    phone_ = elidedLabel(LocalizedPhoneDisplay::toLocalizedPhone(reservation_.phone, locale()),
                         qv2Tabular(qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text})),
                         phoneSlot_, {.selectable = true});
    phone_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    phone_->setObjectName(QStringLiteral("reservationPhone"));
    phoneRow->addWidget(phone_, 1);
    row->addWidget(phoneSlot_);

    statusSlot_ = new QWidget(this);
    statusSlot_->setFixedWidth(kStatusSlot);
    auto* statusRow = new QHBoxLayout(statusSlot_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(new StatusPill(reservation_.status, dark, statusSlot_), 0, Qt::AlignLeading);
    statusRow->addStretch(1);
    row->addWidget(statusSlot_);

    actionsSlot_ = new QWidget(this);
    actionsSlot_->setFixedWidth(kActionsSlot);
    auto* actionsRow = new QHBoxLayout(actionsSlot_);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(8);
    // The stretch comes first and pushes the buttons to the end edge.
    actionsRow->addStretch(1);
    // Other statuses leave the slot empty, but it is still added at its full width, so phone and
    // status do not shift between rows.
    if (reservation_.status == ReservationStatus::pending) {
        edit_ = new ReservationSquareAction(QStringLiteral("pencil"), l10n.reservationEdit(), dark, false,
                                           [this] { raise(ReservationCardAction::edit); }, busy, actionsSlot_);
        edit_->setObjectName(QStringLiteral("reservationEdit"));
        cancel_ = new ReservationSquareAction(icons::close(), l10n.reservationCancel(), dark, true,
                                             [this] { raise(ReservationCardAction::cancel); }, busy, actionsSlot_);
        cancel_->setObjectName(QStringLiteral("reservationCancel"));
        actionsRow->addWidget(edit_);
        actionsRow->addWidget(cancel_);
    }
    row->addWidget(actionsSlot_);

    if (reservation_.status == ReservationStatus::cancelled) {
        // The effect acts on the widget with all its children, so text, avatar and card fade
        // together.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kCancelledOpacity);
        setGraphicsEffect(effect);
    }
}

// expandedTo() takes the larger value of each dimension, so the 0 leaves the layout's minimum
// width as it is and only the height is raised.
QSize ReservationRowWindows::minimumSizeHint() const
{
    // At least a row's height, and never less than its lines need: in a
    // long list every row stands at its minimum.
    return QWidget::minimumSizeHint().expandedTo(QSize(0, kMinHeight));
}

void ReservationRowWindows::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Every row of a list has the same width, so the columns still line up.
    const bool narrow = width() < kNarrowRow;
    // A row exactly at the limit still gets the wide slots. The actions slot keeps its width, as
    // its buttons have a fixed size.
    phoneSlot_->setFixedWidth(narrow ? kNarrowPhoneSlot : kPhoneSlot);
    statusSlot_->setFixedWidth(narrow ? kNarrowStatusSlot : kStatusSlot);
}

// Reads the row's own effect only: 0.7 for a cancelled booking and 1.0 where no effect was set.
// The dimming of busy buttons is not included.
double ReservationRowWindows::drawnOpacity() const
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The one way out for all taps. Calling an empty std::function would throw, so a row without a
// callback ignores them.
void ReservationRowWindows::raise(ReservationCardAction action)
{
    if (onAction_)
        onAction_(action);
}

void ReservationRowWindows::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 3 px left free at the bottom are for the hover shadow, whose lowest layer is shifted by
    // 3 and so ends exactly at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
    if (hovered_) {
        // A soft shadow under the card.
        const QColor shadow = p.pickerShadow();
        // Goes from the farthest layer to the nearest, with a sixth, a quarter and half of the
        // shadow's alpha: 0.24 gives 0.04, 0.06 and 0.12. The card is painted afterwards and
        // covers all but the rim.
        for (int i = 3; i >= 1; --i) {
            QColor c = shadow;
            c.setAlphaF(shadow.alphaF() / (2 * i));
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawRoundedRect(card.translated(0, i), 14, 14);
        }
    }
    paintBox(painter, card, 14, p.card(), hovered_ ? p.navActiveText() : p.cardBorder(), hovered_ ? 1.2 : 1);
}

// Moving on to a child, such as a button, does not send the row a leave event, so the highlight
// stays while the pointer is anywhere inside.
void ReservationRowWindows::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void ReservationRowWindows::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

} // namespace orv
