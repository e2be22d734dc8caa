#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

// A patient's reports in the selected clinic; every call answers a failure
// or the value.
class MedicalReportRepository {
public:
    virtual ~MedicalReportRepository() = default;
    virtual QCoro::Task<Result<QList<MedicalReport>>> getPatientReports(qint64 patientId) = 0;
    virtual QCoro::Task<Result<ReportDraft>> generate(ReportGenerationOptions options, qint64 patientId) = 0;
    // `idempotencyKey`: the user action's, kept across its retries.
    virtual QCoro::Task<Result<MedicalReport>> saveReport(QString body, ReportLanguage language, qint64 patientId,
                                                          QString title, qint64 visitId, QString idempotencyKey) = 0;
    virtual QCoro::Task<Result<MedicalReport>> updateReport(QString body, qint64 reportId, QString title) = 0;
    virtual QCoro::Task<Result<MedicalReport>> signReport(qint64 reportId, QString idempotencyKey) = 0;
};

// The selected clinic's report templates, global ones included.
class MedicalReportTemplateRepository {
public:
    virtual ~MedicalReportTemplateRepository() = default;
    virtual QCoro::Task<Result<QList<MedicalReportTemplate>>> listTemplates() = 0;
    virtual QCoro::Task<Result<MedicalReportTemplate>> createTemplate(QString body, QString title) = 0;
    virtual QCoro::Task<Result<MedicalReportTemplate>> updateTemplate(QString body, qint64 id, QString title) = 0;
    virtual QCoro::Task<Result<MedicalReportTemplate>> createFromSample(QString sample) = 0;
    virtual QCoro::Task<Result<void>> deleteTemplate(qint64 id) = 0;
};

} // namespace orv
