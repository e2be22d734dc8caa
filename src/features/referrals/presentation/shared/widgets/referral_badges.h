#pragma once
#include "features/patients/domain/entities/referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_badges.h"

namespace orv {

// The words and colours of a doctor referral's state and urgency, on the
// referral kit's badges.
QString referralStatusLabel(const AppLocalizations& l10n, ReferralState state);
QString referralStatusHint(const AppLocalizations& l10n, ReferralState state);
Qv2Pill referralStatusToneColors(ReferralState state, bool isDark);
QString referralUrgencyLabel(const AppLocalizations& l10n, ReferralUrgency urgency);
Qv2Pill referralUrgencyToneColors(ReferralUrgency urgency, bool isDark);

class ReferralStatusBadge final : public ReferralStatusPill {
public:
    explicit ReferralStatusBadge(ReferralState state, QWidget* parent = nullptr);
};

class ReferralUrgencyTag final : public ReferralUrgencyPill {
public:
    explicit ReferralUrgencyTag(ReferralUrgency urgency, QWidget* parent = nullptr);
};

} // namespace orv
