/*
 * Maps a doctor referral's state and urgency to words, hints and colours through one constant
 * table. The free functions and the two badge widgets all read kDoctorBadges, so a label and its
 * badge cannot drift apart. The table holds pointers to AppLocalizations methods rather than
 * finished strings, so the language is chosen at the time of use.
 */
#include "features/referrals/presentation/widgets/referral_badges.h"

#include "features/referral_kit/presentation/entry/referral_kit_badge_table.h"

namespace orv {

namespace {

using L = AppLocalizations;

// The wording does not follow the enumerator names throughout: inProgress reads as replied, with
// the success tone, and revoked reads as cancelled.
const ReferralStateRow<ReferralState> kStates[] = {
    {ReferralState::sent, &L::referralStatusSent, &L::referralHintSent, ReferralTone::info},
    {ReferralState::opened, &L::referralStatusOpened, &L::referralHintOpened, ReferralTone::info},
    {ReferralState::active, &L::referralStatusActive, &L::referralHintActive, ReferralTone::info},
    {ReferralState::inProgress, &L::referralStatusReplied, &L::referralHintReplied, ReferralTone::success},
    {ReferralState::declined, &L::referralStatusDeclined, &L::referralHintDeclined, ReferralTone::error},
    {ReferralState::revoked, &L::referralStatusCancelled, &L::referralHintCancelled, ReferralTone::neutral},
    {ReferralState::expired, &L::referralStatusExpired, &L::referralHintExpired, ReferralTone::warning},
};

// The urgency words go by position: low, normal, urgent, unknown. The last two entries are the
// status and hint for an unknown state.
const ReferralBadgeTable<ReferralState, ReferralUrgency> kDoctorBadges{kStates, {&L::referralUrgencyLow, &L::referralUrgencyNormal, &L::referralUrgencyUrgent, &L::referralUrgencyUnknown},
    &L::referralStatusUnknown, &L::referralHintUnknown};

} // namespace

QString referralStatusLabel(const AppLocalizations& l, ReferralState state, const QString& asSent)
{
    return kDoctorBadges.stateLabel(l, state, asSent);
}

QString referralStatusHint(const AppLocalizations& l, ReferralState state) { return kDoctorBadges.stateHint(l, state); }

Qv2Pill referralStatusToneColors(ReferralState state, bool isDark)
{
    return kDoctorBadges.stateColors(state, isDark);
}

QString referralUrgencyLabel(const AppLocalizations& l, ReferralUrgency urgency, const QString& asSent)
{
    return kDoctorBadges.urgencyLabel(l, urgency, asSent);
}

Qv2Pill referralUrgencyToneColors(ReferralUrgency urgency, bool isDark)
{
    return kDoctorBadges.urgencyColors(urgency, isDark);
}

// Passes words and a tone, not a finished label and colours, so neither localizations nor a dark
// flag are needed at construction.
ReferralStatusBadge::ReferralStatusBadge(ReferralState state, const QString& asSent, QWidget* parent)
    : ReferralStatusPill(kDoctorBadges.stateWords(state, asSent), kDoctorBadges.stateTone(state), parent)
{
}

ReferralUrgencyTag::ReferralUrgencyTag(ReferralUrgency urgency, const QString& asSent, QWidget* parent)
    : ReferralUrgencyPill(kDoctorBadges.level(urgency), kDoctorBadges.urgencyWords(urgency, asSent), parent)
{
}

} // namespace orv
