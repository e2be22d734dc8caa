#pragma once
#include <QList>
#include <QString>

#include <optional>

namespace orv::clinical {

// One component slot of a stage in a clinic's blueprint.
struct BlueprintComponent {
    QString componentId;
    int version = 1;
    QString propertyKey;
    QString collection;
    std::optional<QString> groupId;
};

// One stage of a clinic's blueprint; the order of the components is the
// order they are shown in.
struct BlueprintStage {
    QString stage;
    QString labelEn;
    QString labelAr;
    QList<BlueprintComponent> components;
};

} // namespace orv::clinical
