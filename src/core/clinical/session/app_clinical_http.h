#pragma once
#include "core/clinical/sync/clinical_http.h"
#include "core/network/http_types.h"

#include <stdexcept>

namespace orv {
class HttpClient;
}

namespace orv::clinical {

// A request that ended without a reply (no connection, time-out, cancel).
class ClinicalTransportError : public std::runtime_error {
public:
    explicit ClinicalTransportError(HttpError error);
    const HttpError& error() const { return error_; }

private:
    HttpError error_;
};

// The engine's port over the application's REST client, so clinical
// requests carry the same authorization, token refresh and request log.
// GET accepts 2xx and 304; an error status that survives the client's
// interceptors comes back as a reply.
class AppClinicalHttp final : public ClinicalHttp {
public:
    explicit AppClinicalHttp(HttpClient& http) : http_(http) {}

    QCoro::Task<ClinicalHttpResponse> get(QString path, QList<std::pair<QString, QString>> headers = {}) override;
    QCoro::Task<ClinicalHttpResponse> post(QString path, Json body, std::shared_ptr<CancelToken> cancel = {}) override;

    static ClinicalHttpResponse toResponse(const HttpResponse& reply);

private:
    static ClinicalHttpResponse settle(HttpResult result);

    HttpClient& http_;
};

} // namespace orv::clinical
