/*
 * Draws the queue dialogs' buttons and notice box by hand in the shared Qv2 look. Both buttons
 * take hover and taps from Qv2Hover and paint their box and label in paintEvent from the current
 * state, so a state change needs a repaint to show. The child widgets are the busy ring, the
 * notice's text and an empty spacer that holds room for the painted icon.
 */
#include "features/queue/presentation/widgets/queue_modal_parts_v2.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv {

QueuePrimaryButtonV2::QueuePrimaryButtonV2(QString icon, QString label, int height, bool, std::function<void()> onTap,
                                           QWidget* parent)
    : Qv2Hover(parent), icon_(std::move(icon)), label_(std::move(label)), onTap_(std::move(onTap))
{
    setFixedHeight(height);
    // Busy is read at the moment of the tap, so the handler stays installed and setBusy() need not
    // swap it.
    setOnTap([this] {
        if (!busy_ && onTap_)
            onTap_();
    });
    // The layout holds just the ring. The label is painted, so showing or hiding the ring never
    // shifts it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    ring_ = new Qv2Spinner(18, 2.2, this);
    ring_->setColor(Qt::white);
    row->addWidget(ring_, 0, Qt::AlignCenter);
    ring_->hide();
}

void QueuePrimaryButtonV2::setBusy(bool busy)
{
    busy_ = busy;
    // The ring stands in the middle, where the label would be, and paintEvent stops after the box
    // while busy, so the two never overlap.
    ring_->setVisible(busy);
    setTapCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QColor QueuePrimaryButtonV2::fill() const
{
    // Hover green only while it can be pressed.
    return hovered() && !busy_ ? QColor::fromRgba(brand::primaryDark) : QColor::fromRgba(brand::primary);
}

void QueuePrimaryButtonV2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), 10, fill());
    if (busy_)
        return;
    RowPieces pieces;
    // Without an icon the gap goes too, which keeps the label centred on its own.
    if (!icon_.isEmpty())
        pieces = {RowPiece::icon(icon_, 16, Qt::white), RowPiece::gap(8)};
    pieces.push_back(RowPiece::text(label_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = QColor(Qt::white)})));
    paintRow(painter, this, QRectF(rect()), pieces);
}

QueueTextButtonV2::QueueTextButtonV2(QString label, bool dark, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), label_(std::move(label)), dark_(dark)
{
    setFixedHeight(40);
    setOnTap(std::move(onTap));
}

void QueueTextButtonV2::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered())
        paintBox(painter, QRectF(rect()), 10, p.subtleHoverBg());
    paintRow(painter, this, QRectF(rect()),
             {RowPiece::text(label_, qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::btnSubtleText}))});
}

QueueNoticeBoxV2::QueueNoticeBoxV2(QString text, bool dark, QWidget* parent) : QWidget(parent), dark_(dark)
{
    const Qv2Palette p(dark);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    const QColor fg = p.greenChip().fg;
    // An empty widget that reserves the icon's place: with the 12 margin, 18 width and 10 spacing
    // the text starts 40 in. paintEvent draws the icon at the same numbers, so change both
    // together.
    auto* icon = new QWidget(this);
    icon->setFixedSize(18, 18);
    row->addWidget(icon, 0, Qt::AlignTop);
    label_ = styledLabel(text, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = fg, .height = 1.35}), this);
    label_->setObjectName(QStringLiteral("queueNotice"));
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
}

void QueueNoticeBoxV2::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), 10, p.navActiveBg());
    // The icon beside the first line, at the start edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a box 300 wide the icon starts at 12, or right to left at 300 - 12 - 18 = 270.
    const QRectF icon(rtl ? width() - 12 - 18 : 12, 10, 18, 18);
    paintIcon(painter, icons::info(), icon, p.greenChip().fg);
}

} // namespace orv
