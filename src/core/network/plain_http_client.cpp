/*
 * Sends PUT and GET transfers as raw bytes through a transport of its own. Each call builds its
 * options, the common part in optionsFor() and the upload rules in putOptions(), and passes them
 * to performOn() with the address as a separate argument.
 */
#include "core/network/plain_http_client.h"

#include "core/network/http_transport.h"

#include <QIODevice>

namespace orv {

PlainHttpClient::PlainHttpClient(TransferTimeouts timeouts, TimerSource& timers)
    : timeouts_(timeouts), transport_(std::make_shared<HttpTransport>(timers))
{
}

PlainHttpClient::~PlainHttpClient() = default;

RequestOptions PlainHttpClient::optionsFor(HttpMethod method, const QUrl& url, std::shared_ptr<CancelToken> cancel) const
{
    RequestOptions options;
    options.method = method;
    // The query of a pre-signed address is a credential: keep it out of the
    // request record that errors carry into logs.
    options.path = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    // The transport requires all three time-outs to be set, so each is filled in here; zero or
    // less turns that one off.
    options.connectTimeout = timeouts_.connect;
    options.sendTimeout = timeouts_.send;
    options.receiveTimeout = timeouts_.receive;
    // An attachment that happens to be JSON stays raw too.
    options.responseType = ResponseType::Bytes;
    options.cancelToken = std::move(cancel);
    return options;
}

RequestOptions PlainHttpClient::putOptions(const QUrl& url, QString contentType,
                                           std::shared_ptr<CancelToken> cancel) const
{
    auto options = optionsFor(HttpMethod::Put, url, std::move(cancel));
    // A pre-signed address is the only place the bytes may go: no redirect
    // elsewhere, and no cookie of another exchange rides along.
    options.followRedirects = false;
    options.useCookies = false;
    options.headers.set(QStringLiteral("content-type"),
                        contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType);
    return options;
}

QCoro::Task<HttpResult> PlainHttpClient::upload(QUrl url, QByteArray bytes, QString contentType,
                                                std::shared_ptr<CancelToken> cancel)
{
    // Built in a statement of its own: putOptions() still reads the address that the return below
    // moves away.
    auto options = putOptions(url, std::move(contentType), std::move(cancel));
    options.body = std::move(bytes);
    // The request needs the complete address from here, since the path in the options has lost its
    // query.
    return performOn(transport_, std::move(options), std::move(url));
}

QCoro::Task<HttpResult> PlainHttpClient::upload(QUrl url, std::shared_ptr<QIODevice> device, qint64 size,
                                                QString contentType, std::shared_ptr<CancelToken> cancel)
{
    auto options = putOptions(url, std::move(contentType), std::move(cancel));
    // The options' body stays unset, so hasBody() is false for this upload although `size` bytes
    // go out from the device.
    return performOn(transport_, std::move(options), std::move(url), std::move(device), size);
}

QCoro::Task<HttpResult> PlainHttpClient::download(QUrl url, std::shared_ptr<CancelToken> cancel)
{
    return performOn(transport_, optionsFor(HttpMethod::Get, url, std::move(cancel)), std::move(url));
}

} // namespace orv
