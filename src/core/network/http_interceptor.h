#pragma once
#include "core/network/http_types.h"

#include <QCoroTask>

namespace orv {

// One link of a client's chain. Requests, answers and errors pass every
// interceptor in the order they were added. An error interceptor either
// passes the error on or resolves it with an answer (for example the answer
// of a retry sent again through the same client).
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    // The stages this link takes part in; the chain passes the others by
    // without calling it. A link that overrides a stage must name it here.
    enum Stage : unsigned { Request = 1, Response = 2, Error = 4, AllStages = Request | Response | Error };
    virtual unsigned stages() const { return AllStages; }

    // Goes on with the (possibly changed) options, or rejects the request.
    virtual QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options)
    {
        co_return options;
    }

    // Goes on with the answer, or turns it into an error.
    virtual QCoro::Task<HttpResult> onResponse(HttpResponse response) { co_return response; }

    // Passes the error on (an error result) or resolves it (an answer).
    virtual QCoro::Task<HttpResult> onError(HttpError error) { co_return std::unexpected(std::move(error)); }
};

} // namespace orv
