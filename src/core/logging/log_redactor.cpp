/*
 * Rewrites addresses, headers, JSON bodies and free text for the log, and describes bodies and
 * documents by size or kind. JSON is decoded, walked by redactUnder(), where the field name
 * decides what stays, and encoded again. Text that doesn't parse goes through scrubErrorMessage(),
 * which finds e-mail addresses and phone numbers by pattern instead. The key set and the patterns
 * are built on first use and just read after that.
 */
#include "core/logging/log_redactor.h"

#include "core/json/json_text.h"
#include "core/logging/log_field_rules.h"

#include <QRegularExpression>
#include <QSet>

namespace orv {
namespace {

const QString kMask = QStringLiteral("***");

const QSet<QString>& visibleQueryKeys()
{
    // Keys are looked up in lower case with their underscores kept, so "pageSize" needs the entry
    // "pagesize" beside "page_size".
    static const QSet<QString> keys{
        QStringLiteral("page"),      QStringLiteral("page_size"), QStringLiteral("pagesize"),
        QStringLiteral("limit"),     QStringLiteral("offset"),    QStringLiteral("cursor"),
        QStringLiteral("ordering"),  QStringLiteral("order"),     QStringLiteral("sort"),
        QStringLiteral("status"),    QStringLiteral("state"),     QStringLiteral("clinic_id"),
        QStringLiteral("clinicid"),  QStringLiteral("doctor_id"), QStringLiteral("doctorid"),
        QStringLiteral("patient_id"), QStringLiteral("patientid"), QStringLiteral("id"),
        QStringLiteral("ids"),       QStringLiteral("date"),      QStringLiteral("from"),
        QStringLiteral("to"),        QStringLiteral("start"),     QStringLiteral("end"),
    };
    return keys;
}

const QRegularExpression& sensitiveHeader()
{
    // Matches anywhere in a header's name, so "Authorization", "Set-Cookie" and "X-Api-Key" all
    // count.
    static const QRegularExpression re(QStringLiteral("auth|token|secret|cookie|api[-_]?key"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& emailInText()
{
    static const QRegularExpression re(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
    return re;
}

const QRegularExpression& phoneInText()
{
    // Needs nine or more characters from the first digit to the last, spaces and hyphens included:
    // "1234 5678" matches, "12345678" doesn't.
    static const QRegularExpression re(QStringLiteral("\\+?\\d[\\d\\s-]{7,}\\d"));
    return re;
}

std::optional<LogRedactor::Json> decode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    auto value = parseJsonText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<QString> encode(const LogRedactor::Json& value, int indent)
{
    // dump() throws on text that isn't valid UTF-8; callers then get none and fall back to another
    // form.
    try {
        return QString::fromStdString(value.dump(indent));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What a value that could not be encoded looks like as text.
QString textForm(const LogRedactor::Json& value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, LogRedactor::Json::error_handler_t::replace));
}

} // namespace

QString LogRedactor::maskUrlQuery(const QString& address)
{
    const qsizetype at = address.indexOf(u'?');
    if (at < 0)
        return address;
    const QString base = address.left(at);
    const QString query = address.mid(at + 1);
    if (query.isEmpty())
        return base + u'?';
    QStringList pieces = query.split(u'&');
    for (QString& piece : pieces) {
        const qsizetype eq = piece.indexOf(u'=');
        // A piece without "=" or without a value stays as it is: "?page=2&q=ann&x=" becomes
        // "?page=2&q=***&x=".
        if (eq < 0 || eq == piece.size() - 1)
            continue;
        const QString key = piece.left(eq);
        if (visibleQueryKeys().contains(key.toLower()))
            continue;
        piece = key + u'=' + kMask;
    }
    return base + u'?' + pieces.join(u'&');
}

QString LogRedactor::stripUrlQuery(const QString& address)
{
    const qsizetype at = address.indexOf(u'?');
    if (at < 0)
        return address;
    return address.left(at) + QStringLiteral("?\u2026");
}

LogRedactor::Headers LogRedactor::redactHeaders(const Headers& headers)
{
    Headers out;
    out.reserve(headers.size());
    for (const auto& [name, value] : headers)
        out.append({name, sensitiveHeader().match(name).hasMatch() ? kMask : value});
    return out;
}

LogRedactor::Json LogRedactor::redactJson(const Json& value)
{
    return redactUnder(nullptr, value);
}

// `key`: the field the value stands under (a list's items stand under the
// list's), none at the top.
LogRedactor::Json LogRedactor::redactUnder(const std::string* key, const Json& value)
{
    // Tested before the value's type, so a map or list under such a key is replaced whole and its
    // inner fields are never visited.
    if (key && LogFieldRules::masksWholeValue(*key))
        return kMask.toStdString();
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [itemKey, item] : value.items())
            out[itemKey] = redactUnder(&itemKey, item);
        return out;
    }
    if (value.is_array()) {
        // Items are judged by the list's key, so texts under "ids" stay, while a map in the list
        // is judged by its own field names.
        Json out = Json::array();
        for (const auto& item : value)
            out.push_back(redactUnder(key, item));
        return out;
    }
    // Numbers, booleans and null pass here, and a text with no key above it is masked.
    // {"status":"open","reason":"x","count":3} keeps "open" and 3, but "reason" becomes "***".
    if (value.is_string() && !(key && LogFieldRules::showsText(*key)))
        return kMask.toStdString();
    return value;
}

QString LogRedactor::redactJsonPretty(const QString& body)
{
    const auto value = decode(body);
    if (!value)
        return truncate(scrubErrorMessage(body));
    // The cut comes after masking, since a body cut first would no longer parse and its fields
    // couldn't be told apart.
    return truncate(encode(redactJson(*value), 2).value_or(scrubErrorMessage(body)));
}

QString LogRedactor::redactJsonPretty(const Json& body)
{
    if (auto text = encode(redactJson(body), 2))
        return truncate(*text);
    return truncate(scrubErrorMessage(textForm(body)));
}

QString LogRedactor::redactJsonString(const QString& text)
{
    const auto value = decode(text);
    if (!value)
        return scrubErrorMessage(text);
    return encode(redactJson(*value), -1).value_or(scrubErrorMessage(text));
}

QString LogRedactor::scrubErrorMessage(const QString& text)
{
    QString out = text;
    out.replace(emailInText(), QStringLiteral("***@***"));
    out.replace(phoneInText(), kMask);
    return out;
}

QString LogRedactor::describeDocument(std::optional<qint64> id, const QString& mediaType, const QString& fileName,
                                      bool withFileName)
{
    QString text = QStringLiteral("document");
    if (id)
        text += u' ' + QString::number(*id);
    QStringList details;
    if (!mediaType.isEmpty())
        details << mediaType;
    if (withFileName) {
        // The last dot counts, so "a.b.png" gives "file ***.png"; a name without a dot, or with
        // its last dot in front, shows no extension.
        const qsizetype dot = fileName.lastIndexOf(u'.');
        details << QStringLiteral("file ") + kMask + (dot > 0 ? fileName.mid(dot) : QString());
    }
    if (!details.isEmpty())
        text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + u')';
    return text;
}

QString LogRedactor::truncate(const QString& text)
{
    if (text.size() <= kMaxBodyChars)
        return text;
    // The note comes on top of the limit: 3200 characters give the first 3000, then a new line
    // with "…(+200 more chars)".
    return text.left(kMaxBodyChars) + QStringLiteral("\n\u2026(+") + QString::number(text.size() - kMaxBodyChars)
           + QStringLiteral(" more chars)");
}

QString LogRedactor::describeBody(const QString& body, const std::optional<QString>& contentType)
{
    return formatBytes(body.toUtf8().size()) + u' ' + bodyKind(contentType);
}

QString LogRedactor::describeBody(const Json& body, const std::optional<QString>& contentType)
{
    const auto text = encode(body, -1);
    const qint64 size = text ? text->toUtf8().size() : textForm(body).size();
    return formatBytes(size) + u' ' + bodyKind(contentType);
}

QString LogRedactor::formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double k = double(bytes) / 1024.0;
    if (k >= 1024.0)
        return QString::number(k / 1024.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(k, 'f', 1) + QStringLiteral(" KB");
}

QString LogRedactor::bodyKind(const std::optional<QString>& contentType)
{
    if (!contentType)
        return QStringLiteral("body");
    const QString type = contentType->toLower();
    // The order decides when several fit: "text/html" is "html" because "text" is tried last.
    for (const char* kind : {"json", "html", "xml", "form", "text"})
        if (type.contains(QLatin1String(kind)))
            return QLatin1String(kind);
    return QStringLiteral("body");
}

} // namespace orv
