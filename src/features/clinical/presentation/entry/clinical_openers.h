#pragma once
#include "core/clinical/live/clinical_data.h"
#include "features/clinical/presentation/state/clinical_draft_set.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace orv {

// The engine's first app-outdated value; an error counts as false.
QCoro::Task<bool> clinicalAppOutdated(std::shared_ptr<clinical::ClinicalData> data);

// Records for one patient of the clinic read when the screen opened.
ClinicalRecordAction clinicalRecordFor(std::shared_ptr<clinical::ClinicalData> data, qint64 clinicId, qint64 patientId);

// The record sheet for a patient of the active clinic. Without stages, the
// patient's first list is read here (its error reaches the caller). It
// completes when the sheet closes, or at once without an engine, without an
// active clinic, with no stage, or when the context is no longer shown.
QCoro::Task<> showClinicalRecordSheet(QWidget* context, qint64 patientId,
                                      std::optional<QList<clinical::StageView>> stages = std::nullopt,
                                      std::optional<QSet<QString>> stageKeys = std::nullopt);

// The prompt after a check-in: the sheet of the writable "check_in" stages
// when one of them is unsatisfied; any error ends it quietly.
QCoro::Task<> showClinicalRecordSheetIfNeeded(QWidget* context, qint64 patientId);

} // namespace orv
