#include "core/analytics/analytics_properties.h"

#include <QSet>

namespace orv {

namespace {
const QSet<QString>& allowedKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("platform"),    QStringLiteral("app_version"),    QStringLiteral("environment"),
        QStringLiteral("role"),        QStringLiteral("clinic_id"),      QStringLiteral("clinic_name"),
        QStringLiteral("clinic_count"), QStringLiteral("patient_id"),    QStringLiteral("patient_age"),
        QStringLiteral("patient_gender"), QStringLiteral("screen"),      QStringLiteral("action"),
        QStringLiteral("error_type"),
    };
    return keys;
}
} // namespace

Json AnalyticsProperties::sanitize(const Json& properties)
{
    Json out = Json::object();
    if (!properties.is_object())
        return out;
    for (const auto& [key, value] : properties.items()) {
        if (allowedKeys().contains(toQString(key)))
            out[key] = value;
    }
    return out;
}

Json AnalyticsProperties::patient(qint64 patientId, std::optional<int> age, const std::optional<QString>& gender)
{
    Json out{{"patient_id", patientId}};
    if (age)
        out["patient_age"] = *age;
    const QString normalized = gender.value_or(QString()).trimmed().toLower();
    if (normalized == QLatin1String("male") || normalized == QLatin1String("female"))
        out["patient_gender"] = toStd(normalized);
    return out;
}

Json analyticsBaseProperties(const QString& appVersion)
{
    return Json{{"platform", "windows"}, {"app_version", toStd(appVersion)}, {"environment", "prod"}};
}

} // namespace orv
