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
    // A request or answer stage that never waits may be named "in place"
    // instead: the chain then calls the plain function below, with no
    // coroutine made for it on every request.
    enum Stage : unsigned {
        Request = 1,
        Response = 2,
        Error = 4,
        AllStages = Request | Response | Error,
        RequestInPlace = 8,
        ResponseInPlace = 16,
    };
    virtual unsigned stages() const { return AllStages; }

    // RequestInPlace: changes the options where they are, or refuses the request.
    virtual std::optional<HttpError> requestInPlace(RequestOptions& options)
    {
        (void)options;
        return std::nullopt;
    }

    // ResponseInPlace: goes on with the answer as left, or turns it into an error.
    virtual std::optional<HttpError> responseInPlace(HttpResponse& response)
    {
        (void)response;
        return std::nullopt;
    }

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
