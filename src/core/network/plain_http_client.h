#pragma once
#include "core/network/http_types.h"
#include "core/time/timer_source.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <memory>

class QIODevice;

namespace orv {

class HttpTransport;

// Uploads to pre-signed addresses and downloads of attachments: the same
// transport rules and time-outs as the REST client, without interceptors,
// so no access token ever reaches object storage. Transfers under way when
// the client goes end with Cancel.
struct TransferTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds receive{30000};
};

class PlainHttpClient {
public:
    PlainHttpClient(TransferTimeouts timeouts, TimerSource& timers);
    ~PlainHttpClient();
    PlainHttpClient(const PlainHttpClient&) = delete;
    PlainHttpClient& operator=(const PlainHttpClient&) = delete;

    // PUT of the bytes to the address exactly as it was handed out.
    QCoro::Task<HttpResult> upload(QUrl url, QByteArray bytes, QString contentType,
                                   std::shared_ptr<CancelToken> cancel = {});
    // The same, read from the open device as they go out: `size` bytes.
    QCoro::Task<HttpResult> upload(QUrl url, std::shared_ptr<QIODevice> device, qint64 size, QString contentType,
                                   std::shared_ptr<CancelToken> cancel = {});
    // GET of the bytes, never decoded.
    QCoro::Task<HttpResult> download(QUrl url, std::shared_ptr<CancelToken> cancel = {});

private:
    RequestOptions optionsFor(HttpMethod method, const QUrl& url, std::shared_ptr<CancelToken> cancel) const;
    RequestOptions putOptions(const QUrl& url, QString contentType, std::shared_ptr<CancelToken> cancel) const;

    TransferTimeouts timeouts_;
    // The only share: transfers hold it weakly.
    std::shared_ptr<HttpTransport> transport_;
};

} // namespace orv
