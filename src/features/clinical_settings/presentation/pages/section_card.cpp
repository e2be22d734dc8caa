/*
 * Paints two building blocks by hand: a card whose constructor lays out the heading and leaves an
 * empty layout for callers to fill through body(), and a check box that shows the flags it was
 * built with. Neither has setters for these values, so a changed state needs a new widget. Both
 * read the palette anew when they paint.
 */
#include "features/clinical_settings/presentation/pages/section_card.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv::clinical_settings {

SectionCard::SectionCard(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(4);
    auto* t = styledLabel(locale().toUpper(title),
                          qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = &Qv2Palette::heading, .letterSpacing = 0.8}),
                          this);
    auto* s = styledLabel(subtitle, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}), this);
    s->setWordWrap(true);
    col->addWidget(t);
    col->addWidget(s);
    col->addSpacing(10);
    body_ = new QVBoxLayout;
    body_->setSpacing(0);
    col->addLayout(body_);
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // Inset by half a pixel so that a stroke along the edge is not cut by the widget's bounds.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, pal.card(), pal.cardBorder());
}

CheckBox::CheckBox(bool ticked, bool busy, bool enabled, int side, Look look, QWidget* parent)
    : QWidget(parent), ticked_(ticked), busy_(busy), enabled_(enabled), look_(look)
{
    setFixedSize(side, side);
    // Clicks pass through to the widget beneath, so whatever holds the box handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (busy_) {
        // Leaves 3 on each side: with side 22 the spinner is 16 wide and placed at 3, 3, so it is
        // centred.
        auto* spinner = new Qv2Spinner(side - 6, 2, this);
        spinner->setColor(QColor::fromRgba(brand::primary));
        spinner->move(3, 3);
    }
}

double CheckBox::shownOpacity() const
{
    // Tested first, so an unavailable box stays at 0.4 even when enabled.
    if (look_ == Look::unavailable)
        return 0.4;
    return enabled_ || busy_ ? 1.0 : 0.5;
}

void CheckBox::paintEvent(QPaintEvent*)
{
    // The child spinner draws itself; nothing may show behind it.
    if (busy_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    const Qv2Palette pal = Qv2Palette::of(this);
    // Half of the 1.5 border width, which keeps the whole stroke inside.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // A ticked box that is unavailable still takes the empty branch.
    if (ticked_ && look_ == Look::normal) {
        paintBox(p, box, 6, QColor::fromRgba(brand::primary));
        paintIcon(p, icons::check(), box.adjusted(4, 4, -4, -4), Qt::white);
    } else {
        paintBox(p, box, 6, pal.card(), pal.btnGhostBorder(), 1.5);
    }
}

} // namespace orv::clinical_settings
