/*
 * Declares the report and template repositories that sit between the domain interfaces and the
 * remote data sources. Their calls are coroutines that take text and options by value, so the
 * arguments live in the coroutine frame and a caller's temporaries may go away while the request
 * is pending.
 */
#pragma once
#include "features/medical_reports/data/datasources/medical_report_remote_data_source.h"
#include "features/medical_reports/domain/repositories/medical_report_repository.h"

#include <memory>

namespace orv {

// A forward declaration is enough, since the header holds only shared pointers to it; code that
// calls it needs the full header.
class ClinicPreferencesService;

// Both read the selected clinic first (none: "NO_CLINIC_SELECTED", nothing
// sent), build the bodies and map the answers; no cache, no state.
class MedicalReportRepositoryImpl final : public MedicalReportRepository {
public:
    // The service registration lists the dependencies in this same order, data source first, then
    // preferences.
    MedicalReportRepositoryImpl(std::shared_ptr<MedicalReportRemoteDataSource> remote,
                                std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences))
    {
    }

    QCoro::Task<Result<QList<MedicalReport>>> getPatientReports(qint64 patientId) override;
    QCoro::Task<Result<ReportDraft>> generate(ReportGenerationOptions options, qint64 patientId) override;
    QCoro::Task<Result<MedicalReport>> saveReport(QString body, ReportLanguage language, qint64 patientId,
                                                  QString title, qint64 visitId, QString idempotencyKey) override;
    QCoro::Task<Result<MedicalReport>> updateReport(QString body, qint64 reportId, QString title) override;
    QCoro::Task<Result<MedicalReport>> signReport(qint64 reportId, QString idempotencyKey) override;

    // The seven keys of a generation, in the service's order.
    static Json generationBody(const ReportGenerationOptions& options);

private:
    // Shared, because each request takes its own reference to the data source and may hold it
    // beyond the call that made it.
    std::shared_ptr<MedicalReportRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

// Works like the report repository, but its calls take no idempotency key.
class MedicalReportTemplateRepositoryImpl final : public MedicalReportTemplateRepository {
public:
    MedicalReportTemplateRepositoryImpl(std::shared_ptr<MedicalReportTemplateRemoteDataSource> remote,
                                        std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences))
    {
    }

    QCoro::Task<Result<QList<MedicalReportTemplate>>> listTemplates() override;
    QCoro::Task<Result<MedicalReportTemplate>> createTemplate(QString body, QString title) override;
    QCoro::Task<Result<MedicalReportTemplate>> updateTemplate(QString body, qint64 id, QString title) override;
    QCoro::Task<Result<MedicalReportTemplate>> createFromSample(QString sample) override;
    QCoro::Task<Result<void>> deleteTemplate(qint64 id) override;

private:
    // Copied into each request in the same way as in the report repository.
    std::shared_ptr<MedicalReportTemplateRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
