/*
 * Sends clinical requests through the application's HTTP client and reduces each outcome to a
 * reply or an exception. get and post choose which statuses count as success, then settle returns
 * a reply whenever a response exists and throws only when there is none.
 */
#include "core/clinical/session/app_clinical_http.h"

#include "core/network/http_client.h"

namespace orv::clinical {

ClinicalTransportError::ClinicalTransportError(HttpError error)
    : std::runtime_error(QString(httpErrorKindName(error.kind) + QStringLiteral(": ") + error.message).toStdString()),
      error_(std::move(error))
{
}

ClinicalHttpResponse AppClinicalHttp::toResponse(const HttpResponse& reply)
{
    ClinicalHttpResponse out;
    out.status = reply.status;
    // The body stays unset for a reply that is not JSON as well as for a JSON null.
    if (reply.isJson && !reply.data.is_null())
        out.body = reply.data;
    for (const auto& [name, value] : reply.headers.entries()) {
        // Names differing only in case are merged under the first spelling: "ETag: a" and "etag:
        // b" become "ETag" with "a,b".
        auto it = std::find_if(out.headers.begin(), out.headers.end(), [&](const auto& h) {
            return h.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == out.headers.end())
            out.headers.append({name, value});
        else
            it->second += u',' + value;
    }
    return out;
}

ClinicalHttpResponse AppClinicalHttp::settle(HttpResult result)
{
    if (result)
        return toResponse(*result);
    // An error that carries a response, such as a 404, is returned with its status, so callers
    // must check the status themselves.
    if (result.error().response)
        return toResponse(*result.error().response);
    throw ClinicalTransportError(std::move(result.error()));
}

QCoro::Task<ClinicalHttpResponse> AppClinicalHttp::get(QString path, QList<std::pair<QString, QString>> headers)
{
    RequestOptions options;
    for (const auto& [name, value] : headers)
        options.headers.set(name, value);
    options.acceptStatus = [](int status) { return (status >= 200 && status <= 299) || status == 304; };
    co_return settle(co_await http_.get(std::move(path), std::move(options)));
}

QCoro::Task<ClinicalHttpResponse> AppClinicalHttp::post(QString path, Json body, std::shared_ptr<CancelToken> cancel)
{
    RequestOptions options;
    options.acceptStatus = [](int status) { return status >= 200 && status <= 299; };
    options.cancelToken = std::move(cancel);
    co_return settle(co_await http_.post(std::move(path), std::move(body), std::move(options)));
}

} // namespace orv::clinical
