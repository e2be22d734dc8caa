/*
 * Paints the pill-shaped buttons that fill the width of sheets and modals. The base class fixes
 * the painting order: paintFrame lays down the background, then the row from pieces() goes on top.
 * The same pieces() feeds the width in sizeHint, so a change to a row is measured and drawn alike.
 * Subclasses supply those two virtuals and hand the base a height that never changes afterwards.
 */
#include "core/widgets/qv2_widgets/qv2_action_pills.h"

#include <QPainter>
#include <QPainterPath>

namespace orv {

namespace {

// A soft drop shadow: a few widening translucent rounded rects.
void paintShadow(QPainter& p, const QRectF& box, double radius, QColor color, double dy, double blur)
{
    // A fully transparent colour would leave no mark, so the six passes are skipped.
    if (color.alpha() == 0)
        return;
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 6;
    // Widest layer first. With a blur of 9 the outermost grows by 9 * 6 / 6 / 2 = 4.5 on each side
    // and the innermost by 0.75. Each layer carries a sixth of the alpha, so the middle, where all
    // six overlap, builds up while the rim stays faint: an alpha of 0.5 reaches about 0.41 there.
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps / 2;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() / steps));
        p.setBrush(c);
        // The radius grows with the box, which keeps the corners of the layers concentric.
        p.drawRoundedRect(box.translated(0, dy).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

} // namespace

Qv2ActionPill::Qv2ActionPill(int height, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), height_(height)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

QSize Qv2ActionPill::sizeHint() const
{
    // Rounded up so a fractional text width is not cut short. Of the extra 32, paintEvent uses 24
    // as its two insets of 12; the other 8 are spare.
    return {int(std::ceil(measureRow(this, pieces()).width())) + 32, height_};
}

// A minimum width of 0 lets a layout squeeze the pill below the width of its label, while the
// height is still kept.
QSize Qv2ActionPill::minimumSizeHint() const { return {0, height_}; }

void Qv2ActionPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFrame(p);
    paintRow(p, this, QRectF(rect()).adjusted(12, 0, -12, 0), pieces());
}

Qv2FilledPill::Qv2FilledPill(QString label, Qv2Color color, Qv2Color hoverColor, Qv2Color shadowColor,
                             std::function<void()> onTap, QString icon, QWidget* parent)
    : Qv2ActionPill(50, std::move(onTap), parent), label_(std::move(label)), icon_(std::move(icon)), color_(std::move(color)),
      hover_(std::move(hoverColor)), shadow_(std::move(shadowColor))
{
}

RowPieces Qv2FilledPill::pieces() const
{
    return {RowPiece::icon(icon_, 20, Qt::white), RowPiece::gap(10),
            RowPiece::text(label_, qv2Text(this, {.size = 15, .weight = weight::bold, .color = QColor(Qt::white)}))};
}

void Qv2FilledPill::paintFrame(QPainter& p) const
{
    // The shadow needs room below; it is drawn within the widget's own box.
    const QRectF box = rect();
    const Qv2Palette pal = Qv2Palette::of(this);
    paintShadow(p, box.adjusted(4, 4, -4, -4), 14, withOpacity(shadow_.in(pal), 0.5), 3, 9);
    // The fill is chosen on each paint, so a hover change needs only a repaint and no stored state
    // here.
    paintBox(p, box, 14, (hovered() ? hover_ : color_).in(pal));
}

Qv2TintPill::Qv2TintPill(QString label, QString icon, Qv2Color bg, Qv2Color hoverBg, Qv2Color fg, Qv2Color border,
                         std::function<void()> onTap, QWidget* parent)
    : Qv2ActionPill(50, std::move(onTap), parent), label_(std::move(label)), icon_(std::move(icon)), bg_(std::move(bg)),
      hoverBg_(std::move(hoverBg)), fg_(std::move(fg)), border_(std::move(border))
{
}

RowPieces Qv2TintPill::pieces() const
{
    return {RowPiece::icon(icon_, 20, fg_), RowPiece::gap(10),
            RowPiece::text(label_, qv2Text(this, {.size = 15, .weight = weight::bold, .color = fg_}))};
}

void Qv2TintPill::paintFrame(QPainter& p) const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, rect(), 14, (hovered() ? hoverBg_ : bg_).in(pal), border_.in(pal));
}

Qv2OutlinePill::Qv2OutlinePill(QString label, QString icon, Qv2Color iconColor, std::function<void()> onTap, QWidget* parent)
    : Qv2ActionPill(48, std::move(onTap), parent), label_(std::move(label)), icon_(std::move(icon)),
      iconColor_(std::move(iconColor))
{
}

void Qv2OutlinePill::setContent(QString label, QString icon, Qv2Color iconColor)
{
    label_ = std::move(label);
    icon_ = std::move(icon);
    iconColor_ = std::move(iconColor);
    // A new label can change the preferred width, so the layout is told as well; the repaint is
    // needed even when only the icon or its colour differs.
    updateGeometry();
    update();
}

RowPieces Qv2OutlinePill::pieces() const
{
    // The text colour is given as a palette accessor, not as a fixed value, so it is looked up in
    // a palette later.
    return {RowPiece::icon(icon_, 16, iconColor_), RowPiece::gap(9),
            RowPiece::text(label_, qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = &Qv2Palette::btnText}))};
}

void Qv2OutlinePill::paintFrame(QPainter& p) const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, rect(), 14, hovered() ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
}

Qv2TextPill::Qv2TextPill(QString label, Qv2Color color, std::function<void()> onTap, bool ripple, QWidget* parent)
    : Qv2ActionPill(44, std::move(onTap), parent), label_(std::move(label)), color_(std::move(color)), ripple_(ripple)
{
}

RowPieces Qv2TextPill::pieces() const
{
    return {RowPiece::text(label_, qv2Text(this, {.size = 14.5, .weight = weight::semibold, .color = color_}))};
}

// The highlight is the label's own colour at 12 % opacity, so it follows whatever colour the pill
// was given.
void Qv2TextPill::paintFrame(QPainter& p) const
{
    // The ripple form shows a press highlight; the plain form shows nothing.
    if (ripple_ && pressed())
        paintBox(p, rect(), 14, withOpacity(color_.of(this), 0.12));
}

} // namespace orv
