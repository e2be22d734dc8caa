/*
 * Numbers each request and logs its answer or error under the same number, with the path masked
 * and headers and bodies redacted. requestInPlace puts the number and the start time into the
 * request's extras, and responseInPlace and onError read them back from there, so the interceptor
 * keeps no state per request. The request line and the body of a successful answer appear only
 * while AppLog::verbose() holds; an error is logged with its body either way. Apart from the two
 * extras, requests, answers and errors pass through unchanged.
 */
#include "core/auth/http_logging.h"

#include "core/error/transport_failure.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/time/clock.h"

#include <QStringList>

namespace orv {

namespace {

const QString kLogStart = QStringLiteral("_logStart");
const QString kLogId = QStringLiteral("_logId");

// Process-wide and never reset: numbers stay unique across clients.
quint16 nextRequestNumber()
{
    static quint16 counter = 0;
    // The first request gets 0001; after ffff the 16-bit counter wraps to 0000 and the numbers
    // start over.
    return ++counter;
}

QString indented(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line.prepend(QStringLiteral("      "));
    return lines.join(u'\n');
}

QString headersMap(const HttpHeaders& headers)
{
    QStringList pairs;
    // Redacted before joining, since the headers can carry the bearer token set by
    // AuthInterceptor.
    for (const auto& [name, value] : LogRedactor::redactHeaders(headers.entries()))
        pairs.append(name + QStringLiteral(": ") + value);
    return u'{' + pairs.join(QStringLiteral(", ")) + u'}';
}

QString bytesText(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString describeRequestBody(const RequestOptions& options)
{
    const auto contentType = options.headers.value(u"content-type");
    if (const auto* json = std::get_if<Json>(&options.body))
        return LogRedactor::describeBody(*json, contentType);
    // std::get throws when the body is neither JSON nor bytes, so callers check hasBody() first;
    // the same holds for redactedRequestBody.
    return LogRedactor::describeBody(bytesText(std::get<QByteArray>(options.body)), contentType);
}

QString redactedRequestBody(const RequestOptions& options)
{
    if (const auto* json = std::get_if<Json>(&options.body))
        return LogRedactor::redactJsonPretty(*json);
    return LogRedactor::redactJsonPretty(bytesText(std::get<QByteArray>(options.body)));
}

QString redactedAnswerBody(const HttpResponse& answer)
{
    return answer.isJson ? LogRedactor::redactJsonPretty(answer.data) : LogRedactor::redactJsonPretty(bytesText(answer.raw));
}

QString bodyBlock(const QString& redacted) { return QStringLiteral("\n    body:\n") + indented(redacted); }

class LoggingInterceptor final : public HttpInterceptor {
public:
    explicit LoggingInterceptor(const Clock& clock) : clock_(&clock) {}

    // Its request and answer lines never wait: logged in place.
    unsigned stages() const override { return RequestInPlace | ResponseInPlace | Error; }

    std::optional<HttpError> requestInPlace(RequestOptions& options) override
    {
        const QString number = formatRequestNumber(nextRequestNumber());
        // A retry starts from a copy of the first request, extras included; insert replaces both
        // values, so the retry is logged under its own number and timed from its own start.
        options.extras.insert(kLogStart, clock_->now().toMSecsSinceEpoch());
        options.extras.insert(kLogId, number);
        if (AppLog::verbose()) {
            QString message = QStringLiteral("\n\u2192 [#") + number + QStringLiteral("] ") + target(options);
            if (options.hasBody())
                message += QStringLiteral("  (") + describeRequestBody(options) + u')';
            message += QStringLiteral("\n    headers: ") + headersMap(options.headers);
            if (options.hasBody())
                message += bodyBlock(redactedRequestBody(options));
            log_.info(message);
        }
        return std::nullopt;
    }

    std::optional<HttpError> responseInPlace(HttpResponse& response) override
    {
        // Decides how the parenthesis closes: without a body the line ends as in "200 (35ms)",
        // with one it stays open after "ms, " until the body's description is added below.
        const bool withBody = AppLog::verbose() && response.hasBody();
        // Built in one go: the short line is what almost every answer logs.
        QString message = prefix(response.request) + QString::number(response.status) + QStringLiteral(" (")
                          + elapsed(response.request) + (withBody ? QStringLiteral("ms, ") : QStringLiteral("ms)"));
        if (withBody) {
            message += LogRedactor::describeBody(bytesText(response.raw), response.headers.value(u"content-type"))
                       + u')' + bodyBlock(redactedAnswerBody(response));
        }
        log_.info(message);
        return std::nullopt;
    }

    QCoro::Task<HttpResult> onError(HttpError error) override
    {
        const auto& answer = error.response;
        // A transport error has no response, and a status of 0 says nothing either; both are
        // logged as "no-status".
        const QString status = answer && answer->status > 0 ? QString::number(answer->status) : QStringLiteral("no-status");
        const QString kind = httpErrorKindName(error.kind);
        QString message = prefix(error.request) + status + QStringLiteral(" (") + elapsed(error.request)
                          + QStringLiteral("ms) ") + kind + QStringLiteral(": ")
                          + LogRedactor::scrubErrorMessage(error.message.isEmpty() ? kind : error.message);
        // Not tied to verbose logging, so the service's explanation of a failure is in the log at
        // any setting.
        if (answer && answer->hasBody())
            message += bodyBlock(redactedAnswerBody(*answer));
        log_.warning(message);
        // `answer` refers into `error`, so the move has to come after its last use.
        co_return std::unexpected(std::move(error));
    }

private:
    static QString target(const RequestOptions& options)
    {
        return httpMethodName(options.method) + u' ' + maskedRequestPath(options);
    }

    static QString prefix(const RequestOptions& options)
    {
        const auto logged = options.extras.constFind(kLogId);
        // Dashes stand in for a request that failed before requestInPlace could number it;
        // elapsed() answers "0" for the same case.
        const QString number = logged != options.extras.cend() ? logged->toString() : QStringLiteral("----");
        return QStringLiteral("\u2190 [#") + number + QStringLiteral("] ") + target(options) + QStringLiteral(" \u2192 ");
    }

    QString elapsed(const RequestOptions& options) const
    {
        const auto start = options.extras.constFind(kLogStart);
        if (start == options.extras.cend())
            return QStringLiteral("0");
        // Taken from the wall clock in milliseconds, so a clock adjusted during the request shifts
        // the figure.
        return QString::number(clock_->now().toMSecsSinceEpoch() - start->toLongLong());
    }

    // Borrowed: the clock must outlive this interceptor and the client holding it.
    const Clock* clock_;
    Logger log_{QStringLiteral("HTTP")};
};

} // namespace

QString formatRequestNumber(quint16 number)
{
    // Four lower-case hex digits written in place: every request takes one.
    QString text(4, u'0');
    // Fills from the right, taking the lowest four bits each time: 419 (0x01a3) gives '3', 'a',
    // '1', then '0', so the text reads "01a3". Small numbers keep their leading zeros, and four
    // digits cover the whole quint16 range.
    for (int i = 3; i >= 0; --i, number >>= 4)
        text[i] = QLatin1Char("0123456789abcdef"[number & 0xf]);
    return text;
}

std::shared_ptr<HttpInterceptor> makeLoggingInterceptor(const Clock& clock)
{
    return std::make_shared<LoggingInterceptor>(clock);
}

} // namespace orv
