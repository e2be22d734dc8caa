#include "features/lab_referrals/presentation/widgets/lab_referral_badges.h"

#include "core/l10n/app_localizations.h"

namespace orv {

namespace {

ReferralTone labStatusTone(LabReferralStatus status)
{
    switch (status) {
    case LabReferralStatus::resultsAdded: return ReferralTone::success;
    case LabReferralStatus::revoked: return ReferralTone::neutral;
    case LabReferralStatus::expired: return ReferralTone::warning;
    case LabReferralStatus::sent:
    case LabReferralStatus::viewed: break;
    }
    return ReferralTone::info;
}

ReferralUrgencyLevel labUrgencyLevel(LabReferralUrgency urgency)
{
    switch (urgency) {
    case LabReferralUrgency::low: return ReferralUrgencyLevel::low;
    case LabReferralUrgency::urgent: return ReferralUrgencyLevel::urgent;
    case LabReferralUrgency::normal: break;
    }
    return ReferralUrgencyLevel::normal;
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

Qv2Pill labStatusToneColors(LabReferralStatus status, bool isDark)
{
    return referralToneColors(labStatusTone(status), isDark);
}

QString labUrgencyLabel(const AppLocalizations& l10n, LabReferralUrgency urgency)
{
    switch (urgency) {
    case LabReferralUrgency::low: return l10n.labUrgencyLow();
    case LabReferralUrgency::normal: return l10n.labUrgencyNormal();
    case LabReferralUrgency::urgent: return l10n.labUrgencyUrgent().toUpper();
    }
    return {};
}

Qv2Pill labUrgencyToneColors(LabReferralUrgency urgency, bool isDark)
{
    return referralToneColors(referralUrgencyTone(labUrgencyLevel(urgency)), isDark);
}

LabStatusBadge::LabStatusBadge(LabReferralStatus status, QWidget* parent)
    : ReferralStatusPill([status](const AppLocalizations& l10n) { return labStatusLabel(l10n, status); },
                         labStatusTone(status), parent)
{
}

LabUrgencyTag::LabUrgencyTag(LabReferralUrgency urgency, QWidget* parent)
    : ReferralUrgencyPill(labUrgencyLevel(urgency),
                          [urgency](const AppLocalizations& l10n) { return labUrgencyLabel(l10n, urgency); }, parent)
{
}

} // namespace orv
