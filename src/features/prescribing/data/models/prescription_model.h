#pragma once
#include "features/prescribing/domain/entities/prescription.h"

#include "core/json/json_view.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// One line of a prescription as the service sends it. fromJson throws
// JsonFormatError for a missing required key or a value of the wrong type.
struct PrescriptionLineItemModel {
    qint64 id = 0;
    std::optional<qint64> drug;
    QString drugName;
    std::optional<QString> drugNameOverride;
    QString dose;
    QString dosageForm;
    QString frequency;
    QString duration;
    QString notes;

    static PrescriptionLineItemModel fromJson(const JsonView& json);
};

// The times stay texts here; the mapper reads them ("created_at" strictly).
struct PrescriptionModel {
    qint64 id = 0;
    qint64 visit = 0;
    std::optional<QString> signedAt;
    std::optional<QString> revokedAt;
    QString createdAt;
    std::optional<QString> token;
    std::optional<QString> expiresAt;
    QList<PrescriptionLineItemModel> lineItems;

    static PrescriptionModel fromJson(const JsonView& json);
};

namespace PrescriptionLineItemRequest {
// The five texts, then "drug_id" for a catalogue drug, else
// "drug_name_override" (the override, else the name). Never the line's id.
Json toRequestJson(const PrescriptionLineItem& line);
} // namespace PrescriptionLineItemRequest

} // namespace orv
