/*
 * Shows a message in a box built from two layers: the widget paints the rounded background and the
 * icon itself, while a child label placed by the layout carries the text over them.
 */
#include "features/reservations/presentation/widgets/reservation_inline_error.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {
// Used by both the layout margin and the painted rectangle. Read left to right, the icon covers x
// 12 to 28 and the text starts at 12 + 16 + 8 = 36.
constexpr int kIcon = 16;
}

ReservationInlineError::ReservationInlineError(QString message, bool dark, QWidget* parent)
    : QWidget(parent), dark_(dark)
{
    setObjectName(QStringLiteral("reservationInlineError"));
    auto* row = new QHBoxLayout(this);
    // The icon is painted in the leading margin.
    row->setContentsMargins(12 + kIcon + 8, 10, 12, 10);
    label_ = styledLabel(std::move(message), qv2Text(this, {.size = 13, .weight = weight::semibold,
                                                            .color = Qv2Palette(dark).pillRed().fg}),
                         this);
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
}

void ReservationInlineError::paintEvent(QPaintEvent*)
{
    // Looked up with the same flag as the label's colour, so icon and text share one red.
    const Qv2Pill red = Qv2Palette(dark_).pillRed();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), 10, red.bg);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - 12 - kIcon : 12, 11, kIcon, kIcon);
    paintIcon(painter, icons::circleAlert(), icon, red.fg);
}

} // namespace orv
