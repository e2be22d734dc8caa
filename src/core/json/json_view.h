#pragma once
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orv {

using Json = nlohmann::ordered_json;

// A field of outside JSON that is missing or of the wrong type. The message
// names the field's path, e.g. "items[2].dose: expected integer, got string".
class JsonFormatError : public std::runtime_error {
public:
    JsonFormatError(const QString& path, const QString& problem);
    const QString& path() const { return path_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString path_;
};

// Strict reader over a JSON value that remembers where it stands.
// Required readers throw JsonFormatError; opt* readers accept missing and
// null but still refuse a wrong type.
class JsonView {
public:
    explicit JsonView(const Json& value, QString path = {}) : value_(&value), path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool exists() const { return value_ != nullptr; }
    bool isNull() const { return !value_ || value_->is_null(); }
    bool has(std::string_view key) const;
    const Json& raw() const;

    JsonView operator[](std::string_view key) const;
    JsonView at(std::size_t index) const;

    QString string() const;
    std::optional<QString> optString() const;
    qint64 int64() const;
    std::optional<qint64> optInt64() const;
    // Integer or floating point.
    double number() const;
    std::optional<double> optNumber() const;
    bool boolean() const;
    std::optional<bool> optBoolean() const;

    JsonView object() const;
    std::vector<JsonView> array() const;
    std::optional<std::vector<JsonView>> optArray() const;

    [[noreturn]] void fail(const QString& problem) const;

private:
    JsonView(const Json* value, QString path) : value_(value), path_(std::move(path)) {}
    const Json& require(const char* expected) const;

    const Json* value_;
    QString path_;
};

// JSON type names as error messages spell them.
QString jsonTypeName(const Json& value);
inline bool isJsonInteger(const Json& v) { return v.is_number_integer(); }

QString toQString(const std::string& s);
std::string toStd(const QString& s);

} // namespace orv
