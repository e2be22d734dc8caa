#include "features/patients/domain/wire/patient_mappers.h"

#include "core/json/service_time.h"

namespace orv {

namespace {

// A required time kept as text by the model: not a time fails the read.
QDateTime requiredTime(const QString& text, const QString& field)
{
    auto parsed = parseServiceTime(QStringView(text));
    if (!parsed)
        throw JsonFormatError(field, QStringLiteral("not a time: ") + text);
    return *parsed;
}

template <typename Entity, typename Model>
QList<Entity> mapAll(const QList<Model>& models, Entity (*map)(const Model&))
{
    QList<Entity> out;
    out.reserve(models.size());
    for (const Model& m : models)
        out << map(m);
    return out;
}

ReferralState referralStateOf(const QString& wire)
{
    if (wire == u"opened")
        return ReferralState::opened;
    if (wire == u"active")
        return ReferralState::active;
    if (wire == u"in_progress")
        return ReferralState::inProgress;
    if (wire == u"declined")
        return ReferralState::declined;
    if (wire == u"revoked")
        return ReferralState::revoked;
    if (wire == u"expired")
        return ReferralState::expired;
    if (wire == u"sent")
        return ReferralState::sent;
    return ReferralState::unknown;
}

ReferralUrgency referralUrgencyOf(const QString& wire)
{
    if (wire == u"low")
        return ReferralUrgency::low;
    if (wire == u"urgent")
        return ReferralUrgency::urgent;
    if (wire == u"normal")
        return ReferralUrgency::normal;
    return ReferralUrgency::unknown;
}

} // namespace

Patient PatientModelMapper::toEntity(const PatientModel& m) { return {m.id, m.fullName, m.phone, m.gender}; }

PatientProfile PatientModelMapper::toProfileEntity(const PatientModel& m)
{
    return {m.id, m.fullName, m.phone, m.gender, m.age, parseServiceTime(m.dateOfBirth),
            parseServiceTime(m.lastVisitAt)};
}

PatientFullProfile PatientFullProfileModelMapper::toEntity(const PatientFullProfileModel& m)
{
    return {m.id,
            m.fullName,
            m.phone,
            m.gender,
            m.age,
            parseServiceTime(m.dateOfBirth),
            m.clinic,
            mapAll(m.visits, &VisitModelMapper::toEntity),
            mapAll(m.referrals, &ReferralModelMapper::toEntity)};
}

Visit VisitModelMapper::toEntity(const VisitModel& m)
{
    return {m.id,
            m.patient,
            m.clinic,
            m.createdBy,
            m.title,
            parseServiceTime(m.titleOverriddenAt),
            requiredTime(m.createdAt, QStringLiteral("created_at")),
            parseServiceTime(m.closedAt),
            mapAll(m.notes, &VisitNoteModelMapper::toEntity),
            mapAll(m.attachments, &VisitAttachmentModelMapper::toEntity)};
}

VisitNote VisitNoteModelMapper::toEntity(const VisitNoteModel& m)
{
    return {m.id, m.author, m.body, requiredTime(m.lastUpdated, QStringLiteral("last_updated"))};
}

VisitAttachment VisitAttachmentModelMapper::toEntity(const VisitAttachmentModel& m)
{
    return {m.id, m.visit, m.fileName, m.mimeType, requiredTime(m.createdAt, QStringLiteral("created_at"))};
}

PatientAttachment PatientAttachmentModelMapper::toEntity(const PatientAttachmentModel& m)
{
    return {m.id, m.uuid, m.fileName, requiredTime(m.createdAt, QStringLiteral("created_at")), m.mimeType};
}

Referral ReferralModelMapper::toEntity(const ReferralModel& m)
{
    Referral r{m.id,
            m.contactName,
            m.patientId,
            m.patientName,
            referralUrgencyOf(m.urgency),
            m.letter,
            referralStateOf(m.state),
            m.token,
            parseServiceTime(m.expiresAt),
            requiredTime(m.createdAt, QStringLiteral("created_at")),
            m.sharedVisits,
            m.sharedAttachments,
            parseServiceTime(m.snapshotErasedAt),
            mapAll(m.notes, &ReferralNoteModelMapper::toEntity),
            mapAll(m.attachments, &ReferralAttachmentModelMapper::toEntity)};
    if (r.urgency == ReferralUrgency::unknown)
        r.urgencyAsSent = m.urgency;
    if (r.state == ReferralState::unknown)
        r.stateAsSent = m.state;
    return r;
}

ReferralNote ReferralNoteModelMapper::toEntity(const ReferralNoteModel& m)
{
    return {m.content, m.authorDisplay, requiredTime(m.createdAt, QStringLiteral("created_at"))};
}

ReferralAttachment ReferralAttachmentModelMapper::toEntity(const ReferralAttachmentModel& m)
{
    return {m.id, m.fileName, m.mimeType, m.authorDisplay};
}

} // namespace orv
