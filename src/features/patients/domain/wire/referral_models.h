#pragma once
#include "core/json/json_view.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// Doctor referrals as the patient file and the referral requests carry
// them. fromJson throws JsonFormatError for a required key that is missing
// or of the wrong type; defaults fill only missing or null keys.
struct ReferralNoteModel {
    qint64 id = 0;
    QString content;
    QString authorPhone;
    QString authorDisplay;
    QString createdAt;
    static ReferralNoteModel fromJson(const JsonView& json);
};

struct ReferralAttachmentModel {
    qint64 id = 0;
    QString fileName;
    QString mimeType;
    QString authorPhone;
    QString authorDisplay;
    QString createdAt;
    static ReferralAttachmentModel fromJson(const JsonView& json);
};

struct ReferralModel {
    qint64 id = 0;
    qint64 contactId = 0;
    QString contactName;
    qint64 patientId = 0;
    QString patientName;
    QString urgency;
    QString letter;
    QString state;
    std::optional<QString> token;
    std::optional<QString> expiresAt;
    QString createdAt;
    QList<qint64> sharedVisits;
    std::optional<QString> snapshotErasedAt;
    QList<qint64> sharedAttachments;
    QList<ReferralNoteModel> notes;
    QList<ReferralAttachmentModel> attachments;
    static ReferralModel fromJson(const JsonView& json);
};

} // namespace orv
