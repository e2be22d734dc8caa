/*
 * Converts prescription models, as parsed from the service, into domain entities: texts become
 * times and enum values, and the rest is copied.
 */
#include "features/prescribing/data/mappers/prescription_mappers.h"

#include "core/json/service_time.h"

namespace orv {

PrescriptionLineItem PrescriptionLineItemModelMapper::toEntity(const PrescriptionLineItemModel& m)
{
    // The values are matched to the entity's fields by position, so the order here must follow its
    // declaration; two swapped neighbours of the same type would still compile.
    return PrescriptionLineItem{m.id,
                                m.drug,
                                m.drugNameOverride,
                                m.drugName,
                                drugFormFromApi(m.dosageForm),
                                drugFrequencyFromApi(m.frequency),
                                m.dose,
                                m.duration,
                                m.notes};
}

Prescription PrescriptionModelMapper::toEntity(const PrescriptionModel& m)
{
    const auto createdAt = parseServiceTime(QStringView(m.createdAt));
    // The creation time is the one required time: without it no entity is made. The other times
    // are stored below without a check.
    if (!createdAt)
        throw JsonFormatError(QStringLiteral("created_at"), QStringLiteral("expected a date-time, got \"") +
                                                                m.createdAt + u'"');
    Prescription p;
    p.id = m.id;
    p.visitId = m.visit;
    p.createdAt = *createdAt;
    p.signedAt = parseServiceTime(m.signedAt);
    p.revokedAt = parseServiceTime(m.revokedAt);
    p.token = m.token;
    p.expiresAt = parseServiceTime(m.expiresAt);
    // Lines keep their order.
    for (const PrescriptionLineItemModel& line : m.lineItems)
        p.lineItems.append(PrescriptionLineItemModelMapper::toEntity(line));
    return p;
}

} // namespace orv
