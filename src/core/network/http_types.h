#pragma once
#include "core/json/json_view.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace orv {

enum class HttpMethod { Get, Post, Put, Patch, Delete };

// "GET", "POST", ... as the wire and the log spell them.
QString httpMethodName(HttpMethod method);

// Header fields in the order they were set; names compare case-insensitively.
class HttpHeaders {
public:
    using Entry = std::pair<QString, QString>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    std::optional<QString> value(QStringView name) const;
    bool contains(QStringView name) const { return value(name).has_value(); }
    // Replaces every field of that name.
    void set(const QString& name, const QString& value);
    // Keeps existing fields of that name (answers may repeat a field).
    void add(const QString& name, const QString& value) { entries_.append({name, value}); }
    void remove(QStringView name);
    void reserve(qsizetype count) { entries_.reserve(count); }

    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

    friend bool operator==(const HttpHeaders&, const HttpHeaders&) = default;

private:
    QList<Entry> entries_;
};

using QueryParams = QList<std::pair<QString, QString>>;

// No body, a JSON value (sent as application/json) or raw bytes.
using RequestBody = std::variant<std::monostate, Json, QByteArray>;

// Json: a JSON answer is decoded into HttpResponse::data. Bytes: never decoded.
enum class ResponseType { Json, Bytes };

// Lets a caller abandon a request; the request then fails with kind "cancel".
class CancelToken {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // Called once on cancel(); at once when already cancelled.
    void onCancel(std::function<void()> fn);

private:
    bool cancelled_ = false;
    std::vector<std::function<void()>> callbacks_;
};

// Everything about one request. Unset time-outs take the client's.
struct RequestOptions {
    HttpMethod method = HttpMethod::Get;
    // Relative to the client's base address (may carry its own "?query"),
    // or an absolute address.
    QString path;
    QueryParams query;
    HttpHeaders headers;
    RequestBody body;
    // Per-request values interceptors keep for each other ("__retried", ...).
    QVariantMap extras;
    // Statuses that count as success; unset: 200 to 299.
    std::function<bool(int)> acceptStatus;
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    ResponseType responseType = ResponseType::Json;
    std::shared_ptr<CancelToken> cancelToken;
    // Off: a redirect answer fails the request instead of being followed.
    bool followRedirects = true;
    // Off: no stored cookie is sent and none from the answer is kept.
    bool useCookies = true;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
    bool accepts(int status) const;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray raw;
    // The decoded body of a JSON answer; null for an empty or non-JSON one.
    Json data;
    bool isJson = false;
    RequestOptions request;

    bool hasBody() const { return !raw.isEmpty(); }
};

enum class HttpErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancel,
    ConnectionError,
    Unknown,
};

// "connectionTimeout", "badResponse", ... as log lines name the kinds.
QString httpErrorKindName(HttpErrorKind kind);

// An optional value kept on the heap. An error carries its answer so: every
// result and coroutine frame that may hold an error is then sized for one
// request, not for the error's and its answer's.
template <class T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(T value) : value_(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const HeapOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(T value)
    {
        value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    void reset() { value_.reset(); }

private:
    std::unique_ptr<T> value_;
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Unknown;
    RequestOptions request;
    // The answer, for badResponse.
    HeapOptional<HttpResponse> response;
    QString message;
};

using HttpResult = std::expected<HttpResponse, HttpError>;

} // namespace orv
