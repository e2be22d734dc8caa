/*
 * Implements three buttons that paint themselves and take their taps through Qv2Hover. The row
 * button derives its fill, text, border, weight and padding from one colors() call, which both
 * measuring and painting use, and swaps its tap callback out while busy. The refresh button is
 * driven by an animation whose finished signal decides whether another turn follows, so loading
 * state and spinning state are separate. The vitals button measures and paints one shared row of
 * pieces inside a dashed border.
 */
#include "core/widgets/qv2_widgets/qv2_buttons.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include <QPainter>
#include <QVariantAnimation>

namespace orv {

// Exactly one of primary_ and secondary_ ends up set. Amber with danger keeps only amber, and
// passing neither gives the ghost kind.
Qv2RowButton::Qv2RowButton(QString label, std::optional<Qv2PrimaryKind> primary,
                           std::optional<Qv2SecondaryKind> secondary, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), label_(std::move(label)), primary_(primary),
      secondary_(primary ? std::nullopt : std::optional(secondary.value_or(Qv2SecondaryKind::ghost))),
      onTap_(std::move(onTap)), spinner_(new Qv2Spinner(14, 2, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spinner_->hide();
    // The callback is also kept in onTap_, because setBusy has to put it back later.
    setOnTap(onTap_);
}

void Qv2RowButton::setLabel(QString label)
{
    label_ = std::move(label);
    updateGeometry();
    update();
}

// An empty value returns to the padding of the button's kind: 20 for a primary one, 14 for a
// secondary one.
void Qv2RowButton::setHorizontalPadding(std::optional<int> padding)
{
    padding_ = padding;
    updateGeometry();
}

void Qv2RowButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // An empty callback is what stops taps while busy; the kept one is restored afterwards.
    setOnTap(busy ? std::function<void()>() : onTap_);
    spinner_->setVisible(busy);
    update();
}

// Only the ghost kind reacts to hovering; the others return the same colours either way.
// Everything is looked up again on each call, so the result follows the current palette.
Qv2RowButton::Colors Qv2RowButton::colors() const
{
    const Qv2Palette p = Qv2Palette::of(this);
    const QColor none = Qt::transparent;
    if (primary_) {
        switch (*primary_) {
        case Qv2PrimaryKind::green:
            return {QColor::fromRgba(brand::primary), Qt::white, none, weight::bold, 20};
        case Qv2PrimaryKind::amber:
            return {QColor::fromRgba(brand::amber), Qt::white, none, weight::bold, 20};
        case Qv2PrimaryKind::outline:
            return {p.outlineBtnBg(), p.outlineBtnFg(), p.outlineBtnBorder(), weight::bold, 20};
        case Qv2PrimaryKind::dark:
            return {p.endVisitBg(), p.endVisitFg(), none, weight::bold, 20};
        }
    }
    switch (secondary_.value_or(Qv2SecondaryKind::ghost)) {
    case Qv2SecondaryKind::danger:
        return {none, p.pillRed().fg, none, weight::semibold, 14};
    case Qv2SecondaryKind::attention:
        return {p.amberChip().bg, p.amberChip().fg, withOpacity(p.amberChip().fg, 0.28), weight::semibold, 14};
    case Qv2SecondaryKind::ghost:
        break;
    }
    return {hovered() ? p.btnHover() : p.btnGhostBg(), p.btnText(), p.btnGhostBorder(), weight::semibold, 14};
}

// A label 61.3 wide rounds up to 62, giving 90 for a secondary kind (2 * 14) and 102 for a primary
// one (2 * 20). The busy state plays no part, so the button keeps its width when the spinner
// replaces the label.
QSize Qv2RowButton::sizeHint() const
{
    const Colors c = colors();
    const int pad = padding_.value_or(c.padding);
    const QSizeF text = measureRow(this, {RowPiece::text(label_, qv2Text(this, {.size = 13.5, .weight = c.weight}))});
    return {int(std::ceil(text.width())) + 2 * pad, 40};
}

void Qv2RowButton::resizeEvent(QResizeEvent*)
{
    // No layout manages the spinner, so it is centred again by hand whenever the button changes
    // size.
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void Qv2RowButton::paintEvent(QPaintEvent*)
{
    const Colors c = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This opacity applies to the box drawn here; the spinner is a child widget with its own
    // painting.
    if (busy_)
        p.setOpacity(0.85);
    paintBox(p, rect(), 10, c.fill, c.border);
    spinner_->setColor(c.text);
    if (busy_)
        return;
    const int pad = padding_.value_or(c.padding);
    paintRow(p, this, QRectF(rect()).adjusted(pad, 0, -pad, 0),
             {RowPiece::text(label_, qv2Text(this, {.size = 13.5, .weight = c.weight, .color = c.text}))});
}

Qv2RefreshButton::Qv2RefreshButton(QString tooltip, std::function<void()> onTap, bool loading, QWidget* parent)
    : Qv2Hover(parent), action_(std::move(onTap)), loading_(loading), anim_(new QVariantAnimation(this))
{
    setToolTip(tooltip);
    // The fallback text is fetched through a lambda that reads the locale when it is called, not
    // once at construction.
    if (tooltip.isEmpty())
        labelIcon(this, [this] { return AppLocalizations::of(locale()).refreshTooltip(); });
    setFixedSize(36, 32);
    // Negative values turn the icon counter-clockwise. Halfway, at 350 ms, the value is -0.5,
    // which paintEvent rotates by -180 degrees.
    anim_->setStartValue(0.0);
    anim_->setEndValue(-1.0);
    anim_->setDuration(700);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turn_ = v.toDouble();
        update();
    });
    // A turn always runs to its end; it starts again only while loading.
    connect(anim_, &QVariantAnimation::finished, this, [this] {
        // A full turn and no turn look the same, so going from -1 back to 0 causes no visible
        // jump.
        turn_ = 0;
        if (loading_)
            startTurn();
        update();
    });
    // A tap during a turn does not restart the animation but still runs the action. The action may
    // be empty.
    setOnTap([this] {
        if (!isSpinning())
            startTurn();
        if (action_)
            action_();
    });
    // Comes after both connections, so the first turn already reports its values and its end.
    if (loading_)
        startTurn();
}

bool Qv2RefreshButton::isSpinning() const { return anim_->state() == QAbstractAnimation::Running; }

// The animation is kept when it stops, so the same object serves each turn.
void Qv2RefreshButton::startTurn() { anim_->start(); }

// Switching loading off does not stop the icon. If that happens 300 ms into a turn, the remaining
// 400 ms still play, and the finished handler then starts no new one.
void Qv2RefreshButton::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    // When a tap has already set the icon turning, the finished handler carries on from there.
    if (loading_ && !isSpinning())
        startTurn();
}

void Qv2RefreshButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = pressed() ? pal.subtleActiveBg() : hovered() ? pal.subtleHoverBg() : QColor(Qt::transparent);
    paintBox(p, rect(), 4, fill);
    // Moving the origin to the centre makes the icon, drawn from -9 to 9, spin about its own
    // middle. The background is painted before this and stays still.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(turn_ * 360.0);
    paintIcon(p, icons::refresh(), QRectF(-9, -9, 18, 18), pressed() ? pal.winActiveFg() : pal.winFg());
}

Qv2VitalsButton::Qv2VitalsButton(QString label, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), label_(std::move(label))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

RowPieces Qv2VitalsButton::pieces() const
{
    const QColor fg = Qv2Palette::of(this).btnSubtleText();
    return {RowPiece::icon(icons::plus(), 13, fg), RowPiece::gap(6),
            RowPiece::text(label_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = fg}))};
}

QSize Qv2VitalsButton::sizeHint() const
{
    const QSizeF s = measureRow(this, pieces());
    // The extra 20 and 10 are the insets of 10 and 5 on each side that paintEvent takes off again.
    return QSizeF(s.width() + 20, s.height() + 10).toSize();
}

void Qv2VitalsButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    paintBox(p, rect(), 8, hovered() ? pal.btnHover() : pal.btnGhostBg());
    // Drawn over the fill with the same radius of 8, so the dashes follow its edge.
    Qv2DashedBorderPainter(hovered() ? pal.vitalsPendHoverBorder() : pal.vitalsPendBorder(), 8).paint(p, size());
    paintRow(p, this, QRectF(rect()).adjusted(10, 5, -10, -5), pieces());
}

} // namespace orv
