/*
 * Sends the requests for medical reports and their templates and turns the replies into models.
 * Each method is a coroutine that awaits one HTTP call and passes the result to a shared helper,
 * which forwards the error or parses the data. Failures travel back as values, and nothing is
 * retried or cached here. Calls that need a longer or shorter wait set their own receive timeout,
 * and saving and signing carry a key supplied by the caller.
 */
#include "features/medical_reports/data/datasources/medical_report_remote_data_source.h"

#include "core/error/idempotency_keys.h"
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

// Takes the result by value, so the error can be moved out and the data stays alive while the
// model is read from it. Nothing is parsed when the request failed.
template <typename Model>
std::expected<Model, HttpError> one(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return Model::fromJson(JsonView(result->data));
}

// A failed request comes back as an error, not as an empty list, so callers can tell it from a
// patient without reports.
template <typename Model>
std::expected<QList<Model>, HttpError> many(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return readModelList<Model>(result->data);
}

} // namespace

ReportAnswer<QList<MedicalReportModel>> MedicalReportRemoteDataSourceImpl::list(qint64 clinicId, qint64 patientId)
{
    auto result = co_await http_->get(ApiEndpoints::patientMedicalReports(clinicId, patientId));
    co_return many<MedicalReportModel>(std::move(result));
}

ReportAnswer<ReportDraftModel> MedicalReportRemoteDataSourceImpl::generate(Json body, qint64 clinicId,
                                                                           qint64 patientId)
{
    // Only the receive timeout is changed; the other options keep their defaults.
    RequestOptions options;
    options.receiveTimeout = kGenerateReceiveTimeout;
    auto result = co_await http_->post(ApiEndpoints::medicalReportsGenerate(clinicId, patientId),
                                       RequestBody(std::move(body)), std::move(options));
    co_return one<ReportDraftModel>(std::move(result));
}

ReportAnswer<MedicalReportModel> MedicalReportRemoteDataSourceImpl::save(Json body, qint64 clinicId, qint64 patientId,
                                                                         QString idempotencyKey)
{
    // Posts to the address that list() reads from. The key comes from the caller, so a repeated
    // attempt can carry the same one; making it here would turn each attempt into a separate
    // request.
    auto result = co_await http_->post(ApiEndpoints::patientMedicalReports(clinicId, patientId),
                                       RequestBody(std::move(body)), withIdempotencyKey(idempotencyKey));
    co_return one<MedicalReportModel>(std::move(result));
}

ReportAnswer<MedicalReportModel> MedicalReportRemoteDataSourceImpl::update(Json body, qint64 clinicId, qint64 reportId)
{
    // The report id alone names the target within the clinic, so no patient id is needed, and no
    // key is sent.
    auto result = co_await http_->patch(ApiEndpoints::medicalReport(clinicId, reportId), RequestBody(std::move(body)));
    co_return one<MedicalReportModel>(std::move(result));
}

ReportAnswer<MedicalReportModel> MedicalReportRemoteDataSourceImpl::sign(qint64 clinicId, qint64 reportId,
                                                                         QString idempotencyKey)
{
    // The body is empty because the address says which report to sign. The key lets a repeated
    // attempt be recognised as the same signing.
    auto result = co_await http_->post(ApiEndpoints::medicalReportSign(clinicId, reportId), RequestBody(),
                                       withIdempotencyKey(idempotencyKey));
    co_return one<MedicalReportModel>(std::move(result));
}

ReportAnswer<QList<MedicalReportTemplateModel>> MedicalReportTemplateRemoteDataSourceImpl::list(qint64 clinicId)
{
    auto result = co_await http_->get(ApiEndpoints::medicalReportTemplates(clinicId));
    co_return many<MedicalReportTemplateModel>(std::move(result));
}

ReportAnswer<MedicalReportTemplateModel> MedicalReportTemplateRemoteDataSourceImpl::create(Json body, qint64 clinicId)
{
    auto result = co_await http_->post(ApiEndpoints::medicalReportTemplates(clinicId), RequestBody(std::move(body)));
    co_return one<MedicalReportTemplateModel>(std::move(result));
}

ReportAnswer<MedicalReportTemplateModel> MedicalReportTemplateRemoteDataSourceImpl::update(Json body, qint64 clinicId,
                                                                                          qint64 templateId)
{
    // Addresses one template by id, whereas create() posts to the clinic's collection.
    auto result = co_await http_->patch(ApiEndpoints::medicalReportTemplate(clinicId, templateId),
                                        RequestBody(std::move(body)));
    co_return one<MedicalReportTemplateModel>(std::move(result));
}

ReportAnswer<MedicalReportTemplateModel> MedicalReportTemplateRemoteDataSourceImpl::createFromSample(qint64 clinicId,
                                                                                                    QString sample)
{
    Json body = Json::object();
    // The sample text is the only field sent; toStd converts the Qt string to one the JSON object
    // can hold.
    body["sample"] = toStd(sample);
    RequestOptions options;
    options.receiveTimeout = kFromSampleReceiveTimeout;
    auto result = co_await http_->post(ApiEndpoints::medicalReportTemplateFromSample(clinicId),
                                       RequestBody(std::move(body)), std::move(options));
    co_return one<MedicalReportTemplateModel>(std::move(result));
}

ReportAnswer<void> MedicalReportTemplateRemoteDataSourceImpl::remove(qint64 clinicId, qint64 templateId)
{
    auto result = co_await http_->del(ApiEndpoints::medicalReportTemplate(clinicId, templateId));
    // There is no model to read, so the helpers do not fit: an error is forwarded and any reply
    // body is ignored.
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // Empty braces build the success state of a result that has no value.
    co_return {};
}

} // namespace orv
