#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// The wire forms of a referral and its parts. Every reader throws
// JsonFormatError for a missing, null or mistyped required key and for a
// date-time that does not parse, so one bad element fails the whole answer.
// Zone-less times are the machine's local time.

struct LabReferralLineItemModel {
    qint64 id = 0;
    std::optional<qint64> labTest;
    QString testName;
    std::optional<QString> testNameOverride;
    std::optional<QString> notes;

    static LabReferralLineItemModel fromJson(const JsonView& json);
};

struct LabNoteModel {
    qint64 id = 0;
    QString content;
    QDateTime createdAt;

    static LabNoteModel fromJson(const JsonView& json);
};

struct LabAttachmentModel {
    qint64 id = 0;
    QString fileName;
    QString storageKey;
    QDateTime createdAt;

    static LabAttachmentModel fromJson(const JsonView& json);
};

struct LabReferralModel {
    qint64 id = 0;
    qint64 labId = 0;
    QString labName;
    qint64 patientId = 0;
    std::optional<qint64> visitId;
    QString urgency;
    std::optional<QString> notes;
    QString status;
    QString token;
    QDateTime expiresAt;
    QDateTime createdAt;
    QList<LabReferralLineItemModel> lineItems;
    QList<LabNoteModel> labNotes;
    QList<LabAttachmentModel> labAttachments;

    static LabReferralModel fromJson(const JsonView& json);
};

} // namespace orv
