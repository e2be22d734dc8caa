#pragma once
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_badges.h"

namespace orv {

// The words and colours of a lab referral's status and urgency, on the
// referral kit's badges.
// An unknown status or urgency reads as the service sent it (`asSent`).
QString labStatusLabel(const AppLocalizations& l10n, LabReferralStatus status, const QString& asSent = {});
QString labUrgencyLabel(const AppLocalizations& l10n, LabReferralUrgency urgency, const QString& asSent = {});
QString labStatusHint(const AppLocalizations& l10n, LabReferralStatus status);
Qv2Pill labStatusToneColors(LabReferralStatus status, bool isDark);
Qv2Pill labUrgencyToneColors(LabReferralUrgency urgency, bool isDark);

class LabStatusBadge final : public ReferralStatusPill {
public:
    explicit LabStatusBadge(LabReferralStatus status, const QString& asSent = {}, QWidget* parent = nullptr);
};

class LabUrgencyTag final : public ReferralUrgencyPill {
public:
    explicit LabUrgencyTag(LabReferralUrgency urgency, const QString& asSent = {}, QWidget* parent = nullptr);
};

} // namespace orv
