#pragma once
#include "features/lab_referrals/domain/entities/lab.h"
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/lab_referrals/domain/entities/lab_test.h"
#include "features/referral_kit/presentation/entry/referral_kit_state.h"

#include "core/error/failure.h"

#include <QList>

#include <optional>

namespace orv {

using LabLoadStatus = ReferralLoadStatus;
using LabReferralActionStatus = ReferralActionStatus;
enum class LabReferralOp { create, createLab, addTest, deleteTest, refresh, revoke };

// What one patient's Lab tab shows and edits. No equality on purpose: every
// emit is a new state and notifies.
struct LabReferralState {
    LabLoadStatus listStatus = LabLoadStatus::initial;
    // In the service's order; a referral sent here is put first.
    QList<LabReferral> referrals;
    std::optional<Failure> listError;
    LabLoadStatus labsStatus = LabLoadStatus::initial;
    // A lab added here is put first.
    QList<Lab> labs;
    std::optional<Lab> selectedLab;
    LabLoadStatus menuStatus = LabLoadStatus::initial;
    QList<LabTest> menuTests;
    // In the order the tests were added.
    QList<LabReferralLineItem> draftLineItems;
    LabReferralActionStatus actionStatus = LabReferralActionStatus::idle;
    std::optional<LabReferralOp> lastOp;
    std::optional<Failure> actionError;
    std::optional<LabReferral> lastCreated;
    // The referral being refreshed or cancelled.
    std::optional<qint64> busyReferralId;

    bool hasDraft() const { return !draftLineItems.isEmpty(); }
};

} // namespace orv
