/*
 * Filters analytics properties down to a fixed list of top-level keys and builds the base
 * properties. Values are copied unchanged, so a caller must not put personal text under an allowed
 * key.
 */
#include "core/analytics/analytics_properties.h"

#include <QSet>

#include <utility>

namespace orv {

namespace {
// Every property that may leave the machine, with why it names nobody: ids
// stand for clinics and patients, never their names.
constexpr std::pair<const char*, const char*> kAllowedProperties[] = {
    {"platform", "the operating system's family"},
    {"app_version", "the client's version"},
    {"environment", "which service the build talks to"},
    {"role", "the user's role key in the clinic"},
    {"clinic_id", "the clinic's number"},
    {"clinic_count", "how many clinics the account has"},
    {"patient_id", "the patient's number"},
    {"screen", "where the event happened"},
    {"action", "what was done there"},
    {"error_type", "the kind of a failure"},
};

const QSet<QString>& allowedKeys()
{
    // Built once, on first use; the reasons in the table are for readers and do not enter the set.
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const auto& [key, why] : kAllowedProperties)
            out.insert(QString::fromLatin1(key));
        return out;
    }();
    return keys;
}
} // namespace

Json AnalyticsProperties::sanitize(const Json& properties)
{
    Json out = Json::object();
    if (!properties.is_object())
        return out;
    // A key outside the list is dropped without an error: {"screen": "home", "name": "x"} leaves
    // {"screen": "home"}.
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
