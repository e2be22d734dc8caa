#pragma once
#include "core/json/json_view.h"
#include "core/network/http_types.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orv::fake {

// One request as a route handler sees it.
struct FakeRequest {
    QString method;  // "GET", "POST", ...
    QString path;    // decoded, e.g. "/api/auth/otp/request/"
    QString encodedPath; // as sent: one segment may hold an encoded "/"
    QString query;   // as sent, without "?"
    HttpHeaders headers;
    QByteArray rawBody;
    // The body when it is JSON; null otherwise.
    Json json;
    // Values of the route pattern's "{name}" segments.
    QHash<QString, QString> params;

    // The token of an "Authorization: Bearer …" header.
    std::optional<QString> bearerToken() const;
    // A text field of a JSON object body.
    std::optional<QString> jsonText(const char* key) const;
    // A "{name}" segment of the route that holds a whole number.
    std::optional<qint64> intParam(const char* name) const;
};

// What a route answers. A delay holds the answer back; drop closes the
// connection without answering.
struct FakeAnswer {
    int status = 200;
    Json body;           // sent as JSON unless `raw` is set
    std::optional<QByteArray> raw;
    QString contentType; // default: application/json for `body`
    HttpHeaders headers;
    std::chrono::milliseconds delay{0};
    bool drop = false;

    static FakeAnswer json(int status, Json body);
    // An error answer shaped as the service's: {"code": code}.
    static FakeAnswer error(int status, const char* code);
    static FakeAnswer text(int status, QByteArray raw, QString contentType);
};

using FakeHandler = std::function<FakeAnswer(const FakeRequest&)>;

// "/auth/otp/verify/" or with captures, "/{clinicId}/queue/". The path's
// segments are percent-decoded one by one, so "a%2Fb" is one segment.
bool matchPattern(const QString& pattern, const QString& path, QHash<QString, QString>* params);

// The bytes of an HTTP/1.1 answer.
QByteArray encodeAnswer(const FakeAnswer& answer);

} // namespace orv::fake
