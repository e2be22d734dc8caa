#pragma once
#include "core/network/http_types.h"
#include "core/time/timer_source.h"

#include <QCoroTask>
#include <QUrl>

#include <memory>
#include <unordered_set>

class QIODevice;
class QNetworkAccessManager;

namespace orv {

// The address of a request: an absolute path is taken as it is; a relative
// one is appended to the base address's path. A "?query" in the path is kept
// as written; every entry of `query` is percent-encoded (a "+" goes out as
// "%2B").
QUrl resolveRequestUrl(const QUrl& base, const QString& path, const QueryParams& query);

// Sends one exchange over QNetworkAccessManager: the address rule, the three
// time-outs (idle time per phase, on the given timer source), standard TLS
// validation, redirects re-checked against the address rule, JSON decoding
// and the accepted-status rule. Interceptors are the clients' business.
// Destroying it ends every exchange under way (each answers Cancel), so none
// outlives the timer source it runs on.
class HttpTransport {
public:
    explicit HttpTransport(TimerSource& timers);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // The options' time-outs must be set; zero or less means none. With
    // `stream`, the body is read from that open device as it goes out,
    // `streamSize` bytes of it, instead of the options' body.
    QCoro::Task<HttpResult> perform(RequestOptions options, QUrl url, std::shared_ptr<QIODevice> stream = {},
                                    qint64 streamSize = 0);

    struct Exchange;

private:
    TimerSource* timers_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unordered_set<Exchange*> live_;
};

// `perform` on the transport while it is there, holding no share of it, so a
// client that goes ends its requests; a transport already gone answers Cancel.
QCoro::Task<HttpResult> performOn(const std::weak_ptr<HttpTransport>& transport, RequestOptions options, QUrl url,
                                  std::shared_ptr<QIODevice> stream = {}, qint64 streamSize = 0);

// Decodes a JSON answer into response.data (left null when the body is
// empty, not JSON or malformed).
void decodeJsonBody(HttpResponse& response);

} // namespace orv
