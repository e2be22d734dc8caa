#pragma once
#include "core/json/json_view.h"

#include <QString>

namespace orv {

// One contact as the service answers it; read only. Throws JsonFormatError
// for a missing or mistyped "id", "phone" or "name".
struct ContactModel {
    qint64 id = 0;
    QString phone;
    QString name;
    QString specialty;
    QString notes;
    QString source;

    static ContactModel fromJson(const JsonView& json);
};

} // namespace orv
