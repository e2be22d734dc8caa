#pragma once
#include "core/error/failure.h"
#include "core/network/http_types.h"

#include <QString>

#include <optional>

namespace orv {

// The service's own error code of an error answer: a non-empty text under
// "code" of a JSON object body. Never fails; anything else gives none.
std::optional<QString> extractApiCode(const HeapOptional<HttpResponse>& answer);

// The failure for a transport error of the REST client; logs one warning on
// the "Failure" logger.
Failure mapTransportError(const HttpError& error);

// A request's path with its query (written into the path or given as
// parameters) and the values of that query masked, as log lines show it.
QString maskedRequestPath(const RequestOptions& request);

} // namespace orv
