#pragma once
#include "core/json/json_view.h"

#include <QString>

#include <optional>

namespace orv {

// The only property keys that leave the machine, so no patient name or
// other personal text is ever sent.
class AnalyticsProperties {
public:
    // Keeps the allow-listed keys of an object; anything else gives {}.
    static Json sanitize(const Json& properties);
    // "patient_id", "patient_age" when known, "patient_gender" only for
    // "male" or "female" (trimmed, any case).
    static Json patient(qint64 patientId, std::optional<int> age, const std::optional<QString>& gender);
};

// "platform", "app_version" and "environment" of every captured event.
Json analyticsBaseProperties(const QString& appVersion);

} // namespace orv
