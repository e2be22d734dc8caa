#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/patients/domain/entities/referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_state.h"
#include "features/referrals/domain/entities/referral_delivery.h"

#include "core/error/failure.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

enum class ReferralOp { create, createContact, generateLetter, refresh, revoke };

// One patient's referral tab. No equality: every emit reaches the views,
// also one equal in content to the last.
struct ReferralTabState {
    ReferralLoadStatus listStatus = ReferralLoadStatus::initial;
    // Newest first after a send; otherwise in the patient file's order.
    QList<Referral> referrals;
    std::optional<Failure> listError;
    ReferralLoadStatus contactsStatus = ReferralLoadStatus::initial;
    // A doctor added here comes first.
    QList<Contact> contacts;
    std::optional<Contact> selectedContact;
    ReferralDelivery delivery = ReferralDelivery::whatsapp;
    // The one action that runs at a time, and its outcome until a view resets it.
    ReferralActionStatus actionStatus = ReferralActionStatus::idle;
    std::optional<ReferralOp> lastOp;
    std::optional<Failure> actionError;
    std::optional<Referral> lastCreated;
    // The referral being refreshed or cancelled.
    std::optional<qint64> busyReferralId;
    std::optional<QString> lastDraftLetter;
};

} // namespace orv
