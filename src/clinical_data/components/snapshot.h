#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv::clinical {

// One clinical property of a cached patient or visit. `value` is a JSON
// object, or none when the service sent none or hides it from this user.
struct PropertyValue {
    QString propertyKey;
    std::optional<Json> value;
    std::optional<QString> qualityTier;
    std::optional<QDateTime> recordedAt;
    bool readable = true;

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

namespace detail {
inline const PropertyValue* findProperty(const QList<PropertyValue>& list, const QString& key)
{
    for (const auto& p : list) {
        if (p.propertyKey == key)
            return &p;
    }
    return nullptr;
}
} // namespace detail

struct PatientSnapshot {
    qint64 patientId = 0;
    QList<PropertyValue> properties;

    // The first property with the key, or none.
    const PropertyValue* property(const QString& key) const { return detail::findProperty(properties, key); }
    friend bool operator==(const PatientSnapshot&, const PatientSnapshot&) = default;
};

struct VisitSnapshot {
    qint64 visitId = 0;
    QDateTime createdAt;
    QList<PropertyValue> properties;

    const PropertyValue* property(const QString& key) const { return detail::findProperty(properties, key); }
    friend bool operator==(const VisitSnapshot&, const VisitSnapshot&) = default;
};

} // namespace orv::clinical
