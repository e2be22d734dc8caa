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
    // "patient_id" alone: an event needs to know which patient, never their
    // age or gender.
    static Json patient(qint64 patientId);
};

// "platform", "app_version" and "environment" of every captured event.
Json analyticsBaseProperties(const QString& appVersion);

} // namespace orv
