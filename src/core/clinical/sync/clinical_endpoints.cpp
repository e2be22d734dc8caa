/*
 * Builds the service's request paths for one clinic, the longer ones by extending the shorter, so
 * a changed prefix carries through to the paths built on it.
 */
#include "core/clinical/sync/clinical_endpoints.h"

namespace orv::clinical::ClinicalEndpoints {

namespace {
QString clinicRoot(qint64 clinicId) { return u'/' + QString::number(clinicId); }
} // namespace

QString blueprint(qint64 clinicId) { return clinicRoot(clinicId) + QStringLiteral("/sync/blueprint/"); }
QString workingSet(qint64 clinicId) { return clinicRoot(clinicId) + QStringLiteral("/sync/patients/"); }
QString currentVisits(qint64 clinicId) { return clinicRoot(clinicId) + QStringLiteral("/sync/visits/"); }

QString patient(qint64 clinicId, qint64 patientId)
{
    return workingSet(clinicId) + QString::number(patientId) + u'/';
}

QString patientVisits(qint64 clinicId, qint64 patientId)
{
    // Relies on patient() ending in a slash: clinic 7 and patient 42 give
    // /7/sync/patients/42/visits/?page=1&page_size=20.
    return patient(clinicId, patientId) + QStringLiteral("visits/?page=1&page_size=20");
}

QString dataEntryEvents(qint64 clinicId, qint64 patientId)
{
    return clinicRoot(clinicId) + QStringLiteral("/patients/") + QString::number(patientId) +
           QStringLiteral("/data-entry-events/");
}

} // namespace orv::clinical::ClinicalEndpoints
