/*
 * Turns an HTTP client error into a Failure and logs one warning with the masked path. Errors
 * other than a bad response are settled by their kind alone. A bad response takes its kind from
 * the status and its code from the body, or from the status when the body names none.
 */
#include "core/error/transport_failure.h"

#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"

#include <QUrl>

namespace orv {

namespace {

const Logger& failureLog()
{
    static const Logger log(QStringLiteral("Failure"));
    return log;
}

QString codeForStatus(int status)
{
    switch (status) {
    case 400:
    case 422: return QStringLiteral("VALIDATION_ERROR");
    case 401: return QStringLiteral("INVALID_TOKEN");
    case 403: return QStringLiteral("FORBIDDEN");
    // Whatever was asked for is missing, not necessarily the user's account.
    case 404: return QStringLiteral("NOT_FOUND");
    case 429: return QStringLiteral("RATE_LIMITED");
    default: return QStringLiteral("unexpected");
    }
}

FailureKind kindForStatus(int status)
{
    switch (status) {
    case 400:
    case 422: return FailureKind::Validation;
    case 401: return FailureKind::Unauthorized;
    case 403: return FailureKind::Forbidden;
    // Takes in 404 and 429 as well, so a 404 without a body code becomes Server with "NOT_FOUND".
    default: return FailureKind::Server;
    }
}

// Every kind but badResponse maps without looking at an answer.
std::optional<Failure> failureWithoutStatus(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
    case HttpErrorKind::SendTimeout:
    case HttpErrorKind::ReceiveTimeout:
    case HttpErrorKind::ConnectionError: return Failure::network();
    // Empty tells the caller to go on to status and body.
    case HttpErrorKind::BadResponse: return std::nullopt;
    case HttpErrorKind::BadCertificate:
    case HttpErrorKind::Cancel:
    case HttpErrorKind::Unknown: break;
    }
    return Failure::unexpected();
}

} // namespace

std::optional<QString> extractApiCode(const HeapOptional<HttpResponse>& answer)
{
    if (!answer || !answer->data.is_object())
        return std::nullopt;
    const auto it = answer->data.find("code");
    // The type check has to come before get_ref(), which throws on another type; a numeric code
    // such as 42 gives none.
    if (it == answer->data.end() || !it->is_string())
        return std::nullopt;
    const QString code = toQString(it->get_ref<const std::string&>());
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

QString maskedRequestPath(const RequestOptions& request)
{
    QString path = request.path;
    if (!request.query.isEmpty()) {
        QStringList pairs;
        // Encoding keeps an '&' or '=' inside a value from reading as the start of another pair
        // when the query is masked.
        for (const auto& [key, value] : request.query)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
                         + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        path += (path.contains(u'?') ? u'&' : u'?') + pairs.join(u'&');
    }
    return LogRedactor::maskUrlQuery(path);
}

Failure mapTransportError(const HttpError& error)
{
    const QString method = httpMethodName(error.request.method);
    const QString path = maskedRequestPath(error.request);
    const QString kindName = httpErrorKindName(error.kind);

    if (const auto failure = failureWithoutStatus(error.kind)) {
        failureLog().warning(failure->kindName() + u' ' + method + u' ' + path + QStringLiteral(" (") + kindName + u')');
        return *failure;
    }

    // A bad response without an answer counts as status 0, which ends as Server with "unexpected".
    const int status = error.response ? error.response->status : 0;
    // The service's code wins: 422 with "CONTACT_DUPLICATE" keeps that code, and without one
    // becomes "VALIDATION_ERROR".
    const Failure failure{kindForStatus(status), extractApiCode(error.response).value_or(codeForStatus(status))};
    failureLog().warning(failure.kindName() + u' ' + method + u' ' + path + QStringLiteral(" \u2192 ")
                         + QString::number(status) + QStringLiteral(" code=") + failure.code);
    return failure;
}

} // namespace orv
