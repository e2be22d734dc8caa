/*
 * Draws the two small pills of a referral card, one for its status and one for its urgency. An
 * urgency is first mapped to a tone and a tone to palette colours, so both pills share one colour
 * table. Words and colours are worked out at each measure and paint from the widget's current
 * locale and palette, and a change of either only has to ask for a new layout and repaint.
 */
#include "features/referral_kit/presentation/entry/referral_kit_badges.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace orv {

namespace {

// A new language can change the width of the words, so the layout has to ask for sizeHint again;
// update alone would repaint the new text in the old size.
void referralBadgeLookChanged(QWidget* w, QEvent* e)
{
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        w->updateGeometry();
        w->update();
    }
}

} // namespace

// Neutral, and a value outside the enum, leave the switch and get the plain chip.
Qv2Pill referralToneColors(ReferralTone tone, bool isDark)
{
    const Qv2Palette pal(isDark);
    switch (tone) {
    case ReferralTone::info: return pal.pillBlue();
    case ReferralTone::success: return pal.pillPaid();
    case ReferralTone::warning: return pal.pillAmber();
    case ReferralTone::error: return pal.pillRed();
    case ReferralTone::neutral: break;
    }
    return pal.neutralChip();
}

// Normal takes the info tone while unknown takes neutral, so the two can be told apart by colour.
// Urgent, for example, becomes error here and the red pill in referralToneColors.
ReferralTone referralUrgencyTone(ReferralUrgencyLevel urgency)
{
    switch (urgency) {
    case ReferralUrgencyLevel::low: return ReferralTone::success;
    case ReferralUrgencyLevel::urgent: return ReferralTone::error;
    case ReferralUrgencyLevel::unknown: return ReferralTone::neutral;
    case ReferralUrgencyLevel::normal: break;
    }
    return ReferralTone::info;
}

// ---- ReferralStatusPill

ReferralStatusPill::ReferralStatusPill(ReferralBadgeLabel label, ReferralTone tone, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), tone_(tone)
{
    // Fixed both ways, so a layout keeps the pill at its sizeHint instead of stretching the
    // background.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The label must hold a callable, as calling an empty std::function throws. Words made by
// ReferralBadgeTable point back to their table, so that table has to outlive the pill.
QString ReferralStatusPill::label() const { return label_(AppLocalizations::of(locale())); }
Qv2Pill ReferralStatusPill::colors() const { return referralToneColors(tone_, Qv2Palette::of(this).isDark()); }

QSize ReferralStatusPill::sizeHint() const
{
    const QSizeF s = measureRow(
        this, {RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = weight::bold, .letterSpacing = 0.2}))});
    // Rounded up first so that a fraction of a pixel never clips the text, then padded: a row of
    // 40.3 by 13.2 gives 41 + 18 = 59 by 14 + 6 = 20.
    return {int(std::ceil(s.width())) + 18, int(std::ceil(s.height())) + 6};
}

void ReferralStatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill c = colors();
    paintBox(p, QRectF(rect()), 6, c.bg);
    // Size, weight and letter spacing must match those in sizeHint, or the text no longer fits the
    // box measured for it.
    paintRow(p, this, QRectF(rect()),
             {RowPiece::text(label(),
                             qv2Text(this, {.size = 11, .weight = weight::bold, .color = c.fg, .letterSpacing = 0.2}))});
}

void ReferralStatusPill::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    referralBadgeLookChanged(this, e);
}

// ---- ReferralUrgencyPill

ReferralUrgencyPill::ReferralUrgencyPill(ReferralUrgencyLevel urgency, ReferralBadgeLabel label, QWidget* parent)
    : QWidget(parent), urgency_(urgency), label_(std::move(label))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ReferralUrgencyPill::label() const { return label_(AppLocalizations::of(locale())); }
Qv2Pill ReferralUrgencyPill::colors() const
{
    return referralToneColors(referralUrgencyTone(urgency_), Qv2Palette::of(this).isDark());
}
// Read by both sizeHint and paintEvent, as letterSpacing is, so the heavier urgent text is also
// measured as heavier.
int ReferralUrgencyPill::textWeight() const
{
    return urgency_ == ReferralUrgencyLevel::urgent ? weight::extraBold : weight::bold;
}
double ReferralUrgencyPill::letterSpacing() const { return urgency_ == ReferralUrgencyLevel::urgent ? 0.4 : 0.1; }

// Each level has its own icon, so the urgency does not rest on colour alone; normal falls through
// to the minus.
QString ReferralUrgencyPill::icon() const
{
    switch (urgency_) {
    case ReferralUrgencyLevel::low: return icons::chevronDown();
    case ReferralUrgencyLevel::urgent: return icons::warning();
    case ReferralUrgencyLevel::unknown: return QStringLiteral("circle-help");
    case ReferralUrgencyLevel::normal: break;
    }
    return QStringLiteral("minus");
}

QSize ReferralUrgencyPill::sizeHint() const
{
    // The icon's colour is left empty because only sizes count here; its 11 pixels and the gap of
    // 4 must match the row painted below.
    const QSizeF s =
        measureRow(this, {RowPiece::icon(icon(), 11, {}), RowPiece::gap(4),
                          RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = textWeight(),
                                                                 .letterSpacing = letterSpacing()}))});
    // A row of 45.5 by 13.2 gives 46 + 14 = 60 by 14 + 4 = 18, slightly tighter padding than the
    // status pill has.
    return {int(std::ceil(s.width())) + 14, int(std::ceil(s.height())) + 4};
}

void ReferralUrgencyPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill c = colors();
    paintBox(p, QRectF(rect()), 5, c.bg);
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(icon(), 11, c.fg), RowPiece::gap(4),
              RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = textWeight(), .color = c.fg,
                                                     .letterSpacing = letterSpacing()}))});
}

void ReferralUrgencyPill::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    referralBadgeLookChanged(this, e);
}

} // namespace orv
