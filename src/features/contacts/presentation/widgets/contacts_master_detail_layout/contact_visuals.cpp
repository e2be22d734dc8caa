/*
 * Drawing pieces shared by the contacts page: a style sheet colour, a scrolling body, label
 * styling, the avatar and two button types. The widgets read the palette inside paintEvent, so a
 * repaint is enough to take over a new theme, while styled labels hold a fixed colour and must be
 * styled again. ContactButton keeps its state in setters that trigger a repaint, and taps as well
 * as outside calls pass through press(), which decides whether the callback runs.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {
QColor mix(const QColor& a, const QColor& b, double t)
{
    // Each channel, alpha included, moves linearly from a to b: t = 0 gives a, t = 1 gives b. t
    // must stay within 0 to 1, since fromRgbF expects channels in that range.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

// HexArgb writes alpha first, the order Qt style sheets read: half-transparent red becomes
// #80ff0000. The plain name() would drop the alpha.
QString contactsCss(const QColor& c) { return c.name(QColor::HexArgb); }

// The owner must not have a layout yet, because a widget accepts only one. Callers add their
// content to the layout of the returned body, not to the owner.
QWidget* contactsScrollBody(QWidget* owner)
{
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    // Lets the body follow the viewport's width. With the horizontal bar off, content wider than
    // the viewport could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("contactsScrollBody"));
    // The id selector limits the rule to the body itself; a bare background rule would cascade to
    // the child widgets.
    body->setStyleSheet(QStringLiteral("#contactsScrollBody { background: transparent; }"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(28, 28, 28, 28);
    return body;
}

void styleContactsLabel(QLabel* label, const TextSpec& spec, const QColor& color)
{
    label->setFont(qv2Text(label, spec).font(label->font()));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(contactsCss(color)));
}

ContactAvatar::ContactAvatar(ContactSource source, int side, QWidget* parent)
    : QWidget(parent), source_(source), side_(side)
{
    setFixedSize(side, side);
}

void ContactAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = Qv2Palette::of(this);
    const Qv2Pill tint = source_ == ContactSource::clinic ? pal.greenChip() : pal.pillNeutral();
    // The corner radius grows with the side: 34 gives 9.52. The icon takes half the side and is
    // centred.
    paintBox(p, QRectF(rect()), side_ * 0.28, tint.bg);
    const double icon = side_ / 2.0;
    paintIcon(p, QStringLiteral("user"), QRectF((side_ - icon) / 2, (side_ - icon) / 2, icon, icon), tint.fg);
}

ContactButton::ContactButton(Kind kind, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), kind_(kind), onTap_(std::move(onTap)), spinner_(new Qv2Spinner(16, 2, this))
{
    setFixedHeight(42);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    hoverMix_ = new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic, [this](double) { update(); });
    connect(this, &Qv2Hover::hoverStateChanged, this, [this](bool hovered, bool) { hoverMix_->animateTo(hovered ? 1 : 0); });
    // Taps go through press() rather than straight to onTap_, so the active and busy checks hold
    // for them too.
    setOnTap([this] { press(); });
}

void ContactButton::setLabel(QString label)
{
    // The text is part of sizeHint(), so the layout has to be told as well as the painter;
    // setIcon() does the same.
    label_ = std::move(label);
    updateGeometry();
    update();
}

void ContactButton::setIcon(QString icon)
{
    icon_ = std::move(icon);
    updateGeometry();
    update();
}

void ContactButton::setActive(bool active)
{
    active_ = active;
    setTapCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ContactButton::setBusy(bool busy)
{
    busy_ = busy;
    spinner_->setVisible(busy);
    update();
}

void ContactButton::press()
{
    // A busy button ignores presses even if it is still active, which keeps a running action from
    // being started twice. An empty callback is skipped, since calling an empty std::function
    // throws.
    if (active_ && !busy_ && onTap_)
        onTap_();
}

QSize ContactButton::sizeHint() const
{
    const QFont f = qv2Text(this, {.size = 14, .weight = weight::bold}).font(font());
    // 40 is the side padding, 20 at each end; 24 is the 16 px icon plus the 8 px gap that
    // paintEvent() puts before the label. Change them together.
    return {QFontMetrics(f).horizontalAdvance(label_) + 40 + (icon_.isEmpty() ? 0 : 24), 42};
}

void ContactButton::resizeEvent(QResizeEvent*)
{
    // The spinner is a child widget outside any layout, so it is centred by hand: in a 100 x 42
    // button it sits at (42, 13).
    spinner_->move((width() - 16) / 2, (height() - 16) / 2);
}

void ContactButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = Qv2Palette::of(this);
    // A busy button keeps full opacity even when inactive, so the spinner stands on the full
    // colour.
    if (!active_ && !busy_)
        p.setOpacity(0.6);
    // The hover animation keeps running on an inactive button; forcing t to 0 here hides it.
    const double t = active_ ? hoverMix_->value() : 0;
    QColor fill, border, text;
    switch (kind_) {
    case Kind::primary:
        fill = mix(QColor::fromRgba(brand::primary), QColor::fromRgba(brand::primaryDark), t);
        text = Qt::white;
        // A soft glow under the green.
        paintBox(p, QRectF(rect()).adjusted(1, 3, -1, 1), 10, withOpacity(QColor::fromRgba(brand::primary), 0.25));
        break;
    case Kind::danger:
        fill = mix(pal.danger(), pal.danger().darker(115), t);
        text = Qt::white;
        break;
    case Kind::secondary:
        fill = mix(pal.card(), pal.btnHover(), t);
        border = pal.btnGhostBorder();
        text = pal.text();
        break;
    }
    // The primary box ends 2 px early, leaving a strip at the bottom where the glow painted before
    // it stays visible.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, kind_ == Kind::primary ? -2 : 0);
    paintBox(p, box, 10, fill, border);
    if (busy_)
        return;
    const TextStyle style = qv2Text(this, {.size = 14, .weight = weight::bold, .color = text});
    if (icon_.isEmpty()) {
        p.setPen(text);
        p.setFont(style.font(font()));
        p.drawText(box, Qt::AlignCenter, label_);
        return;
    }
    paintRow(p, this, box, {RowPiece::icon(icon_, 16, text), RowPiece::gap(8), RowPiece::text(label_, style)});
}

ContactIconButton::ContactIconButton(QString icon, int side, bool danger, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), icon_(std::move(icon)), side_(side), danger_(danger)
{
    setFixedSize(side, side);
    setOnTap(std::move(onTap));
}

void ContactIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = Qv2Palette::of(this);
    const QColor fill = hovered() ? (danger_ ? pal.dangerBg() : pal.hover()) : Qt::transparent;
    paintBox(p, QRectF(rect()), 9, fill, pal.border());
    const double icon = side_ * 0.5;
    paintIcon(p, icon_, QRectF((side_ - icon) / 2, (side_ - icon) / 2, icon, icon),
              danger_ ? pal.danger() : pal.btnText());
}

} // namespace orv
