#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/patients/domain/entities/referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_state.h"
#include "features/referrals/domain/entities/referral_delivery.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orv {

// With the referral kit's events (start, list refresh, refresh, cancel, reset).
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
struct ReferralCreateRequested {
    qint64 patientId = 0;
    ReferralUrgency urgency = ReferralUrgency::normal;
    // As typed; the data layer trims it.
    QString letter;
    QList<qint64> sharedVisitIds;
    QList<qint64> sharedAttachmentIds;
};
struct ReferralLetterDraftRequested {
    qint64 patientId = 0;
    qint64 visitId = 0;
    QString reason;
};

using ReferralEvent =
    std::variant<ReferralStarted, ReferralListRefreshed, ReferralContactSelected, ReferralContactSelectionCleared,
                 ReferralContactCreated, ReferralDeliveryChanged, ReferralCreateRequested, ReferralRefreshed,
                 ReferralRevokeRequested, ReferralLetterDraftRequested, ReferralActionStatusReset>;

} // namespace orv
