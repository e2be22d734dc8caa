#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/error/failure.h"

#include <QList>

#include <optional>

namespace orv {

enum class TemplateLoadStatus { initial, loading, success, failure };
enum class TemplateActionStatus { idle, inProgress, success, error };
enum class TemplateOp { create, fromSample, update, delete_ };

// No equality: every emit notifies.
struct TemplateState {
    TemplateLoadStatus listStatus = TemplateLoadStatus::initial;
    // Global and clinic templates in the service's order; new ones first.
    QList<MedicalReportTemplate> templates;
    std::optional<Failure> listError;
    TemplateActionStatus actionStatus = TemplateActionStatus::idle;
    std::optional<TemplateOp> lastOp;
    std::optional<Failure> actionError;
    std::optional<MedicalReportTemplate> lastMutated;
    // The template whose update or delete is in flight.
    std::optional<qint64> busyTemplateId;
};

} // namespace orv
