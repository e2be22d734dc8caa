#pragma once
#include "core/json/json_view.h"

#include <QString>

namespace orv {

// A lab as the service sends it. Reading throws JsonFormatError on a missing
// or mistyped required key.
struct LabModel {
    qint64 id = 0;
    QString name;
    // Missing or null reads as the empty text.
    QString phone;

    static LabModel fromJson(const JsonView& json);
};

} // namespace orv
