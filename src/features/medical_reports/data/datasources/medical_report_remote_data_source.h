#pragma once
#include "features/medical_reports/data/models/medical_report_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <chrono>
#include <expected>

namespace orv {

class HttpClient;

// A transport error comes back as the error; a malformed answer throws
// JsonFormatError.
template <typename T>
using ReportAnswer = QCoro::Task<std::expected<T, HttpError>>;

class MedicalReportRemoteDataSource {
public:
    virtual ~MedicalReportRemoteDataSource() = default;
    virtual ReportAnswer<QList<MedicalReportModel>> list(qint64 clinicId, qint64 patientId) = 0;
    virtual ReportAnswer<ReportDraftModel> generate(Json body, qint64 clinicId, qint64 patientId) = 0;
    // Save and sign go with the user action's key: a retry is answered with
    // the first result (one report, one WhatsApp message).
    virtual ReportAnswer<MedicalReportModel> save(Json body, qint64 clinicId, qint64 patientId,
                                                  QString idempotencyKey) = 0;
    virtual ReportAnswer<MedicalReportModel> update(Json body, qint64 clinicId, qint64 reportId) = 0;
    virtual ReportAnswer<MedicalReportModel> sign(qint64 clinicId, qint64 reportId, QString idempotencyKey) = 0;
};

class MedicalReportRemoteDataSourceImpl final : public MedicalReportRemoteDataSource {
public:
    // The generator takes its time over a draft, as over a sample.
    static constexpr std::chrono::milliseconds kGenerateReceiveTimeout{120000};

    explicit MedicalReportRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    ReportAnswer<QList<MedicalReportModel>> list(qint64 clinicId, qint64 patientId) override;
    ReportAnswer<ReportDraftModel> generate(Json body, qint64 clinicId, qint64 patientId) override;
    ReportAnswer<MedicalReportModel> save(Json body, qint64 clinicId, qint64 patientId,
                                          QString idempotencyKey) override;
    ReportAnswer<MedicalReportModel> update(Json body, qint64 clinicId, qint64 reportId) override;
    ReportAnswer<MedicalReportModel> sign(qint64 clinicId, qint64 reportId, QString idempotencyKey) override;

private:
    HttpClient* http_;
};

class MedicalReportTemplateRemoteDataSource {
public:
    virtual ~MedicalReportTemplateRemoteDataSource() = default;
    virtual ReportAnswer<QList<MedicalReportTemplateModel>> list(qint64 clinicId) = 0;
    virtual ReportAnswer<MedicalReportTemplateModel> create(Json body, qint64 clinicId) = 0;
    virtual ReportAnswer<MedicalReportTemplateModel> update(Json body, qint64 clinicId, qint64 templateId) = 0;
    virtual ReportAnswer<MedicalReportTemplateModel> createFromSample(qint64 clinicId, QString sample) = 0;
    // Any success status counts; the answer is not read.
    virtual ReportAnswer<void> remove(qint64 clinicId, qint64 templateId) = 0;
};

class MedicalReportTemplateRemoteDataSourceImpl final : public MedicalReportTemplateRemoteDataSource {
public:
    // The generator takes its time over a sample: longer than the client's
    // default receive time-out.
    static constexpr std::chrono::milliseconds kFromSampleReceiveTimeout{120000};

    explicit MedicalReportTemplateRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    ReportAnswer<QList<MedicalReportTemplateModel>> list(qint64 clinicId) override;
    ReportAnswer<MedicalReportTemplateModel> create(Json body, qint64 clinicId) override;
    ReportAnswer<MedicalReportTemplateModel> update(Json body, qint64 clinicId, qint64 templateId) override;
    ReportAnswer<MedicalReportTemplateModel> createFromSample(qint64 clinicId, QString sample) override;
    ReportAnswer<void> remove(qint64 clinicId, qint64 templateId) override;

private:
    HttpClient* http_;
};

} // namespace orv
