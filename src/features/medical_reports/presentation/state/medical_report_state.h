#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/error/failure.h"

#include <QList>

#include <optional>
#include <variant>

namespace orv {

enum class ReportLoadStatus { initial, loading, success, failure };
enum class ReportActionStatus { idle, inProgress, success, error };
enum class ReportOp { generate, save, update, sign };

// One patient's reports and the outcome of the last action. No equality:
// every emit notifies.
struct MedicalReportState {
    ReportLoadStatus listStatus = ReportLoadStatus::initial;
    // Newest saved first after a save, otherwise the service's order.
    QList<MedicalReport> reports;
    std::optional<Failure> listError;
    ReportActionStatus actionStatus = ReportActionStatus::idle;
    std::optional<ReportOp> lastOp;
    std::optional<Failure> actionError;
    std::optional<ReportDraft> lastDraft;
    std::optional<MedicalReport> lastMutated;
    // The report whose update or sign is in flight.
    std::optional<qint64> busyReportId;
    // The id the bloc gave the action these outcome fields speak of, so a
    // view acts on its own requests only.
    std::optional<quint64> actionRequestId;
};

struct MedicalReportStarted {
    qint64 patientId = 0;
    std::optional<int> patientAge;
    std::optional<QString> patientGender;
};
struct MedicalReportListRefreshed {
    qint64 patientId = 0;
};
struct MedicalReportGenerateRequested {
    qint64 patientId = 0;
    ReportGenerationOptions options;
};
struct MedicalReportSaveRequested {
    qint64 patientId = 0;
    qint64 visitId = 0;
    QString title;
    ReportLanguage language = ReportLanguage::en;
    QString body;
};
struct MedicalReportUpdateRequested {
    qint64 reportId = 0;
    QString title;
    QString body;
};
struct MedicalReportSignRequested {
    qint64 reportId = 0;
};
struct MedicalReportActionReset {};

using MedicalReportEvent =
    std::variant<MedicalReportStarted, MedicalReportListRefreshed, MedicalReportGenerateRequested,
                 MedicalReportSaveRequested, MedicalReportUpdateRequested, MedicalReportSignRequested,
                 MedicalReportActionReset>;

} // namespace orv
