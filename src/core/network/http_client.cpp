#include "core/network/http_client.h"

#include "core/network/http_transport.h"

namespace orv {

namespace {

using Chain = std::vector<std::shared_ptr<HttpInterceptor>>;

// A link's answer stage when it is done in place or absent; false when it
// must be awaited.
bool answerInPlace(HttpInterceptor& link, HttpResult& result)
{
    const unsigned stages = link.stages();
    if (stages & HttpInterceptor::ResponseInPlace) {
        if (auto failed = link.responseInPlace(*result))
            result = std::unexpected(std::move(*failed));
        return true;
    }
    return !(stages & HttpInterceptor::Response);
}

// The answer stages from link `from` on, then the error stages: only a link
// that waits for an answer or a failed exchange comes here, so the frame every
// request's chain makes is not sized for their answers and errors as well.
// `result` lives in the waiting chain's frame.
QCoro::Task<> finishChain(std::shared_ptr<const Chain> chain, std::size_t from, HttpResult& result)
{
    for (std::size_t i = from; result && i < chain->size(); ++i) {
        HttpInterceptor& link = *(*chain)[i];
        if (!answerInPlace(link, result))
            result = co_await link.onResponse(std::move(*result));
    }
    if (result)
        co_return;

    for (const auto& interceptor : *chain) {
        if (!(interceptor->stages() & HttpInterceptor::Error))
            continue;
        result = co_await interceptor->onError(std::move(result.error()));
        if (result)
            co_return;
    }
}

// Touches nothing of the client, which may be gone while this runs; its
// exchange then answers Cancel.
QCoro::Task<HttpResult> runChain(std::shared_ptr<const Chain> chain, std::weak_ptr<HttpTransport> transport, QUrl base,
                                 RequestOptions options)
{
    // No co_await inside a conditional expression: GCC 12 mishandles its temporaries.
    std::optional<HttpError> refused;
    for (const auto& interceptor : *chain) {
        const unsigned stages = interceptor->stages();
        if (stages & HttpInterceptor::RequestInPlace) {
            if (auto refusal = interceptor->requestInPlace(options)) {
                refused = std::move(refusal);
                break;
            }
            continue;
        }
        if (!(stages & HttpInterceptor::Request))
            continue;
        auto next = co_await interceptor->onRequest(std::move(options));
        if (!next) {
            refused = std::move(next.error());
            break;
        }
        options = std::move(*next);
    }
    if (refused) {
        HttpResult failed = std::unexpected(std::move(*refused));
        co_await finishChain(chain, chain->size(), failed);
        co_return failed;
    }

    // The exchange's answer is the result itself, with no placeholder made first.
    const QUrl url = resolveRequestUrl(base, options.path, options.query);
    auto exchange = performOn(transport, std::move(options), url);
    HttpResult result = co_await std::move(exchange);
    std::size_t i = 0;
    while (result && i < chain->size() && answerInPlace(*(*chain)[i], result))
        ++i;
    if (!result || i < chain->size())
        co_await finishChain(chain, i, result);
    co_return result;
}

} // namespace

HttpClient::HttpClient(HttpClientOptions options, TimerSource& timers)
    : options_(std::move(options)), transport_(std::make_shared<HttpTransport>(timers)),
      interceptors_(std::make_shared<const Chain>())
{
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    // Requests under way keep the chain they started with.
    auto chain = std::make_shared<Chain>(*interceptors_);
    chain->push_back(std::move(interceptor));
    interceptors_ = std::move(chain);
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
