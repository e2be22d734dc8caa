#include "features/lab_referrals/presentation/widgets/lab_referral_badges.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QPainter>

namespace orv {

namespace {

enum class BadgeTone { info, success, warning, error, neutral };

Qv2Pill toneColors(BadgeTone tone, bool isDark)
{
    const Qv2Palette pal(isDark);
    switch (tone) {
    case BadgeTone::info: return pal.pillBlue();
    case BadgeTone::success: return pal.pillPaid();
    case BadgeTone::warning: return pal.pillAmber();
    case BadgeTone::error: return pal.pillRed();
    case BadgeTone::neutral: return pal.neutralChip();
    }
    return pal.neutralChip();
}

BadgeTone statusTone(LabReferralStatus status)
{
    switch (status) {
    case LabReferralStatus::sent:
    case LabReferralStatus::viewed: return BadgeTone::info;
    case LabReferralStatus::resultsAdded: return BadgeTone::success;
    case LabReferralStatus::revoked: return BadgeTone::neutral;
    case LabReferralStatus::expired: return BadgeTone::warning;
    }
    return BadgeTone::info;
}

BadgeTone urgencyTone(LabReferralUrgency urgency)
{
    switch (urgency) {
    case LabReferralUrgency::low: return BadgeTone::success;
    case LabReferralUrgency::normal: return BadgeTone::info;
    case LabReferralUrgency::urgent: return BadgeTone::error;
    }
    return BadgeTone::info;
}

} // namespace

QString labStatusLabel(const AppLocalizations& l10n, LabReferralStatus status)
{
    switch (status) {
    case LabReferralStatus::sent: return l10n.labStatusSent();
    case LabReferralStatus::viewed: return l10n.labStatusViewed();
    case LabReferralStatus::resultsAdded: return l10n.labStatusResultsAdded();
    case LabReferralStatus::revoked: return l10n.labStatusRevoked();
    case LabReferralStatus::expired: return l10n.labStatusExpired();
    }
    return {};
}

QString labStatusHint(const AppLocalizations& l10n, LabReferralStatus status)
{
    switch (status) {
    case LabReferralStatus::sent: return l10n.labHintSent();
    case LabReferralStatus::viewed: return l10n.labHintViewed();
    case LabReferralStatus::resultsAdded: return l10n.labHintResultsAdded();
    case LabReferralStatus::revoked: return l10n.labHintRevoked();
    case LabReferralStatus::expired: return l10n.labHintExpired();
    }
    return {};
}

Qv2Pill labStatusToneColors(LabReferralStatus status, bool isDark) { return toneColors(statusTone(status), isDark); }

QString labUrgencyLabel(const AppLocalizations& l10n, LabReferralUrgency urgency)
{
    switch (urgency) {
    case LabReferralUrgency::low: return l10n.labUrgencyLow();
    case LabReferralUrgency::normal: return l10n.labUrgencyNormal();
    case LabReferralUrgency::urgent: return l10n.labUrgencyUrgent().toUpper();
    }
    return {};
}

Qv2Pill labUrgencyToneColors(LabReferralUrgency urgency, bool isDark) { return toneColors(urgencyTone(urgency), isDark); }

// ---- LabStatusBadge

LabStatusBadge::LabStatusBadge(LabReferralStatus status, QWidget* parent) : QWidget(parent), status_(status)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString LabStatusBadge::label() const { return labStatusLabel(AppLocalizations::of(locale()), status_); }
Qv2Pill LabStatusBadge::colors() const { return labStatusToneColors(status_, Qv2Palette::of(this).isDark()); }

QSize LabStatusBadge::sizeHint() const
{
    const QSizeF s = measureRow(this, {RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = weight::bold, .letterSpacing = 0.2}))});
    return {int(std::ceil(s.width())) + 18, int(std::ceil(s.height())) + 6};
}

void LabStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill c = colors();
    paintBox(p, QRectF(rect()), 6, c.bg);
    paintRow(p, this, QRectF(rect()),
             {RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = weight::bold, .color = c.fg, .letterSpacing = 0.2}))});
}

void LabStatusBadge::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
}

// ---- LabUrgencyTag

LabUrgencyTag::LabUrgencyTag(LabReferralUrgency urgency, QWidget* parent) : QWidget(parent), urgency_(urgency)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString LabUrgencyTag::label() const { return labUrgencyLabel(AppLocalizations::of(locale()), urgency_); }
Qv2Pill LabUrgencyTag::colors() const { return labUrgencyToneColors(urgency_, Qv2Palette::of(this).isDark()); }
int LabUrgencyTag::textWeight() const { return urgency_ == LabReferralUrgency::urgent ? weight::extraBold : weight::bold; }

QString LabUrgencyTag::icon() const
{
    switch (urgency_) {
    case LabReferralUrgency::low: return icons::chevronDown();
    case LabReferralUrgency::normal: return QStringLiteral("minus");
    case LabReferralUrgency::urgent: return icons::warning();
    }
    return {};
}

QSize LabUrgencyTag::sizeHint() const
{
    const double spacing = urgency_ == LabReferralUrgency::urgent ? 0.4 : 0.1;
    const QSizeF s = measureRow(this, {RowPiece::icon(icon(), 11, {}), RowPiece::gap(4),
                                       RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = textWeight(), .letterSpacing = spacing}))});
    return {int(std::ceil(s.width())) + 14, int(std::ceil(s.height())) + 4};
}

void LabUrgencyTag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill c = colors();
    paintBox(p, QRectF(rect()), 5, c.bg);
    const double spacing = urgency_ == LabReferralUrgency::urgent ? 0.4 : 0.1;
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(icon(), 11, c.fg), RowPiece::gap(4),
              RowPiece::text(label(), qv2Text(this, {.size = 11, .weight = textWeight(), .color = c.fg, .letterSpacing = spacing}))});
}

void LabUrgencyTag::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
}

} // namespace orv
