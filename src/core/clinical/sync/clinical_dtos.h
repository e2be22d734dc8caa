#pragma once
#include "clinical_data/components/snapshot.h"
#include "clinical_data/store/blueprint.h"
#include "clinical_data/store/snapshot_store.h"

#include <QDateTime>
#include <QList>

namespace orv::clinical {

struct WorkingSetReply {
    QDateTime generatedAt;
    QList<PatientSnapshot> patients;
};

struct CurrentVisitsReply {
    QDateTime generatedAt;
    QList<VisitRecord> visits;
};

struct VisitHistoryPage {
    int page = 0;
    int pageSize = 0;
    int total = 0;
    QList<VisitRecord> visits;
};

// Strict readers of the sync replies. A malformed element throws
// ClinicalFormatError naming its path, e.g.
// "stage.components[]: expected an object, got string". Timestamps become UTC.
namespace ClinicalDtos {
QList<BlueprintStage> parseBlueprint(const std::optional<Json>& body);
WorkingSetReply parseWorkingSet(const std::optional<Json>& body);
CurrentVisitsReply parseCurrentVisits(const std::optional<Json>& body);
PatientSnapshot parsePatient(const std::optional<Json>& body);
// Every result belongs to the requested patient.
VisitHistoryPage parseVisitPage(const std::optional<Json>& body, qint64 patientId);
} // namespace ClinicalDtos

} // namespace orv::clinical
