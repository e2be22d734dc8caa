#pragma once
#include "core/network/http_interceptor.h"
#include "core/network/http_types.h"
#include "core/time/timer_source.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

namespace orv {

class HttpTransport;

struct HttpClientOptions {
    // Requests' paths are relative to it, e.g. "https://host/api".
    QUrl baseUrl;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds sendTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
};

// An HTTP client with an ordered interceptor chain. Requests in flight hold no
// share of the transport: a client that goes ends them, each answering Cancel,
// before the timer source they run on can go.
class HttpClient {
public:
    HttpClient(HttpClientOptions options, TimerSource& timers);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& options() const { return options_; }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // Fills unset time-outs from the client, a JSON content type for a JSON
    // body, then runs the chain and the exchange.
    QCoro::Task<HttpResult> send(RequestOptions options);

    QCoro::Task<HttpResult> get(QString path, RequestOptions options = {});
    QCoro::Task<HttpResult> post(QString path, RequestBody body = {}, RequestOptions options = {});
    QCoro::Task<HttpResult> put(QString path, RequestBody body = {}, RequestOptions options = {});
    QCoro::Task<HttpResult> patch(QString path, RequestBody body = {}, RequestOptions options = {});
    QCoro::Task<HttpResult> del(QString path, RequestBody body = {}, RequestOptions options = {});

private:
    HttpClientOptions options_;
    // The only share: requests hold it weakly.
    std::shared_ptr<HttpTransport> transport_;
    // Shared with the requests under way instead of copied for each one.
    std::shared_ptr<const std::vector<std::shared_ptr<HttpInterceptor>>> interceptors_;
};

} // namespace orv
