/*
 * Measures and paints a pill-shaped chip by hand. sizeHint() and paintEvent() share chipFont() and
 * the padding constants, so a change to the spacing in one must be matched in the other. The
 * layout direction decides the side of the plus sign, and hover or focus swaps the fill for a tint
 * of the foreground colour.
 */
#include "core/widgets/suggestion_chip.h"

#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace orv {

namespace {
constexpr double kChipPadX = 10, kChipPadY = 5, kChipIconSide = 12, kChipIconGap = 4;
} // namespace

SuggestionChip::SuggestionChip(QString text, Qv2Pill colors, QColor border, bool plus, QWidget* parent)
    : QAbstractButton(parent), colors_(colors), border_(border), plus_(plus)
{
    setText(std::move(text));
    setToolTip(this->text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Maximum lets a layout squeeze the chip below its hint; the label is then elided, and the
    // tooltip still holds the full text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SuggestionChip::setColors(Qv2Pill colors, QColor border)
{
    colors_ = colors;
    border_ = border;
    update();
}

QFont SuggestionChip::chipFont() const { return qv2Text(this, {.size = 12.5, .weight = weight::semibold}).font(font()); }

QSize SuggestionChip::sizeHint() const
{
    const QFontMetricsF fm(chipFont());
    // Text 60 px wide gives 20 + 60 = 80, or 96 with the plus sign (12 icon + 4 gap).
    const double w = kChipPadX * 2 + fm.horizontalAdvance(text()) + (plus_ ? kChipIconSide + kChipIconGap : 0);
    return QSize(int(std::ceil(w)), int(std::ceil(std::max(fm.height(), kChipIconSide) + kChipPadY * 2)));
}

void SuggestionChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = underMouse() || hasFocus() ? withOpacity(colors_.fg, 0.14) : colors_.bg;
    paintBox(p, box, box.height() / 2, fill, border_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF content = QRectF(rect()).adjusted(kChipPadX, 0, -kChipPadX, 0);
    if (plus_) {
        const QRectF icon(rtl ? content.right() - kChipIconSide : content.left(), (height() - kChipIconSide) / 2.0,
                          kChipIconSide, kChipIconSide);
        paintIcon(p, icons::plus(), icon, colors_.fg);
        // The text gives up 16 px on the icon's side: in a chip 100 px wide it runs from 26 to 90
        // left to right, and from 10 to 74 right to left.
        content.adjust(rtl ? 0 : kChipIconSide + kChipIconGap, 0, rtl ? -(kChipIconSide + kChipIconGap) : 0, 0);
    }
    p.setFont(chipFont());
    p.setPen(colors_.fg);
    const QString shown = QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, content.width());
    p.drawText(content, startEdgeTextFlags(layoutDirection(), shown), shown);
}

void SuggestionChip::changeEvent(QEvent* e)
{
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace orv
