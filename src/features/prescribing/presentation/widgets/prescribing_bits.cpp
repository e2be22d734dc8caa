/*
 * Implements two small painted widgets: a text chip whose colours and font size come from its
 * caller, and a fixed-size icon box that can be recoloured later.
 */
#include "features/prescribing/presentation/widgets/prescribing_bits.h"

#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QLabel>
#include <QPainter>

namespace orv {

TagChip::TagChip(QString text, QColor fill, QColor fg, double fontSize, QWidget* parent)
    : Qv2Chip(parent), text_(std::move(text)), fill_(fill), fg_(fg), fontSize_(fontSize)
{
    setAccessibleName(text_);
}

RowPieces TagChip::pieces() const
{
    return {RowPiece::text(text_, qv2Text(this, {.size = fontSize_, .weight = weight::semibold, .color = fg_}))};
}

IconBox::IconBox(QString icon, int side, QColor color, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), side_(side), color_(color)
{
    setFixedSize(side, side);
    // Presses pass through to the widget below, so the icon does not take a click meant for the
    // control it decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconBox::setColor(QColor color)
{
    color_ = color;
    update();
}

void IconBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, icon_, rect(), color_);
}

} // namespace orv
