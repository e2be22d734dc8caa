#include "core/analytics/analytics_properties.h"

#include <QSet>

namespace orv {

namespace {
const QSet<QString>& allowedKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("platform"),    QStringLiteral("app_version"),    QStringLiteral("environment"),
        QStringLiteral("role"),        QStringLiteral("clinic_id"),      QStringLiteral("clinic_name"),
        QStringLiteral("clinic_count"), QStringLiteral("patient_id"),    QStringLiteral("screen"),
        QStringLiteral("action"),      QStringLiteral("error_type"),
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

Json AnalyticsProperties::patient(qint64 patientId)
{
    return Json{{"patient_id", patientId}};
}

Json analyticsBaseProperties(const QString& appVersion)
{
    return Json{{"platform", "windows"}, {"app_version", toStd(appVersion)}, {"environment", "prod"}};
}

} // namespace orv
