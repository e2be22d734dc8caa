/*
 * Offers typed key-value preferences behind one interface, with a file-backed store and an
 * in-memory one. The file-backed store funnels its setters through store() and its getters through
 * typed(), which agree on a type tag. The in-memory store does the same with put() and get(),
 * relying on the QVariant's own type instead. In both, writing a key replaces its old value,
 * whatever type that had.
 */
#pragma once
#include "core/error/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// Only declared, so users of this header do not pull in QSettings.
class QSettings;

namespace orv {

// The key-value preference store. Reads give none for a missing key or a
// value of another type; writes report a failure when nothing was stored.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // Getters do not convert between types: a number written with setInt reads as none through
    // getDouble.
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual std::optional<double> getDouble(const QString& key) const = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
    // Ignores the type, so it tells a missing key from one that holds another type.
    virtual bool contains(const QString& key) const = 0;

    virtual Result<void> setBool(const QString& key, bool value) = 0;
    virtual Result<void> setInt(const QString& key, qint64 value) = 0;
    virtual Result<void> setDouble(const QString& key, double value) = 0;
    virtual Result<void> setString(const QString& key, const QString& value) = 0;
    virtual Result<void> setStringList(const QString& key, const QStringList& value) = 0;
    // Removing a key that is not there is not an error in itself.
    virtual Result<void> remove(const QString& key) = 0;

    // The one failure both stores return for a write or a removal that did not succeed.
    static Failure writeFailed() { return {FailureKind::Cache, QStringLiteral("preference_write_failed")}; }
};

// QSettings over one INI file. Each value is stored with a type tag so that
// it reads back as the type it was written with.
class SettingsPreferenceStore final : public PreferenceStore {
public:
    explicit SettingsPreferenceStore(const QString& filePath);
    // Must stay out of line, because QSettings is incomplete here and the unique_ptr could not
    // delete it.
    ~SettingsPreferenceStore() override;

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<double> getDouble(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;
    std::optional<QStringList> getStringList(const QString& key) const override;
    bool contains(const QString& key) const override;

    Result<void> setBool(const QString& key, bool value) override;
    Result<void> setInt(const QString& key, qint64 value) override;
    Result<void> setDouble(const QString& key, double value) override;
    Result<void> setString(const QString& key, const QString& value) override;
    Result<void> setStringList(const QString& key, const QStringList& value) override;
    Result<void> remove(const QString& key) override;

private:
    // Gives the stored text or list items without the tag; none when the key is missing, the tag
    // differs or a scalar does not have exactly one item.
    std::optional<QVariant> typed(const QString& key, QChar tag) const;
    // Syncs to the file before returning, so every setter costs a file write.
    Result<void> store(const QString& key, QChar tag, const QVariant& value);

    std::unique_ptr<QSettings> settings_;
};

// Test double: values in memory; `failWrites` makes every write fail.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    // Reads are unaffected and keep answering with the values stored before.
    bool failWrites = false;

    std::optional<bool> getBool(const QString& key) const override { return get<bool>(key); }
    std::optional<qint64> getInt(const QString& key) const override { return get<qint64>(key); }
    std::optional<double> getDouble(const QString& key) const override { return get<double>(key); }
    std::optional<QString> getString(const QString& key) const override { return get<QString>(key); }
    std::optional<QStringList> getStringList(const QString& key) const override { return get<QStringList>(key); }
    bool contains(const QString& key) const override { return values_.contains(key); }

    Result<void> setBool(const QString& key, bool value) override { return put(key, value); }
    Result<void> setInt(const QString& key, qint64 value) override { return put(key, value); }
    Result<void> setDouble(const QString& key, double value) override { return put(key, value); }
    Result<void> setString(const QString& key, const QString& value) override { return put(key, value); }
    Result<void> setStringList(const QString& key, const QStringList& value) override { return put(key, value); }
    Result<void> remove(const QString& key) override
    {
        // Checked before the map is touched, so a failed removal leaves the value readable.
        if (failWrites)
            return fail(writeFailed());
        values_.remove(key);
        return {};
    }

private:
    template <typename T>
    std::optional<T> get(const QString& key) const
    {
        const auto it = values_.constFind(key);
        // The exact type is compared because value<T>() would convert: a qint64 1 would otherwise
        // read as the bool true.
        if (it == values_.cend() || it->metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return it->template value<T>();
    }
    template <typename T>
    Result<void> put(const QString& key, const T& value)
    {
        if (failWrites)
            return fail(writeFailed());
        // Keeps T as the variant's type, which get() compares; T must therefore be the same in a
        // setter and its getter.
        values_.insert(key, QVariant::fromValue(value));
        return {};
    }

    QHash<QString, QVariant> values_;
};

} // namespace orv
