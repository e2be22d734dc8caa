/*
 * Defines the inputs of the referral bloc as plain value structs, gathered in the ReferralEvent
 * variant. The bloc registers one handler for each type, and its asynchronous handlers take their
 * own copy, so an event need not outlive its dispatch.
 */
#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/patients/domain/entities/referral.h"
#include "features/referrals/domain/entities/referral_delivery.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orv {

struct ReferralStarted {
    qint64 patientId = 0;
    std::optional<int> age;
    std::optional<QString> gender;
};
struct ReferralListRefreshed {
    qint64 patientId = 0;
};
struct ReferralContactSelected {
    Contact contact;
};
struct ReferralContactSelectionCleared {};
// "Add doctor": the phone already in international form.
struct ReferralContactCreated {
    QString name;
    QString phone;
    QString specialty;
};
struct ReferralDeliveryChanged {
    ReferralDelivery delivery = ReferralDelivery::whatsapp;
};
// Names no contact: the bloc sends to the one selected in its state and ignores the event when
// there is none.
struct ReferralCreateRequested {
    qint64 patientId = 0;
    ReferralUrgency urgency = ReferralUrgency::normal;
    // As typed; the data layer trims it.
    QString letter;
    // Both id lists may be empty; their order is part of what makes two sends the same request.
    QList<qint64> sharedVisitIds;
    QList<qint64> sharedAttachmentIds;
};
struct ReferralRefreshed {
    qint64 referralId = 0;
};
// On success the referral stays in the list, with its new state.
struct ReferralRevokeRequested {
    qint64 referralId = 0;
};
struct ReferralLetterDraftRequested {
    qint64 patientId = 0;
    qint64 visitId = 0;
    QString reason;
};
struct ReferralActionStatusReset {};

using ReferralEvent =
    std::variant<ReferralStarted, ReferralListRefreshed, ReferralContactSelected, ReferralContactSelectionCleared,
                 ReferralContactCreated, ReferralDeliveryChanged, ReferralCreateRequested, ReferralRefreshed,
                 ReferralRevokeRequested, ReferralLetterDraftRequested, ReferralActionStatusReset>;

} // namespace orv
