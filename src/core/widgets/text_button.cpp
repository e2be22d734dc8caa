/*
 * Draws a centred label in one colour, sized with the same buttonFont() that paints it, with a
 * rounded tint behind it on hover or focus and a fainter label when disabled.
 */
#include "core/widgets/text_button.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace orv {

TextButton::TextButton(QString text, QColor color, double fontSize, QWidget* parent)
    : QAbstractButton(parent), color_(color), fontSize_(fontSize)
{
    setText(std::move(text));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setColor(QColor color)
{
    color_ = color;
    update();
}

QFont TextButton::buttonFont() const { return qv2Text(this, {.size = fontSize_, .weight = weight::bold}).font(font()); }

QSize TextButton::sizeHint() const
{
    const QFontMetricsF fm(buttonFont());
    // Leaves 8 px at each side and 4 above and below: a label 40.2 by 16 px gives 57 by 24.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 16, int(std::ceil(fm.height())) + 8);
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || hasFocus()))
        paintBox(p, rect(), 8, withOpacity(color_, 0.12));
    p.setFont(buttonFont());
    p.setPen(isEnabled() ? color_ : withOpacity(color_, 0.45));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void TextButton::changeEvent(QEvent* e)
{
    QAbstractButton::changeEvent(e);
    // The size policy is fixed, so after a font change the layout has to ask sizeHint() again or
    // the label could be cut off.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace orv
