#pragma once
#include "features/lab_referrals/domain/entities/lab_test.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

enum class LabReferralUrgency { low, normal, urgent };
enum class LabReferralStatus { sent, viewed, resultsAdded, revoked, expired };

// The wire names are the members' names; anything else reads as normal.
QString labReferralUrgencyName(LabReferralUrgency urgency);
LabReferralUrgency labReferralUrgencyFromApi(const QString& text);
// Exact and case-sensitive; an unknown text reads as sent.
LabReferralStatus labReferralStatusFromApi(const QString& text);

// One ordered test of a referral or of the draft being composed.
struct LabReferralLineItem {
    std::optional<qint64> labTestId;
    QString testName;
    std::optional<QString> testNameOverride;
    std::optional<QString> notes;

    static LabReferralLineItem fromCatalogue(const LabTest& test);
};

struct LabNote {
    QString content;
    QDateTime createdAt;
};

struct LabAttachment {
    qint64 id = 0;
    QString fileName;
};

struct LabReferral {
    qint64 id = 0;
    QString labName;
    std::optional<qint64> visitId;
    LabReferralUrgency urgency = LabReferralUrgency::normal;
    std::optional<QString> notes;
    LabReferralStatus status = LabReferralStatus::sent;
    QDateTime expiresAt;
    QDateTime createdAt;
    QList<LabReferralLineItem> lineItems;
    QList<LabNote> labNotes;
    QList<LabAttachment> labAttachments;

    // Notes or files came back; the status plays no part.
    bool hasResults() const { return !labNotes.isEmpty() || !labAttachments.isEmpty(); }
    bool canRevoke() const { return status != LabReferralStatus::revoked && status != LabReferralStatus::expired; }
};

} // namespace orv
