/*
 * Derives a prescription's status and the state of its link from the stored times, and turns its
 * lines into their display form.
 */
#include "features/prescribing/domain/entities/prescription.h"

namespace orv {

PrescriptionStatus Prescription::status() const
{
    if (revokedAt)
        return PrescriptionStatus::Revoked;
    return signedAt ? PrescriptionStatus::Signed : PrescriptionStatus::Draft;
}

bool Prescription::isExpired(const QDateTime& now) const
{
    // An expiry equal to `now` already counts as expired. Without an expiry, neither this nor
    // isShareable holds.
    return !revokedAt && signedAt && expiresAt && !(*expiresAt > now);
}

bool Prescription::isShareable(const QDateTime& now) const
{
    return !revokedAt && signedAt && token && expiresAt && *expiresAt > now;
}

QList<PrescriptionDrug> prescriptionDrugsOf(const QList<PrescriptionLineItem>& lines)
{
    QList<PrescriptionDrug> out;
    out.reserve(lines.size());
    qint64 unnumbered = 0;
    for (const PrescriptionLineItem& line : lines) {
        PrescriptionDrug drug;
        // Only lines without an id advance the counter: ids 40, none, 41, none become 40, 1, 41,
        // 2.
        drug.id = line.id ? *line.id : ++unnumbered;
        // The drug's name wins here, while a request puts the override first.
        drug.name = !line.drugName.isEmpty() ? line.drugName : line.drugNameOverride.value_or(QString());
        drug.drugId = line.drugId;
        drug.dose = line.dose;
        drug.form = line.form;
        drug.frequency = line.frequency;
        drug.duration = line.duration;
        drug.notes = line.notes;
        out.append(std::move(drug));
    }
    return out;
}

} // namespace orv
