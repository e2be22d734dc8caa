/*
 * Keeps typed preferences in an INI file as tagged text. Setters turn their value into text and
 * pass it to store(), which puts the tag in front and syncs the file. Getters go through typed(),
 * which checks and strips the tag, and then parse what is left. A wrong tag or unparsable text
 * therefore reads the same as a missing key.
 */
#include "core/platform/preference_store.h"

#include <QSettings>

namespace orv {

namespace {
// INI files keep only text, so each value carries its type in front of it:
// "b:" bool, "i:" integer, "d:" double, "s:" string, "l:" string list.
constexpr QChar kBool = u'b';
constexpr QChar kInt = u'i';
constexpr QChar kDouble = u'd';
constexpr QChar kString = u's';
constexpr QChar kList = u'l';
} // namespace

SettingsPreferenceStore::SettingsPreferenceStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

// Defined here, where QSettings is a complete type, as the unique_ptr needs it to delete the
// object.
SettingsPreferenceStore::~SettingsPreferenceStore() = default;

// After setInt(key, 42) the key holds [i, 42]: asking with the integer tag gives "42", asking with
// the string tag gives none.
std::optional<QVariant> SettingsPreferenceStore::typed(const QString& key, QChar tag) const
{
    const QVariant raw = settings_->value(key);
    if (!raw.isValid())
        return std::nullopt;
    // A list is stored as [tag, items...]; scalars as [tag, text].
    const QStringList parts = raw.toStringList();
    if (parts.isEmpty() || parts.front() != QString(tag))
        return std::nullopt;
    // An empty list is stored as the tag alone and comes back as an empty list, not as none.
    if (tag == kList)
        return QVariant(parts.mid(1));
    if (parts.size() != 2)
        return std::nullopt;
    return QVariant(parts.at(1));
}

std::optional<bool> SettingsPreferenceStore::getBool(const QString& key) const
{
    const auto v = typed(key, kBool);
    if (!v)
        return std::nullopt;
    const QString text = v->toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> SettingsPreferenceStore::getInt(const QString& key) const
{
    const auto v = typed(key, kInt);
    // Stays false when there is no value, so a missing key, bad text and an out-of-range number
    // all end in none.
    bool ok = false;
    const qint64 n = v ? v->toString().toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> SettingsPreferenceStore::getDouble(const QString& key) const
{
    const auto v = typed(key, kDouble);
    bool ok = false;
    const double n = v ? v->toString().toDouble(&ok) : 0;
    return ok ? std::optional<double>(n) : std::nullopt;
}

std::optional<QString> SettingsPreferenceStore::getString(const QString& key) const
{
    const auto v = typed(key, kString);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<QStringList> SettingsPreferenceStore::getStringList(const QString& key) const
{
    const auto v = typed(key, kList);
    return v ? std::optional<QStringList>(v->toStringList()) : std::nullopt;
}

// Looks at the key alone, so it can be true while the getter for a given type returns none.
bool SettingsPreferenceStore::contains(const QString& key) const { return settings_->contains(key); }

Result<void> SettingsPreferenceStore::store(const QString& key, QChar tag, const QVariant& value)
{
    QStringList parts{QString(tag)};
    if (tag == kList)
        parts += value.toStringList();
    else
        parts << value.toString();
    settings_->setValue(key, parts);
    // Forces the write now, so that status() can report its failure to this caller. The value set
    // above is not taken back on failure.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        return fail(writeFailed());
    return {};
}

Result<void> SettingsPreferenceStore::setBool(const QString& key, bool value)
{
    return store(key, kBool, value ? QStringLiteral("true") : QStringLiteral("false"));
}

Result<void> SettingsPreferenceStore::setInt(const QString& key, qint64 value)
{
    return store(key, kInt, QString::number(value));
}

Result<void> SettingsPreferenceStore::setDouble(const QString& key, double value)
{
    // 17 significant digits bring any finite double back exactly; 0.1 is stored as
    // 0.10000000000000001.
    return store(key, kDouble, QString::number(value, 'g', 17));
}

Result<void> SettingsPreferenceStore::setString(const QString& key, const QString& value)
{
    return store(key, kString, value);
}

Result<void> SettingsPreferenceStore::setStringList(const QString& key, const QStringList& value)
{
    return store(key, kList, value);
}

Result<void> SettingsPreferenceStore::remove(const QString& key)
{
    // QSettings also drops the keys nested below this one: removing "ui" takes "ui/theme" with it.
    settings_->remove(key);
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        return fail(writeFailed());
    return {};
}

} // namespace orv
