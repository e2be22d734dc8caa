#pragma once
#include "features/patients/domain/entities/referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_badges.h"

namespace orv {

// The words and colours of a doctor referral's state and urgency, on the
// referral kit's badges.
// An unknown state or urgency reads as the service sent it (`asSent`).
QString referralStatusLabel(const AppLocalizations& l10n, ReferralState state, const QString& asSent = {});
QString referralStatusHint(const AppLocalizations& l10n, ReferralState state);
Qv2Pill referralStatusToneColors(ReferralState state, bool isDark);
QString referralUrgencyLabel(const AppLocalizations& l10n, ReferralUrgency urgency, const QString& asSent = {});
Qv2Pill referralUrgencyToneColors(ReferralUrgency urgency, bool isDark);

class ReferralStatusBadge final : public ReferralStatusPill {
public:
    explicit ReferralStatusBadge(ReferralState state, const QString& asSent = {}, QWidget* parent = nullptr);
};

class ReferralUrgencyTag final : public ReferralUrgencyPill {
public:
    explicit ReferralUrgencyTag(ReferralUrgency urgency, const QString& asSent = {}, QWidget* parent = nullptr);
};

} // namespace orv
