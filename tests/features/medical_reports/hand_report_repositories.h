/*
 * Test repositories that turn each call into a held one: an override passes a name to wait() and
 * returns its task, which stays open until the test calls answer() with that name and a result.
 * Reports and templates are separate objects with their own held calls, so both can use the name
 * "list".
 */
#pragma once
#include "features/medical_reports/domain/repositories/medical_report_repository.h"

#include "support/held_calls.h"

namespace orv::test {

// Report and template repositories whose calls wait until the test answers
// them by name ("save", "update 4", "deleteTemplate 7").
class HandReports final : public MedicalReportRepository, public HeldCalls<> {
public:
    // The patient id is not part of the name, so lists for different patients look alike in the
    // log.
    QCoro::Task<Result<QList<MedicalReport>>> getPatientReports(qint64) override
    {
        return wait<QList<MedicalReport>>(QStringLiteral("list"));
    }
    QCoro::Task<Result<ReportDraft>> generate(ReportGenerationOptions, qint64) override
    {
        return wait<ReportDraft>(QStringLiteral("generate"));
    }
    // The keys of saves and signs, in order.
    QStringList keys;

    QCoro::Task<Result<MedicalReport>> saveReport(QString, ReportLanguage, qint64, QString, qint64,
                                                  QString idempotencyKey) override
    {
        // Noted before the wait, so a test can read the key while the call is still open.
        keys << idempotencyKey;
        return wait<MedicalReport>(QStringLiteral("save"));
    }
    QCoro::Task<Result<MedicalReport>> updateReport(QString, qint64 reportId, QString) override
    {
        return wait<MedicalReport>(QStringLiteral("update %1").arg(reportId));
    }
    QCoro::Task<Result<MedicalReport>> signReport(qint64 reportId, QString idempotencyKey) override
    {
        keys << idempotencyKey;
        return wait<MedicalReport>(QStringLiteral("sign %1").arg(reportId));
    }
};

// Updates and deletes carry the id, so deleting 7 waits as "delete 7".
class HandTemplates final : public MedicalReportTemplateRepository, public HeldCalls<> {
public:
    QCoro::Task<Result<QList<MedicalReportTemplate>>> listTemplates() override
    {
        return wait<QList<MedicalReportTemplate>>(QStringLiteral("list"));
    }
    QCoro::Task<Result<MedicalReportTemplate>> createTemplate(QString, QString title) override
    {
        // A new template has no id yet, so the title tells creates apart, exactly as the caller
        // passed it: "Note" waits as "create Note".
        return wait<MedicalReportTemplate>(QStringLiteral("create ") + title);
    }
    QCoro::Task<Result<MedicalReportTemplate>> updateTemplate(QString, qint64 id, QString) override
    {
        return wait<MedicalReportTemplate>(QStringLiteral("update %1").arg(id));
    }
    QCoro::Task<Result<MedicalReportTemplate>> createFromSample(QString) override
    {
        return wait<MedicalReportTemplate>(QStringLiteral("fromSample"));
    }
    QCoro::Task<Result<void>> deleteTemplate(qint64 id) override
    {
        return wait<void>(QStringLiteral("delete %1").arg(id));
    }
};

} // namespace orv::test
