#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv::clinical {

enum class OutboxStatus {
    pending,  // waiting for upload or for its next attempt
    rejected, // refused by the service; kept until dismissed or resubmitted
};

// "pending" or "rejected", as stored.
QString outboxStatusName(OutboxStatus status);

struct OutboxRejection {
    std::optional<QString> code;
    std::optional<QString> detail;
    int httpStatus = 0;
    friend bool operator==(const OutboxRejection&, const OutboxRejection&) = default;
};

// One recorded value waiting for upload, or refused by the service.
struct OutboxEntry {
    QString idempotencyKey;
    qint64 userId = 0;
    qint64 clinicId = 0;
    qint64 patientId = 0;
    QString componentId;
    int componentVersion = 1;
    QString propertyKey;
    Json value = Json::object();
    QString qualityTier;
    QString clientVisitId;
    QDateTime recordedAt;
    OutboxStatus status = OutboxStatus::pending;
    int attempts = 0;
    std::optional<OutboxRejection> rejection; // only when rejected

    friend bool operator==(const OutboxEntry&, const OutboxEntry&) = default;
};

} // namespace orv::clinical
