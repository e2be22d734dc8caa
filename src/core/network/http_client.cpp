#include "core/network/http_client.h"

#include "core/network/http_transport.h"

namespace orv {

namespace {

using Chain = std::vector<std::shared_ptr<HttpInterceptor>>;

// Touches nothing of the client, which may be gone while this runs.
QCoro::Task<HttpResult> runChain(Chain chain, std::shared_ptr<HttpTransport> transport, QUrl base,
                                 RequestOptions options)
{
    std::optional<HttpError> rejected;
    for (const auto& interceptor : chain) {
        const unsigned stages = interceptor->stages();
        if (stages & HttpInterceptor::RequestInPlace) {
            if ((rejected = interceptor->requestInPlace(options)))
                break;
            continue;
        }
        if (!(stages & HttpInterceptor::Request))
            continue;
        auto next = co_await interceptor->onRequest(std::move(options));
        if (!next) {
            rejected = std::move(next.error());
            break;
        }
        options = std::move(*next);
    }

    // No co_await inside a conditional expression: GCC 12 mishandles its temporaries.
    HttpResult result = std::unexpected(HttpError{});
    if (rejected) {
        result = std::unexpected(std::move(*rejected));
    } else {
        const QUrl url = resolveRequestUrl(base, options.path, options.query);
        result = co_await transport->perform(std::move(options), url);
    }

    for (std::size_t i = 0; result && i < chain.size(); ++i) {
        const unsigned stages = chain[i]->stages();
        if (stages & HttpInterceptor::ResponseInPlace) {
            if (auto failed = chain[i]->responseInPlace(*result))
                result = std::unexpected(std::move(*failed));
        } else if (stages & HttpInterceptor::Response) {
            result = co_await chain[i]->onResponse(std::move(*result));
        }
    }
    if (result)
        co_return result;

    for (const auto& interceptor : chain) {
        if (!(interceptor->stages() & HttpInterceptor::Error))
            continue;
        result = co_await interceptor->onError(std::move(result.error()));
        if (result)
            co_return result;
    }
    co_return result;
}

} // namespace

HttpClient::HttpClient(HttpClientOptions options, TimerSource& timers)
    : options_(std::move(options)), transport_(std::make_shared<HttpTransport>(timers))
{
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    interceptors_.push_back(std::move(interceptor));
}

QCoro::Task<HttpResult> HttpClient::send(RequestOptions options)
{
    if (!options.connectTimeout)
        options.connectTimeout = options_.connectTimeout;
    if (!options.sendTimeout)
        options.sendTimeout = options_.sendTimeout;
    if (!options.receiveTimeout)
        options.receiveTimeout = options_.receiveTimeout;
    if (!options.headers.contains(u"content-type")) {
        if (std::holds_alternative<Json>(options.body))
            options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
        else if (std::holds_alternative<QByteArray>(options.body))
            options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/octet-stream"));
    }
    return runChain(interceptors_, transport_, options_.baseUrl, std::move(options));
}

namespace {
RequestOptions with(RequestOptions options, HttpMethod method, QString path, RequestBody body = {})
{
    options.method = method;
    options.path = std::move(path);
    if (!std::holds_alternative<std::monostate>(body))
        options.body = std::move(body);
    return options;
}
} // namespace

QCoro::Task<HttpResult> HttpClient::get(QString path, RequestOptions options)
{
    return send(with(std::move(options), HttpMethod::Get, std::move(path)));
}

QCoro::Task<HttpResult> HttpClient::post(QString path, RequestBody body, RequestOptions options)
{
    return send(with(std::move(options), HttpMethod::Post, std::move(path), std::move(body)));
}

QCoro::Task<HttpResult> HttpClient::put(QString path, RequestBody body, RequestOptions options)
{
    return send(with(std::move(options), HttpMethod::Put, std::move(path), std::move(body)));
}

QCoro::Task<HttpResult> HttpClient::patch(QString path, RequestBody body, RequestOptions options)
{
    return send(with(std::move(options), HttpMethod::Patch, std::move(path), std::move(body)));
}

QCoro::Task<HttpResult> HttpClient::del(QString path, RequestBody body, RequestOptions options)
{
    return send(with(std::move(options), HttpMethod::Delete, std::move(path), std::move(body)));
}

} // namespace orv
