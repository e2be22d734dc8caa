#include "features/referrals/presentation/shared/widgets/referral_badges.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace orv {

namespace {

enum class Tone { info, success, warning, error, neutral };

Qv2Pill toneColors(Tone tone, bool isDark)
{
    const Qv2Palette pal(isDark);
    switch (tone) {
    case Tone::info: return pal.pillBlue();
    case Tone::success: return pal.pillPaid();
    case Tone::warning: return pal.pillAmber();
    case Tone::error: return pal.pillRed();
    case Tone::neutral: break;
    }
    return pal.neutralChip();
}

Tone stateTone(ReferralState state)
{
    switch (state) {
    case ReferralState::inProgress: return Tone::success;
    case ReferralState::declined: return Tone::error;
    case ReferralState::revoked: return Tone::neutral;
    case ReferralState::expired: return Tone::warning;
    case ReferralState::sent:
    case ReferralState::opened:
    case ReferralState::active: break;
    }
    return Tone::info;
}

Tone urgencyTone(ReferralUrgency urgency)
{
    switch (urgency) {
    case ReferralUrgency::low: return Tone::success;
    case ReferralUrgency::urgent: return Tone::error;
    case ReferralUrgency::normal: break;
    }
    return Tone::info;
}

void refreshOnLookChange(QWidget* w, QEvent* e)
{
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        w->updateGeometry();
        w->update();
    }
}

} // namespace

QString referralStatusLabel(const AppLocalizations& l, ReferralState state)
{
    switch (state) {
    case ReferralState::sent: return l.referralStatusSent();
    case ReferralState::opened: return l.referralStatusOpened();
    case ReferralState::active: return l.referralStatusActive();
    case ReferralState::inProgress: return l.referralStatusReplied();
    case ReferralState::declined: return l.referralStatusDeclined();
    case ReferralState::revoked: return l.referralStatusCancelled();
    case ReferralState::expired: return l.referralStatusExpired();
    }
    return {};
}

QString referralStatusHint(const AppLocalizations& l, ReferralState state)
{
    switch (state) {
    case ReferralState::sent: return l.referralHintSent();
    case ReferralState::opened: return l.referralHintOpened();
    case ReferralState::active: return l.referralHintActive();
    case ReferralState::inProgress: return l.referralHintReplied();
    case ReferralState::declined: return l.referralHintDeclined();
    case ReferralState::revoked: return l.referralHintCancelled();
    case ReferralState::expired: return l.referralHintExpired();
    }
    return {};
}

Qv2Pill referralStatusToneColors(ReferralState state, bool isDark) { return toneColors(stateTone(state), isDark); }

QString referralUrgencyLabel(const AppLocalizations& l, ReferralUrgency urgency)
{
    switch (urgency) {
    case ReferralUrgency::low: return l.referralUrgencyLow();
    case ReferralUrgency::urgent: return l.referralUrgencyUrgent().toUpper();
    case ReferralUrgency::normal: break;
    }
    return l.referralUrgencyNormal();
}

Qv2Pill referralUrgencyToneColors(ReferralUrgency urgency, bool isDark)
{
    return toneColors(urgencyTone(urgency), isDark);
}

// ---- ReferralStatusBadge

ReferralStatusBadge::ReferralStatusBadge(ReferralState state, QWidget* parent) : QWidget(parent), state_(state)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ReferralStatusBadge::label() const { return referralStatusLabel(AppLocalizations::of(locale()), state_); }
Qv2Pill ReferralStatusBadge::colors() const { return referralStatusToneColors(state_, Qv2Palette::of(this).isDark()); }

QSize ReferralStatusBadge::sizeHint() const
{
    const QSizeF s = measureRow(
        this, {RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = weight::bold, .letterSpacing = 0.2}))});
    return {int(std::ceil(s.width())) + 18, int(std::ceil(s.height())) + 6};
}

void ReferralStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill c = colors();
    paintBox(p, QRectF(rect()), 6, c.bg);
    paintRow(p, this, QRectF(rect()),
             {RowPiece::text(label(),
                             qv2Text(this, {.size = 11, .weight = weight::bold, .color = c.fg, .letterSpacing = 0.2}))});
}

void ReferralStatusBadge::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    refreshOnLookChange(this, e);
}

// ---- ReferralUrgencyTag

ReferralUrgencyTag::ReferralUrgencyTag(ReferralUrgency urgency, QWidget* parent) : QWidget(parent), urgency_(urgency)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ReferralUrgencyTag::label() const { return referralUrgencyLabel(AppLocalizations::of(locale()), urgency_); }
Qv2Pill ReferralUrgencyTag::colors() const
{
    return referralUrgencyToneColors(urgency_, Qv2Palette::of(this).isDark());
}
int ReferralUrgencyTag::textWeight() const
{
    return urgency_ == ReferralUrgency::urgent ? weight::extraBold : weight::bold;
}
double ReferralUrgencyTag::letterSpacing() const { return urgency_ == ReferralUrgency::urgent ? 0.4 : 0.1; }

QString ReferralUrgencyTag::icon() const
{
    switch (urgency_) {
    case ReferralUrgency::low: return icons::chevronDown();
    case ReferralUrgency::urgent: return icons::warning();
    case ReferralUrgency::normal: break;
    }
    return QStringLiteral("minus");
}

QSize ReferralUrgencyTag::sizeHint() const
{
    const QSizeF s =
        measureRow(this, {RowPiece::icon(icon(), 11, {}), RowPiece::gap(4),
                          RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = textWeight(),
                                                                 .letterSpacing = letterSpacing()}))});
    return {int(std::ceil(s.width())) + 14, int(std::ceil(s.height())) + 4};
}

void ReferralUrgencyTag::paintEvent(QPaintEvent*)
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

void ReferralUrgencyTag::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    refreshOnLookChange(this, e);
}

} // namespace orv
