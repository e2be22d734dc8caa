#pragma once
#include "clinical_data/outbox/outbox_entry.h"
#include "clinical_data/store/blueprint.h"
#include "core/clinical/resolve/view_types.h"

namespace orv::clinical {

// What each blueprint stage shows for one patient: the cached state of each
// known component, overridden by the newest value recorded here while it
// waits or after it was refused. Components without a local definition get
// no view and keep their stage unsatisfied.
QList<StageView> resolveStages(const QList<BlueprintStage>& stages, const std::optional<VisitSnapshot>& visit,
                               const QDateTime& now, const QList<OutboxEntry>& entries,
                               const PatientSnapshot& patient, const ClinicalPermissions& permissions);

} // namespace orv::clinical
