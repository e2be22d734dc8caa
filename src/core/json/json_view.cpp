/*
 * Reads a parsed JSON tree through light views, each a pointer to one node plus the path text that
 * led to it. Stepping to an absent key or past the end of an array gives a view with a null
 * pointer, so absence is reported by the reader that needs the value, under the full path. Typed
 * readers pass through require, which refuses missing and null, then check the type themselves and
 * throw through fail. The optional readers turn missing or null into nullopt and otherwise hand
 * over to the strict one. Views point into the tree and copy none of it, so the tree must outlive
 * them unchanged.
 */
#include "core/json/json_view.h"

namespace orv {

QString toQString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string toStd(const QString& s) { return s.toStdString(); }

// An empty path is shown as "$" in the message alone; path() still returns the empty text.
JsonFormatError::JsonFormatError(const QString& path, const QString& problem)
    : std::runtime_error(QString((path.isEmpty() ? QStringLiteral("$") : path) + QStringLiteral(": ") + problem).toStdString()),
      path_(path)
{
}

QString jsonTypeName(const Json& v)
{
    if (v.is_null()) return QStringLiteral("null");
    if (v.is_boolean()) return QStringLiteral("boolean");
    // True for signed and unsigned integers alike, so the float test below sees just the remaining
    // numbers.
    if (v.is_number_integer()) return QStringLiteral("integer");
    if (v.is_number_float()) return QStringLiteral("number");
    if (v.is_string()) return QStringLiteral("string");
    if (v.is_array()) return QStringLiteral("array");
    if (v.is_object()) return QStringLiteral("object");
    return QStringLiteral("value");
}

void JsonView::fail(const QString& problem) const { throw JsonFormatError(path_, problem); }

// A key whose value is null still counts as present, so has can be true where the child's isNull
// is true too.
bool JsonView::has(std::string_view key) const
{
    return value_ && value_->is_object() && value_->contains(key);
}

const Json& JsonView::raw() const
{
    // Unlike require, this lets a JSON null through and refuses just a missing value.
    if (!value_)
        fail(QStringLiteral("missing"));
    return *value_;
}

// A missing or null parent yields a missing child, so view["a"]["b"] can be chained and a strict
// read at the end fails as "a.b: missing". A parent of another type throws at once, under the
// parent's own path.
JsonView JsonView::operator[](std::string_view key) const
{
    const auto name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    const QString childPath = path_.isEmpty() ? name : path_ + QLatin1Char('.') + name;
    if (!value_ || !value_->is_object()) {
        if (value_ && !value_->is_null())
            fail(QStringLiteral("expected object, got ") + jsonTypeName(*value_));
        return JsonView(static_cast<const Json*>(nullptr), childPath);
    }
    auto it = value_->find(key);
    // The address is that of the node inside the tree, so the child view stays valid after this
    // iterator is gone.
    return JsonView(it == value_->end() ? nullptr : &*it, childPath);
}

// Stricter than operator[]: a missing or null array throws here. An index past the end gives a
// missing view instead, so at(2) on a two-element "items" returns one with the path "items[2]".
JsonView JsonView::at(std::size_t index) const
{
    const QString childPath = path_ + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    const Json& a = require("array");
    if (!a.is_array())
        fail(QStringLiteral("expected array, got ") + jsonTypeName(a));
    if (index >= a.size())
        return JsonView(static_cast<const Json*>(nullptr), childPath);
    return JsonView(&a[index], childPath);
}

// The expected name serves just the message for null; checking the real type is left to the
// caller.
const Json& JsonView::require(const char* expected) const
{
    if (!value_)
        fail(QStringLiteral("missing"));
    if (value_->is_null())
        fail(QStringLiteral("expected %1, got null").arg(QLatin1String(expected)));
    return *value_;
}

QString JsonView::string() const
{
    const Json& v = require("string");
    if (!v.is_string())
        fail(QStringLiteral("expected string, got ") + jsonTypeName(v));
    return toQString(v.get_ref<const std::string&>());
}

std::optional<QString> JsonView::optString() const
{
    if (isNull())
        return std::nullopt;
    return string();
}

qint64 JsonView::int64() const
{
    // A value written as 2.0 is held as a float and is refused, even though it is whole.
    const Json& v = require("integer");
    if (!v.is_number_integer())
        fail(QStringLiteral("expected integer, got ") + jsonTypeName(v));
    // The parser keeps non-negative integers as unsigned 64-bit, so 9223372036854775808 would turn
    // negative in the conversion below without this check.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        fail(QStringLiteral("integer out of range"));
    return v.get<qint64>();
}

std::optional<qint64> JsonView::optInt64() const
{
    if (isNull())
        return std::nullopt;
    return int64();
}

double JsonView::number() const
{
    const Json& v = require("number");
    // Integers are accepted too; beyond 2^53 the conversion to double may round them.
    if (!v.is_number())
        fail(QStringLiteral("expected number, got ") + jsonTypeName(v));
    return v.get<double>();
}

std::optional<double> JsonView::optNumber() const
{
    if (isNull())
        return std::nullopt;
    return number();
}

bool JsonView::boolean() const
{
    const Json& v = require("boolean");
    if (!v.is_boolean())
        fail(QStringLiteral("expected boolean, got ") + jsonTypeName(v));
    return v.get<bool>();
}

std::optional<bool> JsonView::optBoolean() const
{
    if (isNull())
        return std::nullopt;
    return boolean();
}

// Returns a copy of this view once the type is proved. Calling it first makes a missing or null
// parent an error, which operator[] would let pass.
JsonView JsonView::object() const
{
    const Json& v = require("object");
    if (!v.is_object())
        fail(QStringLiteral("expected object, got ") + jsonTypeName(v));
    return *this;
}

// Element types are not checked here: a null element becomes a view whose isNull is true, and an
// empty array gives an empty vector.
std::vector<JsonView> JsonView::array() const
{
    const Json& v = require("array");
    if (!v.is_array())
        fail(QStringLiteral("expected array, got ") + jsonTypeName(v));
    std::vector<JsonView> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(JsonView(&v[i], path_ + QLatin1Char('[') + QString::number(i) + QLatin1Char(']')));
    return out;
}

// Keeps an absent list (nullopt) apart from one that was sent empty.
std::optional<std::vector<JsonView>> JsonView::optArray() const
{
    if (isNull())
        return std::nullopt;
    return array();
}

} // namespace orv
