/*
 * Turns each lab operation into one HTTP request and its answer into models. The public methods
 * choose a path and body, then hand over to a helper: getList for arrays, postForOne for a created
 * object, noAnswer where only success matters. get and getAttachmentDownloadUrl await the client
 * themselves. A transport error is passed on before the answer is looked at, and nothing is cached
 * or retried here.
 */
#include "features/lab_referrals/data/datasources/lab_referral_remote_data_source.h"

#include "core/error/idempotency_keys.h"
#include "core/json/answer_text.h"
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"
#include "core/util/iraqi_phone.h"

namespace orv {

namespace {
// Holds no clinic id, which is why createTest does not take one.
const QString kCatalogueTests = QStringLiteral("/lab-tests/");
} // namespace

// The path is taken by value so that it lives in the coroutine frame: callers return the task
// without awaiting it, so a reference to their temporary would dangle. The template can be defined
// here because its uses are all in this file.
template <typename Model>
LabReferralRemoteDataSource::Answer<QList<Model>> LabReferralRemoteDataSourceImpl::getList(QString path)
{
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    QList<Model> out;
    // An empty array gives an empty list, not an error. An item that fromJson rejects throws out
    // of the loop, so no partial list is returned.
    for (const JsonView& item : JsonView(result->data).array())
        out.append(Model::fromJson(item));
    co_return out;
}

// Body and options are held by value for the same reason as the path in getList. Of its callers
// only create passes options; the others send the defaults.
template <typename Model>
LabReferralRemoteDataSource::Answer<Model> LabReferralRemoteDataSourceImpl::postForOne(QString path, Json body,
                                                                                      RequestOptions options)
{
    auto result = co_await http_->post(std::move(path), RequestBody(std::move(body)), std::move(options));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return Model::fromJson(JsonView(result->data));
}

// Takes the pending request itself, so it serves POST and DELETE alike. A task can be moved but
// not copied, hence the std::move before awaiting it.
LabReferralRemoteDataSource::Answer<void> LabReferralRemoteDataSourceImpl::noAnswer(QCoro::Task<HttpResult> pending)
{
    auto result = co_await std::move(pending);
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // A default expected<void> means success.
    co_return {};
}

LabReferralRemoteDataSource::Answer<QList<LabReferralModel>>
LabReferralRemoteDataSourceImpl::listForPatient(qint64 clinicId, qint64 patientId)
{
    return getList<LabReferralModel>(ApiEndpoints::labPatientReferrals(clinicId, patientId));
}

LabReferralRemoteDataSource::Answer<QList<LabModel>> LabReferralRemoteDataSourceImpl::getLabs(qint64 clinicId)
{
    return getList<LabModel>(ApiEndpoints::labs(clinicId));
}

LabReferralRemoteDataSource::Answer<QList<LabTestModel>>
LabReferralRemoteDataSourceImpl::getLabTests(qint64 clinicId, qint64 labId)
{
    return getList<LabTestModel>(ApiEndpoints::labTests(clinicId, labId));
}

LabReferralRemoteDataSource::Answer<LabReferralModel> LabReferralRemoteDataSourceImpl::create(Json body,
                                                                                              qint64 clinicId,
                                                                                              QString idempotencyKey)
{
    // The key must stay the same across retries of one user action; with a new key the service
    // could not match the retry to the first request.
    return postForOne<LabReferralModel>(ApiEndpoints::labReferrals(clinicId), std::move(body),
                                        withIdempotencyKey(idempotencyKey));
}

LabReferralRemoteDataSource::Answer<LabReferralModel> LabReferralRemoteDataSourceImpl::get(qint64 clinicId,
                                                                                           qint64 referralId)
{
    // Awaited here because getList expects an array and postForOne sends a POST.
    QString path = ApiEndpoints::labReferral(clinicId, referralId);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return LabReferralModel::fromJson(JsonView(result->data));
}

LabReferralRemoteDataSource::Answer<void> LabReferralRemoteDataSourceImpl::revoke(qint64 clinicId, qint64 referralId)
{
    return noAnswer(http_->post(ApiEndpoints::labReferralRevoke(clinicId, referralId)));
}

LabReferralRemoteDataSource::Answer<LabModel> LabReferralRemoteDataSourceImpl::createLab(qint64 clinicId, QString name,
                                                                                         QString phone)
{
    Json body = Json::object();
    body["name"] = toStd(name);
    body["phone"] = toStd(iraqiPhoneToE164(phone));
    return postForOne<LabModel>(ApiEndpoints::labs(clinicId), std::move(body));
}

LabReferralRemoteDataSource::Answer<LabTestModel> LabReferralRemoteDataSourceImpl::createTest(QString code,
                                                                                              QString name)
{
    Json body = Json::object();
    // The body names no lab; linking the new test to one is a separate request, attachTest.
    body["name"] = toStd(name);
    body["code"] = toStd(code);
    return postForOne<LabTestModel>(kCatalogueTests, std::move(body));
}

LabReferralRemoteDataSource::Answer<void> LabReferralRemoteDataSourceImpl::attachTest(qint64 clinicId, qint64 labId,
                                                                                      qint64 testId)
{
    return noAnswer(http_->post(ApiEndpoints::labAttachTest(clinicId, labId, testId)));
}

LabReferralRemoteDataSource::Answer<void> LabReferralRemoteDataSourceImpl::detachTest(qint64 clinicId, qint64 labId,
                                                                                      qint64 testId)
{
    // The same path as attachTest: only the HTTP method tells removing from adding.
    return noAnswer(http_->del(ApiEndpoints::labAttachTest(clinicId, labId, testId)));
}

LabReferralRemoteDataSource::Answer<QString>
LabReferralRemoteDataSourceImpl::getAttachmentDownloadUrl(qint64 attachmentId, qint64 clinicId, qint64 referralId)
{
    // The endpoint takes clinic, referral, attachment, while this method takes the attachment
    // first. All three are qint64, so a swapped order would compile and ask for the wrong
    // resource.
    QString path = ApiEndpoints::labReferralAttachmentUrl(clinicId, referralId, attachmentId);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return answerText(result->data, "url");
}

LabReferralRemoteDataSource::Answer<QList<LabTestModel>> LabReferralRemoteDataSourceImpl::searchTests(QString query)
{
    return getList<LabTestModel>(ApiEndpoints::labTestsSearch(query));
}

} // namespace orv
