/*
 * A lab test as it comes off the wire, before LabTestModelMapper makes it a LabTest.
 */
#pragma once
#include "core/json/json_view.h"

#include <QString>

#include <optional>

namespace orv {

struct LabTestModel {
    qint64 id = 0;
    QString name;
    std::optional<QString> code;

    static LabTestModel fromJson(const JsonView& json);
};

} // namespace orv
