/*
 * Defines the lab tab's inputs as plain values joined in one variant, which the bloc dispatches by
 * type. Events about a lab or a test carry the whole entity, so handlers can put it into the state
 * without a lookup.
 */
#pragma once
#include "features/lab_referrals/domain/entities/lab.h"
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/lab_referrals/domain/entities/lab_test.h"
#include "features/referral_kit/presentation/entry/referral_kit_state.h"

#include <QString>

#include <optional>
#include <variant>

namespace orv {

// The events every referral tab knows, under the lab tab's names.
using LabReferralStarted = ReferralStarted;
using LabReferralListRefreshed = ReferralListRefreshed;
using LabReferralRefreshed = ReferralRefreshed;
using LabReferralRevokeRequested = ReferralRevokeRequested;
using LabReferralActionStatusReset = ReferralActionStatusReset;

struct LabSelected {
    Lab lab;
};
struct LabCreateRequested {
    QString name;
    // International form.
    QString phone;
};
struct LabDraftTestToggled {
    LabTest test;
};
struct LabCatalogueTestPicked {
    LabTest test;
};
// Names no lab: the handler attaches the new test to the lab selected when the event arrives.
struct LabNewTestCreated {
    QString name;
    QString code;
};
// Detaches the test from the selected lab.
struct LabMenuTestDeleted {
    LabTest test;
};
// Does not carry the tests, which the handler takes from the draft in the state.
struct LabReferralCreateRequested {
    qint64 patientId = 0;
    std::optional<qint64> visitId;
    qint64 labId = 0;
    LabReferralUrgency urgency = LabReferralUrgency::normal;
    QString notes;
};

using LabReferralEvent =
    std::variant<LabReferralStarted, LabReferralListRefreshed, LabSelected, LabCreateRequested, LabDraftTestToggled,
                 LabCatalogueTestPicked, LabNewTestCreated, LabMenuTestDeleted, LabReferralCreateRequested,
                 LabReferralRefreshed, LabReferralRevokeRequested, LabReferralActionStatusReset>;

} // namespace orv
