/*
 * Turns prescription models from the service into domain entities. PrescriptionModelMapper
 * converts the dates and passes the lines one by one to PrescriptionLineItemModelMapper. A bad
 * creation date rejects the whole prescription, whereas the other dates simply come out empty.
 */
#include "features/active_visit/data/mappers/prescription_mappers.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace orv {

namespace {

// Gives the same empty result for a missing date and an unreadable one.
std::optional<QDateTime> tolerant(const std::optional<QString>& text)
{
    return text ? parseServiceDateTime(*text) : std::nullopt;
}

} // namespace

std::optional<QDateTime> parseServiceDateTime(const QString& text)
{
    // Qt reads "Z" and "+03:00"; a four-digit offset gets its colon first.
    static const QRegularExpression compactOffset(QStringLiteral("([+-]\\d{2})(\\d{2})$"));
    QString normalised = text;
    const auto m = compactOffset.match(text);
    // Turns "2024-05-01T10:20:30+0300" into "...+03:00". The sign must stand at least three places
    // after the T, so digits of a plain date are never taken for an offset.
    if (m.hasMatch() && text.indexOf(u'T') >= 0 && m.capturedStart() > text.indexOf(u'T') + 2)
        normalised = text.left(m.capturedStart()) + m.captured(1) + u':' + m.captured(2);
    const QDateTime parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Without a zone it is the service's UTC, as everywhere else in the client.
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time(), QTimeZone::utc());
    return parsed;
}

PrescriptionLineItem PrescriptionLineItemModelMapper::toEntity(const PrescriptionLineItemModel& m)
{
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
    const auto createdAt = parseServiceDateTime(m.createdAt);
    // A prescription can't do without its creation date, which indexing by visit compares to find
    // the latest.
    if (!createdAt)
        throw JsonFormatError(QStringLiteral("created_at"), QStringLiteral("expected a date-time, got \"") +
                                                                m.createdAt + u'"');
    Prescription p;
    p.id = m.id;
    p.visitId = m.visit;
    p.createdAt = *createdAt;
    p.signedAt = tolerant(m.signedAt);
    p.revokedAt = tolerant(m.revokedAt);
    p.token = m.token;
    p.expiresAt = tolerant(m.expiresAt);
    for (const PrescriptionLineItemModel& line : m.lineItems)
        p.lineItems.append(PrescriptionLineItemModelMapper::toEntity(line));
    return p;
}

} // namespace orv
