/*
 * Paints the clinic picker: rows with an avatar, role chip and spinner, shimmering placeholders,
 * and a wrapper that fades its child in. A tap on a row goes through onTap and leaves as the
 * tapped signal; the row doesn't select itself but waits for setState, which passes the selection
 * on to the avatar and spinner. Painting reads the palette afresh each time, while the row's label
 * colours are set once in the constructor. Both animations ask Motion::enabled() before starting
 * and have a fixed resting look without it.
 */
#include "features/account/presentation/widgets/clinic_views.h"

#include "core/l10n/clinic_role_labels.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/time/clock.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orv {

namespace {

QString buildingIcon() { return QStringLiteral("building-2|building"); }

// One placeholder row: a block and two bars under a sweeping highlight.
class SkeletonRow : public QWidget {
public:
    // With motion off the animation never starts and v_ stays 0, so the band is centred on the
    // left edge and the row is drawn as a still placeholder.
    explicit SkeletonRow(QWidget* parent) : QWidget(parent), anim_(new QVariantAnimation(this))
    {
        setFixedHeight(62);
        anim_->setStartValue(0.0);
        anim_->setEndValue(1.0);
        anim_->setDuration(1400);
        anim_->setLoopCount(-1);
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            v_ = v.toDouble();
            update();
        });
        if (Motion::enabled())
            anim_->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, pal.card(), pal.cardBorder());
        // The band runs from (2v-1)-0.3 to (2v-1)+0.3 in -1..1 coordinates.
        const double w = width();
        // Maps -1..1 to 0..w. With w = 400 and v_ = 0.5, mid is 0 and the band runs from x = 140
        // to x = 260.
        auto at = [&](double a) { return (a + 1) / 2 * w; };
        const double mid = 2 * v_ - 1;
        // The gradient is laid out in widget coordinates and shared by the three shapes, so one
        // highlight crosses them together. Beyond its ends a gradient pads with the end colours,
        // here hover().
        QLinearGradient g(at(mid - 0.3), 0, at(mid + 0.3), 0);
        g.setColorAt(0, pal.hover());
        g.setColorAt(0.5, pal.btnHover());
        g.setColorAt(1, pal.hover());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // Rectangles are given for left-to-right and converted for the layout direction. The 38 px
        // block has 12 px above and below in the 62 px row.
        const QRectF block = rtl::visual(layoutDirection(), QRectF(rect()), QRectF(12, 12, 38, 38));
        const QRectF bar1 = rtl::visual(layoutDirection(), QRectF(rect()), QRectF(62, 17, 150, 11));
        const QRectF bar2 = rtl::visual(layoutDirection(), QRectF(rect()), QRectF(62, 36, 90, 9));
        p.drawRoundedRect(block, 10, 10);
        p.drawRoundedRect(bar1, 5, 5);
        p.drawRoundedRect(bar2, 4, 4);
    }

private:
    QVariantAnimation* anim_;
    double v_ = 0;
};

} // namespace

ClinicAvatar::ClinicAvatar(bool selected, QWidget* parent) : QWidget(parent), selected_(selected)
{
    // The selected tile is 40 * 1.08 = 43.2 px wide, so 44 px holds both states and selecting
    // never shifts the row's layout; a repaint is enough.
    setFixedSize(44, 44);
}

void ClinicAvatar::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void ClinicAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // Tile, corner radius and icon share one factor to keep their proportions: selected, they are
    // 43.2, 11.88 and 21.6 px, still centred in the widget.
    const double scale = selected_ ? 1.08 : 1.0;
    const double side = 40 * scale;
    const QRectF tile((width() - side) / 2, (height() - side) / 2, side, side);
    const Qv2Pill neutral = pal.numNeutral();
    paintBox(p, tile, 11 * scale, selected_ ? QColor::fromRgba(brand::primary) : neutral.bg);
    const double icon = 20 * scale;
    paintIcon(p, buildingIcon(), QRectF(tile.center().x() - icon / 2, tile.center().y() - icon / 2, icon, icon),
              selected_ ? QColor(Qt::white) : neutral.fg);
}

ClinicRoleBadge::ClinicRoleBadge(QString roleNameAr, std::optional<QString> roleNameEn, QWidget* parent)
    : QWidget(parent), ar_(std::move(roleNameAr)), en_(std::move(roleNameEn))
{
    // A chip of its own height, not stretched to the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Resolved from the widget's locale on each call rather than stored, so a locale change needs no
// refresh of the text, just a new size and a repaint.
QString ClinicRoleBadge::text() const { return clinicRoleDisplayName(locale(), ar_, en_.value_or(QString())); }

QSize ClinicRoleBadge::sizeHint() const
{
    if (text().isEmpty())
        return {0, 0};
    // Must be the same font as in paintEvent, or the measured width won't fit the drawn text.
    // Rounding up keeps a fraction from being cut: 60.2 + 16 gives 77. The 16 px leave 8 on either
    // side of the centred text.
    const QFont f = qv2Text(this, {.size = 11.5, .weight = weight::bold}).font(font());
    return {int(std::ceil(QFontMetricsF(f).horizontalAdvance(text()) + 16)), 22};
}

void ClinicRoleBadge::paintEvent(QPaintEvent*)
{
    const QString t = text();
    if (t.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill chip = Qv2Palette::of(this).neutralChip();
    paintBox(p, QRectF(rect()), 7, chip.bg);
    p.setFont(qv2Text(this, {.size = 11.5, .weight = weight::bold}).font(font()));
    p.setPen(chip.fg);
    p.drawText(rect(), Qt::AlignCenter, t);
}

void ClinicRoleBadge::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange) {
        // The size policy is fixed, so the layout has to read sizeHint again when the text or its
        // font changes width.
        updateGeometry();
        update();
    }
}

ClinicSkeletonList::ClinicSkeletonList(int count, QWidget* parent) : QWidget(parent), count_(count)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    for (int i = 0; i < count; ++i)
        col->addWidget(new SkeletonRow(this));
}

// The timeline is a wait of 40 * index ms followed by 220 ms of movement. For index 2 it lasts 300
// ms and movement begins at 80 / 300; at 190 ms (fraction 0.633) half the movement has passed,
// which OutCubic turns into 0.875.
double StaggeredEntry::progressAt(int index, double fraction)
{
    const double total = 220.0 + 40.0 * index;
    const double begin = 40.0 * index / total;
    if (fraction <= begin)
        return 0;
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::min(1.0, (fraction - begin) / (1 - begin)));
}

// Takes over the child by reparenting it. The rise comes from shrinking the top margin above the
// child from 12 px to 0, so the wrapper itself isn't moved by this code.
StaggeredEntry::StaggeredEntry(int index, QWidget* child, QWidget* parent)
    : QWidget(parent), anim_(new QVariantAnimation(this))
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 12, 0, 0);
    child->setParent(this);
    col->addWidget(child);
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    // Must equal the total in progressAt, which reads the animation's value as a fraction of that
    // time.
    anim_->setDuration(220 + 40 * index);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this, index, effect, col](const QVariant& v) {
        const double p = progressAt(index, v.toDouble());
        effect->setOpacity(p);
        col->setContentsMargins(0, int((1 - p) * 12), 0, 0);
    });
    connect(anim_, &QVariantAnimation::finished, this, [this, col] {
        col->setContentsMargins(0, 0, 0, 0);
        // Removing the effect deletes it, so the value handler must not run after this point;
        // finished comes after the last value.
        setGraphicsEffect(nullptr);
    });
    if (Motion::enabled()) {
        // Hides the child until the first value arrives, so a row still waiting for its turn
        // doesn't flash.
        effect->setOpacity(0);
        anim_->start();
    } else {
        col->setContentsMargins(0, 0, 0, 0);
        // The effect is deleted here as well, but the animation isn't started, so the handler that
        // captured it is not called.
        setGraphicsEffect(nullptr);
    }
}

// Keeps a pointer to the clock, which must outlive the row. The clinic argument is moved from, so
// the body reads clinic_ instead.
ClinicRow::ClinicRow(Clinic clinic, const Clock& clock, QWidget* parent)
    : Qv2Hover(parent), clinic_(std::move(clinic)), clock_(&clock)
{
    setFixedHeight(68);
    setOnTap([this] { onTap(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    avatar_ = new ClinicAvatar(false, this);
    row->addWidget(avatar_);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("clinicRowName"));
    auto* specialty = new QLabel(this);
    for (QLabel* l : {name, specialty}) {
        // Clinic data is shown literally, even when it looks like markup.
        l->setTextFormat(Qt::PlainText);
        // Lets clicks and hovering reach the row underneath instead of stopping at the label.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        keepTextAtStartEdge(l);
        texts->addWidget(l);
    }
    name->setText(clinic_.name);
    specialty->setText(clinic_.specialty);
    name->setFont(qv2Text(this, {.size = 15, .weight = weight::bold}).font(font()));
    specialty->setFont(qv2Text(this, {.size = 13, .weight = weight::medium}).font(font()));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(Qv2Palette::of(this).heading().name(QColor::HexArgb)));
    specialty->setStyleSheet(QStringLiteral("color: %1;").arg(Qv2Palette::of(this).muted().name(QColor::HexArgb)));
    row->addLayout(texts, 1);
    badge_ = new ClinicRoleBadge(clinic_.roleNameAr, clinic_.roleNameEn, this);
    row->addWidget(badge_);
    auto* spinner = new Qv2Spinner(18, 2, this);
    spinner->setColor(QColor::fromRgba(brand::primary));
    spinner_ = spinner;
    spinner_->hide();
    row->addWidget(spinner_);
    // Keeps room for the check mark that paintEvent draws without a widget: the mark is 20 px wide
    // and ends 14 px from the edge, the same as the right margin.
    row->addSpacing(22);
    for (QWidget* w : {static_cast<QWidget*>(avatar_), static_cast<QWidget*>(badge_), spinner_})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClinicRow::setState(bool selected, bool confirming)
{
    selected_ = selected;
    confirming_ = confirming;
    avatar_->setSelected(selected);
    // A selected row shows either the spinner or, once confirming is false, the check mark from
    // paintEvent, not both.
    spinner_->setVisible(selected && confirming);
    update();
}

// Taps at 1000, 1200 and 1400 ms emit false, true, false: the second is 200 ms after the first and
// clears the stored time, so the third has nothing to pair with. A gap of exactly 320 ms counts as
// two single taps.
void ClinicRow::onTap()
{
    const qint64 now = clock_->monotonicMs();
    const bool isDouble = lastTapMs_ && now - *lastTapMs_ < kDoubleClickMs;
    lastTapMs_ = isDouble ? std::nullopt : std::optional<qint64>(now);
    Q_EMIT tapped(clinic_.id, isDouble);
}

void ClinicRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (selected_)
        paintBox(p, r, 14, pal.navActiveBg(), QColor::fromRgba(brand::primary), 1.5);
    else
        paintBox(p, r, 14, hovered() ? pal.hover() : pal.card(), pal.cardBorder());
    if (selected_ && !confirming_) {
        // In a 400 px wide left-to-right row the mark spans x = 366 to 386 and y = 24 to 44.
        const QRectF mark = rtl::visual(layoutDirection(), QRectF(rect()), QRectF(width() - 14 - 20.0, (height() - 20) / 2.0, 20, 20));
        paintIcon(p, icons::circleCheck(), mark, pal.doneChipText());
    }
}

} // namespace orv
