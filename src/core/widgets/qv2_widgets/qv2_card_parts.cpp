/*
 * Provides small painted parts for cards and lists, and a helper that animates a card as it opens
 * and closes. The widgets draw in paintEvent from callbacks or flags, so changing their look takes
 * only a repaint. Qv2ExpandMotion is not a widget: it pins the card's height during the animation
 * and hands it back to the layout at the end.
 */
#include "core/widgets/qv2_widgets/qv2_card_parts.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>

#include <cmath>

namespace orv {

// The paint callback must not be empty, since paintEvent calls it without a check.
Qv2Figure::Qv2Figure(QSize size, Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint))
{
    setFixedSize(size);
    // Mouse events pass through to what lies beneath, so a figure on a clickable card does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Qv2Figure::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, rect());
}

Qv2GhostAction::Qv2GhostAction(QString icon, QString label, std::function<QColor()> color, std::function<void()> onTap,
                               QWidget* parent)
    : Qv2Hover(parent), icon_(std::move(icon)), label_(std::move(label)), color_(std::move(color))
{
    setOnTap(std::move(onTap));
    setAccessibleName(label_);
    setMinimumHeight(36);
}

QSize Qv2GhostAction::sizeHint() const
{
    // The colour is asked for on each measure and paint, so it can change during the button's
    // life. The row built here has to match the one in paintEvent, or the width no longer fits
    // what is drawn.
    const QColor c = color_();
    const QSizeF s = measureRow(this, {RowPiece::icon(icon_, 15, c), RowPiece::gap(6),
                                       RowPiece::text(label_, qv2Text(this, {.size = 12, .weight = weight::bold, .color = c}))});
    return {int(std::ceil(s.width())) + 20, 36};
}

void Qv2GhostAction::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered())
        paintBox(p, QRectF(rect()), 8, Qv2Palette::of(this).hover());
    const QColor c = color_();
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(icon_, 15, c), RowPiece::gap(6),
              RowPiece::text(label_, qv2Text(this, {.size = 12, .weight = weight::bold, .color = c}))});
}

Qv2RefreshControl::Qv2RefreshControl(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
{
    labelIcon(this, [this] { return AppLocalizations::of(locale()).refreshTooltip(); });
    setOnTap(std::move(onTap));
    setFixedSize(22, 22);
    spinner_ = new Qv2Spinner(14, 2, this);
    spinner_->setColor(QColor::fromRgba(brand::primary));
    // An offset of 4 centres a 14 wide spinner in the 22 wide control: (22 - 14) / 2.
    spinner_->move(4, 4);
    spinner_->hide();
}

// Arrow and spinner exclude each other: paintEvent draws nothing while loading_ is set. The tap
// callback is left as it is.
void Qv2RefreshControl::setLoading(bool loading)
{
    loading_ = loading;
    spinner_->setVisible(loading);
    update();
}

void Qv2RefreshControl::paintEvent(QPaintEvent*)
{
    if (loading_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(hovered() ? 0.7 : 1.0);
    paintIcon(p, icons::refresh(), QRectF(3, 3, 16, 16), Qv2Palette::of(this).muted());
}

// grow_ starts at 1, its resting state. Its callback captures this object, which must therefore
// stay in place for as long as the animation can run.
Qv2ExpandMotion::Qv2ExpandMotion(QWidget* card)
    : card_(card), turn_(new AnimatedValue(card, 0, 200, QEasingCurve::OutCubic, [card](double) { card->update(); })),
      grow_(new AnimatedValue(card, 1, 200, QEasingCurve::OutCubic, [this](double t) {
          // Read again at each step, so the animation heads for the right height even if the
          // content changes on the way.
          const int target = card_->layout() ? card_->layout()->sizeHint().height() : card_->height();
          if (t >= 1) {
              // Undoes the pinning by setFixedHeight; otherwise the card would stay at its last
              // animated height and ignore later content.
              card_->setMinimumHeight(0);
              card_->setMaximumHeight(QWIDGETSIZE_MAX);
              return;
          }
          // From 80 to a target of 200, a t of 0.25 gives 80 + 120 * 0.25 = 110.
          card_->setFixedHeight(int(fromHeight_ + (target - fromHeight_) * t));
      }))
{
}

void Qv2ExpandMotion::toggle(bool expanded, const std::function<void()>& rebuild)
{
    // Must be read before rebuild changes the content. During a running animation this is the
    // height reached so far, so a quick second toggle continues from there.
    fromHeight_ = card_->height();
    turn_->animateTo(expanded ? 1 : 0);
    rebuild();
    if (Motion::enabled() && card_->isVisible()) {
        grow_->jumpTo(0);
        // Holds the old height until the first step, so the rebuilt content does not flash at full
        // size.
        card_->setFixedHeight(fromHeight_);
        grow_->animateTo(1);
    }
}

double Qv2ExpandMotion::turn() const { return turn_->value(); }

} // namespace orv
