/*
 * Gives the shared request and answer types their behaviour: fixed spellings for methods and error
 * kinds, the header list, the cancel token and the accepted-status rule. Header lookup and removal
 * go through one name comparison, so they agree on which fields are the same.
 */
#include "core/network/http_types.h"

namespace orv {

QString httpMethodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get: return QStringLiteral("GET");
    case HttpMethod::Post: return QStringLiteral("POST");
    case HttpMethod::Put: return QStringLiteral("PUT");
    case HttpMethod::Patch: return QStringLiteral("PATCH");
    case HttpMethod::Delete: return QStringLiteral("DELETE");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("GET");
}

QString httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout: return QStringLiteral("connectionTimeout");
    case HttpErrorKind::SendTimeout: return QStringLiteral("sendTimeout");
    case HttpErrorKind::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case HttpErrorKind::BadCertificate: return QStringLiteral("badCertificate");
    case HttpErrorKind::BadResponse: return QStringLiteral("badResponse");
    case HttpErrorKind::Cancel: return QStringLiteral("cancel");
    case HttpErrorKind::ConnectionError: return QStringLiteral("connectionError");
    case HttpErrorKind::Unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

namespace {
// Looked up on every request and answer: a field of another length is passed
// by, and one spelt alike (answers' names arrive lower-cased) is taken, without
// the case-folding comparison.
bool sameFieldName(QStringView a, QStringView b)
{
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}
} // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) : entries_(entries) {}

std::optional<QString> HttpHeaders::value(QStringView name) const
{
    // The first match wins when add() stored several fields of that name. A field with an empty
    // value still counts as present.
    for (const auto& [n, v] : entries_) {
        if (sameFieldName(n, name))
            return v;
    }
    return std::nullopt;
}

void HttpHeaders::set(const QString& name, const QString& value)
{
    // Drops all duplicates first, so a replaced field moves to the end of the order.
    remove(name);
    entries_.append({name, value});
}

void HttpHeaders::remove(QStringView name)
{
    entries_.removeIf([name](const Entry& e) { return sameFieldName(e.first, name); });
}

void CancelToken::cancel()
{
    if (cancelled_)
        return;
    // Flag and list change before a callback runs: one that calls cancel() again returns at once,
    // and one that registers another has it run immediately instead of growing the list being
    // walked.
    cancelled_ = true;
    auto callbacks = std::exchange(callbacks_, {});
    for (auto& fn : callbacks)
        fn();
}

void CancelToken::onCancel(std::function<void()> fn)
{
    if (cancelled_)
        fn();
    else
        callbacks_.push_back(std::move(fn));
}

bool RequestOptions::accepts(int status) const
{
    // A given rule replaces the default range instead of widening it.
    if (acceptStatus)
        return acceptStatus(status);
    return status >= 200 && status < 300;
}

} // namespace orv
