#pragma once
#include "features/lab_referrals/domain/entities/lab_test.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// `unknown`: a text the service sent that this client does not know; the
// referral keeps the text itself.
enum class LabReferralUrgency { low, normal, urgent, unknown };
enum class LabReferralStatus { sent, viewed, resultsAdded, revoked, expired, unknown };

// The wire names are the members' names (unknown has none). Exact and
// case-sensitive: any other text, "" included, is unknown.
QString labReferralUrgencyName(LabReferralUrgency urgency);
LabReferralUrgency labReferralUrgencyFromApi(const QString& text);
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
    // The service's text of an unknown urgency or status, shown as it came.
    QString urgencyAsSent;
    QString statusAsSent;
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
