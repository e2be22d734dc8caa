#pragma once
#include <QString>

namespace orv::clinical::ClinicalEndpoints {

// Paths relative to the API base address; ids in decimal.
QString blueprint(qint64 clinicId);
QString workingSet(qint64 clinicId);
QString currentVisits(qint64 clinicId);
QString patient(qint64 clinicId, qint64 patientId);
// The first history page only: page 1 of 20.
QString patientVisits(qint64 clinicId, qint64 patientId);
QString dataEntryEvents(qint64 clinicId, qint64 patientId);

} // namespace orv::clinical::ClinicalEndpoints
