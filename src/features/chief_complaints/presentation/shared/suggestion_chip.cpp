/*
 * Draws a pill-shaped button with a label and an optional plus icon. sizeHint and paintEvent rely
 * on the same paddings, icon sizes and chipFont, so a change to one must be made in the other or
 * the label no longer fits its measured width.
 */
#include "features/chief_complaints/presentation/shared/suggestion_chip.h"

#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace orv {

namespace {
constexpr double padX = 10, padY = 5, iconSide = 12, iconGap = 4;
} // namespace

SuggestionChip::SuggestionChip(QString text, Qv2Pill colors, QColor border, bool plus, QWidget* parent)
    : QAbstractButton(parent), colors_(colors), border_(border), plus_(plus)
{
    setText(std::move(text));
    // Keeps the full text within reach when the painted label is elided.
    setToolTip(this->text());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so picking a chip leaves the focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    // The chip may be squeezed below its hint but does not grow beyond it; the height is fixed.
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
    const double w = padX * 2 + fm.horizontalAdvance(text()) + (plus_ ? iconSide + iconGap : 0);
    // Rounded up so that a lost fraction does not elide the label: text 50.3 wide with a plus
    // gives 20 + 50.3 + 16 = 86.3, so 87.
    return QSize(int(std::ceil(w)), int(std::ceil(std::max(fm.height(), iconSide) + padY * 2)));
}

void SuggestionChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so a one-pixel outline lands on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = underMouse() || hasFocus() ? withOpacity(colors_.fg, 0.14) : colors_.bg;
    paintBox(p, box, box.height() / 2, fill, border_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF content = QRectF(rect()).adjusted(padX, 0, -padX, 0);
    if (plus_) {
        const QRectF icon(rtl ? content.right() - iconSide : content.left(), (height() - iconSide) / 2.0, iconSide,
                          iconSide);
        paintIcon(p, icons::plus(), icon, colors_.fg);
        // Takes the icon and its gap off the side the icon is on. In a chip 100 wide the text runs
        // from 26 to 90, or from 10 to 74 right to left.
        content.adjust(rtl ? 0 : iconSide + iconGap, 0, rtl ? -(iconSide + iconGap) : 0, 0);
    }
    p.setFont(chipFont());
    p.setPen(colors_.fg);
    const QString shown = QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, content.width());
    p.drawText(content, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

void SuggestionChip::changeEvent(QEvent* e)
{
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace orv
