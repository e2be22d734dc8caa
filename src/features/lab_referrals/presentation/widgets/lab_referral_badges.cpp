/*
 * Gives a lab referral's status and urgency their words, hints and colours by looking them up in
 * one constant table. kStates holds the rows for the known statuses and feeds kLabBadges, which
 * adds the urgency words and the texts for unknown values. The free functions and the two pill
 * constructors all ask that same table, so a badge and a hint for one status cannot drift apart.
 */
#include "features/lab_referrals/presentation/widgets/lab_referral_badges.h"

#include "features/referral_kit/presentation/entry/referral_kit_badge_table.h"

namespace orv {

namespace {

using L = AppLocalizations;

// A row ties a status to its label, its hint and its tone. The texts are pointers to
// AppLocalizations members, so the language is chosen at lookup, not when the table is built.
const ReferralStateRow<LabReferralStatus> kStates[] = {
    {LabReferralStatus::sent, &L::labStatusSent, &L::labHintSent, ReferralTone::info},
    {LabReferralStatus::viewed, &L::labStatusViewed, &L::labHintViewed, ReferralTone::info},
    {LabReferralStatus::resultsAdded, &L::labStatusResultsAdded, &L::labHintResultsAdded, ReferralTone::success},
    {LabReferralStatus::revoked, &L::labStatusRevoked, &L::labHintRevoked, ReferralTone::neutral},
    {LabReferralStatus::expired, &L::labStatusExpired, &L::labHintExpired, ReferralTone::warning},
};

const ReferralBadgeTable<LabReferralStatus, LabReferralUrgency> kLabBadges{kStates, {&L::labUrgencyLow, &L::labUrgencyNormal, &L::labUrgencyUrgent, &L::labUrgencyUnknown},
    &L::labStatusUnknown, &L::labHintUnknown};

} // namespace

QString labStatusLabel(const AppLocalizations& l10n, LabReferralStatus status, const QString& asSent)
{
    return kLabBadges.stateLabel(l10n, status, asSent);
}

QString labUrgencyLabel(const AppLocalizations& l10n, LabReferralUrgency urgency, const QString& asSent)
{
    return kLabBadges.urgencyLabel(l10n, urgency, asSent);
}

QString labStatusHint(const AppLocalizations& l10n, LabReferralStatus status)
{
    return kLabBadges.stateHint(l10n, status);
}

Qv2Pill labStatusToneColors(LabReferralStatus status, bool isDark) { return kLabBadges.stateColors(status, isDark); }

Qv2Pill labUrgencyToneColors(LabReferralUrgency urgency, bool isDark)
{
    return kLabBadges.urgencyColors(urgency, isDark);
}

LabStatusBadge::LabStatusBadge(LabReferralStatus status, const QString& asSent, QWidget* parent)
    : ReferralStatusPill(kLabBadges.stateWords(status, asSent), kLabBadges.stateTone(status), parent)
{
}

LabUrgencyTag::LabUrgencyTag(LabReferralUrgency urgency, const QString& asSent, QWidget* parent)
    : ReferralUrgencyPill(kLabBadges.level(urgency), kLabBadges.urgencyWords(urgency, asSent), parent)
{
}

} // namespace orv
