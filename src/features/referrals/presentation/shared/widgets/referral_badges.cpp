/*
 * Maps a referral's state and urgency to the words, tones and pill colours shown for them. Words
 * come from the localization passed in; colours go through a tone of the referral kit first, so
 * the status badge and the status colours agree for a state. The two widget classes only bind one
 * value to these mappings and leave the drawing to their base classes.
 */
#include "features/referrals/presentation/shared/widgets/referral_badges.h"

#include "core/l10n/app_localizations.h"

namespace orv {

namespace {

// Sent, opened and active share the info tone by breaking out to the last return. There is no
// default label, so a newly added state would also end up as info until it gets its own case.
ReferralTone referralStateTone(ReferralState state)
{
    switch (state) {
    case ReferralState::inProgress: return ReferralTone::success;
    case ReferralState::declined: return ReferralTone::error;
    case ReferralState::revoked: return ReferralTone::neutral;
    case ReferralState::expired: return ReferralTone::warning;
    case ReferralState::sent:
    case ReferralState::opened:
    case ReferralState::active: break;
    }
    return ReferralTone::info;
}

ReferralUrgencyLevel referralUrgencyLevel(ReferralUrgency urgency)
{
    switch (urgency) {
    case ReferralUrgency::low: return ReferralUrgencyLevel::low;
    case ReferralUrgency::urgent: return ReferralUrgencyLevel::urgent;
    case ReferralUrgency::normal: break;
    }
    return ReferralUrgencyLevel::normal;
}

} // namespace

// The wording differs from the enumerator in two places: inProgress reads as replied and revoked
// as cancelled. The empty string is reached only by a value that matches no case.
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

// Pairs states and texts as referralStatusLabel() does; a new state needs a case in both, or its
// text is empty.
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

Qv2Pill referralStatusToneColors(ReferralState state, bool isDark)
{
    return referralToneColors(referralStateTone(state), isDark);
}

QString referralUrgencyLabel(const AppLocalizations& l, ReferralUrgency urgency)
{
    switch (urgency) {
    case ReferralUrgency::low: return l.referralUrgencyLow();
    // Only urgent is put in capitals, so "Urgent" becomes "URGENT"; low and normal keep the case
    // of the translation.
    case ReferralUrgency::urgent: return l.referralUrgencyUrgent().toUpper();
    case ReferralUrgency::normal: break;
    }
    return l.referralUrgencyNormal();
}

Qv2Pill referralUrgencyToneColors(ReferralUrgency urgency, bool isDark)
{
    return referralToneColors(referralUrgencyTone(referralUrgencyLevel(urgency)), isDark);
}

// The base gets a function and not a finished text, so the label follows whichever localization it
// is called with. The state is captured by value, so a referral that changes state needs a new
// badge.
ReferralStatusBadge::ReferralStatusBadge(ReferralState state, QWidget* parent)
    : ReferralStatusPill([state](const AppLocalizations& l10n) { return referralStatusLabel(l10n, state); },
                         referralStateTone(state), parent)
{
}

ReferralUrgencyTag::ReferralUrgencyTag(ReferralUrgency urgency, QWidget* parent)
    : ReferralUrgencyPill(referralUrgencyLevel(urgency),
                          [urgency](const AppLocalizations& l10n) { return referralUrgencyLabel(l10n, urgency); },
                          parent)
{
}

} // namespace orv
