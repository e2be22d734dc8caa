#pragma once
#include "features/patients/domain/entities/patient.h"

#include <QHash>
#include <QList>

namespace orv {

// Patient documents placed under the visits they are shown with.
struct PatientDocumentGrouping {
    // Visit id → its documents, newest first; a visit without any has no entry.
    QHash<qint64, QList<PatientAttachment>> byVisit;
    // Older than every visit (or all of them, without visits), newest first.
    QList<PatientAttachment> unassigned;
};

// A document goes with the newest visit that began on or before its calendar
// day; days are taken from the times as held (UTC), never the local day.
PatientDocumentGrouping groupPatientDocuments(const QList<PatientAttachment>& documents, const QList<Visit>& visits);

} // namespace orv
