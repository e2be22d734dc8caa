/*
 * Wraps each repository operation in a small class of its own with a single call() method, so that
 * state holders depend on just the operations they use. call() is a plain function, not a
 * coroutine: it starts the repository's task and returns it through keepAlive.
 */
#pragma once
#include "features/medical_reports/domain/repositories/medical_report_repository.h"

#include "core/async/repository_use_case.h"

namespace orv {

// Each use case forwards its arguments unchanged to its repository.

class GetPatientReportsUseCase : public RepositoryUseCase<MedicalReportRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    // The repository's coroutine reaches its members through a plain `this`, which owns nothing.
    // That is why the repository pointer goes to keepAlive with the task; returning the bare task
    // would leave the coroutine without a hold on its repository.
    QCoro::Task<Result<QList<MedicalReport>>> call(qint64 patientId) { return keepAlive(repository_, repository_->getPatientReports(patientId)); }
};

class GenerateReportUseCase : public RepositoryUseCase<MedicalReportRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    // The options are taken by value and moved on, so the caller's object is not touched.
    QCoro::Task<Result<ReportDraft>> call(ReportGenerationOptions options, qint64 patientId) { return keepAlive(repository_, repository_->generate(std::move(options), patientId)); }
};

class SaveReportUseCase : public RepositoryUseCase<MedicalReportRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    // body and title are both QString, with the language and patient id between them; visitId and
    // patientId are both qint64. Swapped arguments of the same type would compile, so check the
    // order at each call.
    QCoro::Task<Result<MedicalReport>> call(QString body, ReportLanguage language, qint64 patientId, QString title, qint64 visitId, QString idempotencyKey) { return keepAlive(repository_, repository_->saveReport(std::move(body), language, patientId, std::move(title), visitId, std::move(idempotencyKey))); }
};

class UpdateReportUseCase : public RepositoryUseCase<MedicalReportRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    QCoro::Task<Result<MedicalReport>> call(QString body, qint64 reportId, QString title) { return keepAlive(repository_, repository_->updateReport(std::move(body), reportId, std::move(title))); }
};

class SignReportUseCase : public RepositoryUseCase<MedicalReportRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    // The key is passed through unchanged; making it and keeping it for a retry is up to the
    // caller.
    QCoro::Task<Result<MedicalReport>> call(qint64 reportId, QString idempotencyKey) { return keepAlive(repository_, repository_->signReport(reportId, std::move(idempotencyKey))); }
};

class GetTemplatesUseCase : public RepositoryUseCase<MedicalReportTemplateRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<MedicalReportTemplate>>> call() { return keepAlive(repository_, repository_->listTemplates()); }
};

class CreateTemplateUseCase : public RepositoryUseCase<MedicalReportTemplateRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    QCoro::Task<Result<MedicalReportTemplate>> call(QString body, QString title) { return keepAlive(repository_, repository_->createTemplate(std::move(body), std::move(title))); }
};

class CreateTemplateFromSampleUseCase : public RepositoryUseCase<MedicalReportTemplateRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    QCoro::Task<Result<MedicalReportTemplate>> call(QString sample) { return keepAlive(repository_, repository_->createFromSample(std::move(sample))); }
};

class UpdateTemplateUseCase : public RepositoryUseCase<MedicalReportTemplateRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    // Here the id stands between the two texts, unlike in CreateTemplateUseCase, which has body
    // and title only.
    QCoro::Task<Result<MedicalReportTemplate>> call(QString body, qint64 id, QString title) { return keepAlive(repository_, repository_->updateTemplate(std::move(body), id, std::move(title))); }
};

class DeleteTemplateUseCase : public RepositoryUseCase<MedicalReportTemplateRepository> {
public:
    using RepositoryUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 id) { return keepAlive(repository_, repository_->deleteTemplate(id)); }
};

} // namespace orv
