#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// `unknown`: a text the service sent that this client does not know; the
// referral keeps the text itself.
enum class ReferralState { sent, opened, active, inProgress, declined, revoked, expired, unknown };

enum class ReferralUrgency { low, normal, urgent, unknown };

struct ReferralNote {
    QString content;
    QString authorDisplay;
    QDateTime createdAt;
};

struct ReferralAttachment {
    qint64 id = 0;
    QString fileName;
    QString mimeType;
    QString authorDisplay;
};

// A letter of referral to another doctor, with what was shared and the
// receiving doctor's replies. Lists keep the service's order.
struct Referral {
    qint64 id = 0;
    QString contactName;
    qint64 patientId = 0;
    QString patientName;
    ReferralUrgency urgency = ReferralUrgency::normal;
    QString letter;
    ReferralState state = ReferralState::sent;
    std::optional<QString> token;
    std::optional<QDateTime> expiresAt;
    QDateTime createdAt;
    QList<qint64> sharedVisits;
    QList<qint64> sharedAttachments;
    std::optional<QDateTime> snapshotErasedAt;
    QList<ReferralNote> notes;
    QList<ReferralAttachment> attachments;
    // The service's text of an unknown urgency or state, shown as it came.
    QString urgencyAsSent;
    QString stateAsSent;

    // The receiving doctor has replied.
    bool hasResults() const { return !notes.isEmpty() || !attachments.isEmpty(); }
    bool canRevoke() const
    {
        return state != ReferralState::revoked && state != ReferralState::declined && state != ReferralState::expired;
    }
};

} // namespace orv
