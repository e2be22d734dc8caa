#pragma once
#include "features/prescribing/domain/entities/drug_vocabulary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// Never sent; always derived from the three times of a prescription ("signed"
// is a keyword, hence the capitals).
enum class PrescriptionStatus { Draft, Signed, Revoked };

// One drug line. Lines built by the editor have no id; a free-text drug has
// no drug id.
struct PrescriptionLineItem {
    std::optional<qint64> id;
    std::optional<qint64> drugId;
    std::optional<QString> drugNameOverride;
    QString drugName;
    DrugFormValue form = DrugForm::tablet;
    DrugFrequencyValue frequency = DrugFrequency::onceDaily;
    QString dose;
    QString duration;
    QString notes;

    friend bool operator==(const PrescriptionLineItem&, const PrescriptionLineItem&) = default;
};

struct Prescription {
    qint64 id = 0;
    qint64 visitId = 0;
    QDateTime createdAt;
    std::optional<QDateTime> signedAt;
    std::optional<QDateTime> revokedAt;
    // Share token of the public link.
    std::optional<QString> token;
    std::optional<QDateTime> expiresAt;
    QList<PrescriptionLineItem> lineItems;

    // A prescription carrying both times is revoked.
    PrescriptionStatus status() const;
    // Signed, not revoked, and its link's expiry is not after `now`.
    bool isExpired(const QDateTime& now) const;
    // Signed, not revoked, with a token whose expiry is after `now`: what
    // printing and sending need.
    bool isShareable(const QDateTime& now) const;

    friend bool operator==(const Prescription&, const Prescription&) = default;
};

// The display and editing form of one drug line.
struct PrescriptionDrug {
    // The line's id; lines without one are numbered 1, 2, … among themselves.
    qint64 id = 0;
    QString name;
    std::optional<qint64> drugId;
    QString dose;
    DrugFormValue form = DrugForm::tablet;
    DrugFrequencyValue frequency = DrugFrequency::onceDaily;
    QString duration;
    QString notes;

    friend bool operator==(const PrescriptionDrug&, const PrescriptionDrug&) = default;
};

// The drugs of a prescription's lines, in line order.
QList<PrescriptionDrug> prescriptionDrugsOf(const QList<PrescriptionLineItem>& lines);

} // namespace orv
