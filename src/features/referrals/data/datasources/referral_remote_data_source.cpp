/*
 * Turns each referral operation into one HTTP request and its answer into a model or a text. Every
 * method builds its path from the ids, awaits the client and passes a transport error on
 * unchanged; referralOf() and textOf() read the body only after a successful request. The
 * HttpClient is borrowed, so it and this object must outlive any task still running.
 */
#include "features/referrals/data/datasources/referral_remote_data_source.h"

#include "core/error/idempotency_keys.h"
#include "core/json/answer_text.h"
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

std::expected<ReferralModel, HttpError> referralOf(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    // A body of the wrong form throws from here instead of becoming an HttpError, and the
    // exception reaches whoever awaits the task.
    return ReferralModel::fromJson(JsonView(result->data));
}

std::expected<QString, HttpError> textOf(HttpResult result, std::string_view key)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return answerText(result->data, key);
}

} // namespace

ReferralRemoteDataSource::Answer<ReferralModel> ReferralRemoteDataSourceImpl::create(qint64 clinicId, Json body,
                                                                                     QString idempotencyKey)
{
    QString path = ApiEndpoints::referrals(clinicId);
    RequestBody request = std::move(body);
    // The key comes from the caller and must stay the same when one user action is retried; a new
    // key would make the retry a separate request.
    RequestOptions options = withIdempotencyKey(idempotencyKey);
    auto result = co_await http_->post(std::move(path), std::move(request), std::move(options));
    co_return referralOf(std::move(result));
}

ReferralRemoteDataSource::Answer<ReferralModel> ReferralRemoteDataSourceImpl::get(qint64 clinicId, qint64 referralId)
{
    QString path = ApiEndpoints::referral(clinicId, referralId);
    auto result = co_await http_->get(std::move(path));
    co_return referralOf(std::move(result));
}

ReferralRemoteDataSource::Answer<ReferralRevoked> ReferralRemoteDataSourceImpl::revoke(qint64 clinicId,
                                                                                       qint64 referralId)
{
    QString path = ApiEndpoints::referralRevoke(clinicId, referralId);
    auto result = co_await http_->post(std::move(path));
    // Only success or failure matters, so the answer's body is dropped and an empty marker
    // returned.
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return ReferralRevoked{};
}

ReferralRemoteDataSource::Answer<QString> ReferralRemoteDataSourceImpl::generateLetterDraft(qint64 clinicId,
                                                                                            qint64 patientId,
                                                                                            QString reason,
                                                                                            qint64 visitId)
{
    QString path = ApiEndpoints::referralLetterDraft(clinicId, patientId, visitId);
    RequestBody body = Json{{"referral_reason", toStd(reason)}};
    RequestOptions options;
    // Allows 120000 ms, two minutes, for this request alone; the other calls keep the client's own
    // limit.
    options.receiveTimeout = kLetterDraftReceiveTimeout;
    auto result = co_await http_->post(std::move(path), std::move(body), std::move(options));
    co_return textOf(std::move(result), "letter");
}

ReferralRemoteDataSource::Answer<QString> ReferralRemoteDataSourceImpl::getAttachmentDownloadUrl(qint64 fileId,
                                                                                                 qint64 clinicId,
                                                                                                 qint64 referralId)
{
    // The ids arrive as file, clinic, referral but the path takes clinic, referral, file. All are
    // qint64, so a swapped pair would compile and ask for the wrong file.
    QString path = ApiEndpoints::referralAttachmentUrl(clinicId, referralId, fileId);
    auto result = co_await http_->get(std::move(path));
    co_return textOf(std::move(result), "url");
}

} // namespace orv
