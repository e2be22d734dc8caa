#pragma once
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace orv {

// Masks what must not reach the session log: credential headers, every JSON
// text but those of the fields LogFieldRules shows (and whole personal or
// clinical fields), address query values, e-mail addresses and phone
// numbers; long bodies are cut. Pure functions; none throws.
class LogRedactor {
public:
    using Json = nlohmann::ordered_json;
    using Headers = QList<std::pair<QString, QString>>;

    static QString maskUrlQuery(const QString& address);
    // Everything from the first "?" becomes "?…".
    static QString stripUrlQuery(const QString& address);
    static Headers redactHeaders(const Headers& headers);
    static Json redactJson(const Json& value);
    // Masked JSON indented by two spaces, cut to length; text that is not
    // JSON is scrubbed and cut instead.
    static QString redactJsonPretty(const QString& body);
    static QString redactJsonPretty(const Json& body);
    // Masked and re-encoded compactly, not cut (live-channel frames).
    static QString redactJsonString(const QString& text);
    static QString scrubErrorMessage(const QString& text);
    // Size and kind, e.g. "2.4 KB json".
    static QString describeBody(const QString& body, const std::optional<QString>& contentType);
    static QString describeBody(const Json& body, const std::optional<QString>& contentType);

    // A patient's document as the log names it: "document 12 (image/png)".
    // Scans are often named after the patient, so the file's name shows only
    // with `withFileName` (verbose mode), and then only by its extension.
    static QString describeDocument(std::optional<qint64> id, const QString& mediaType, const QString& fileName,
                                    bool withFileName);

    static constexpr qsizetype kMaxBodyChars = 3000;
    static QString truncate(const QString& text);
    static QString formatBytes(qint64 bytes);
    static QString bodyKind(const std::optional<QString>& contentType);

private:
    static Json redactUnder(const std::string* key, const Json& value);
};

} // namespace orv
