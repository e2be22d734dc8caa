/*
 * Holds the plain HTTP parts of the fake service: reading typed values out of a request, building
 * answers, matching a path to a route pattern and turning an answer into bytes. The request
 * readers give nothing for a value that is missing or of the wrong kind, so a handler has a single
 * case to refuse. The captures matchPattern() collects are in the form that intParam() reads from
 * FakeRequest::params.
 */
#include "fake_http.h"

#include <QUrl>

namespace orv::fake {

std::optional<QString> FakeRequest::bearerToken() const
{
    const QString value = headers.value(u"authorization").value_or(QString());
    const QLatin1String prefix("Bearer ");
    if (!value.startsWith(prefix) || value.size() == prefix.size())
        return std::nullopt;
    return value.mid(prefix.size());
}

std::optional<qint64> FakeRequest::intParam(const char* name) const
{
    bool ok = false;
    const qint64 value = params.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// An empty text counts as present; null, a number or a body that is no object count as absent.
std::optional<QString> FakeRequest::jsonText(const char* key) const
{
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get<std::string>());
}

FakeAnswer FakeAnswer::json(int status, Json body)
{
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

FakeAnswer FakeAnswer::error(int status, const char* code)
{
    return json(status, Json{{"code", code}});
}

FakeAnswer FakeAnswer::text(int status, QByteArray raw, QString contentType)
{
    FakeAnswer answer;
    answer.status = status;
    answer.raw = std::move(raw);
    answer.contentType = std::move(contentType);
    return answer;
}

// Splits before decoding, so path must still be percent-encoded. "/12/queue/" gives "", "12",
// "queue" and "", which fits "/{clinicId}/queue/" and captures 12; without the last slash the
// counts differ and it fails. An empty segment fits no capture, and params is written only on a
// full match.
bool matchPattern(const QString& pattern, const QString& path, QHash<QString, QString>* params)
{
    const auto want = QStringView(pattern).split(u'/');
    const auto got = QStringView(path).split(u'/');
    if (want.size() != got.size())
        return false;
    QHash<QString, QString> captured;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const auto w = want[i];
        const QString segment = QUrl::fromPercentEncoding(got[i].toUtf8());
        if (w.startsWith(u'{') && w.endsWith(u'}') && !segment.isEmpty())
            captured.insert(w.mid(1, w.size() - 2).toString(), segment);
        else if (w != segment)
            return false;
    }
    if (params)
        *params = std::move(captured);
    return true;
}

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

QByteArray encodeAnswer(const FakeAnswer& answer)
{
    // These statuses end with their headers. A body sent after them would be taken for the start
    // of the next answer on the connection, so type, length and body are left out even when the
    // answer holds some.
    const bool bodyless = answer.status == 204 || answer.status == 304 || (answer.status >= 100 && answer.status < 200);
    QByteArray body;
    QString type = answer.contentType;
    // Raw bytes win over the JSON body. With neither, a 200 still gets a length of 0, which tells
    // the client that nothing follows.
    if (answer.raw) {
        body = *answer.raw;
    } else if (!answer.body.is_null() || !bodyless) {
        if (!answer.body.is_null())
            body = QByteArray::fromStdString(answer.body.dump());
        if (type.isEmpty() && !body.isEmpty())
            type = QStringLiteral("application/json");
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!type.isEmpty() && !bodyless)
        out += "Content-Type: " + type.toUtf8() + "\r\n";
    for (const auto& [name, value] : answer.headers.entries())
        out += name.toLatin1() + ": " + value.toUtf8() + "\r\n";
    if (!bodyless)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n";
    if (!bodyless)
        out += body;
    return out;
}

} // namespace orv::fake
