#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// The three fixed staff roles of the permission grids, in column order.
enum class ClinicRole { doctor, medicalAssistant, secretary };

inline constexpr ClinicRole kClinicRoles[] = {ClinicRole::doctor, ClinicRole::medicalAssistant, ClinicRole::secretary};

QString clinicRoleWireText(ClinicRole role);
// Exactly one of the three wire texts; anything else is no role.
std::optional<ClinicRole> clinicRoleFromWire(const QString& text);

// Why a property is offered: "universal", "specialty", anything else optional.
enum class PropertyRelevance { universal, specialty, optional };
PropertyRelevance propertyRelevanceFromWire(const QString& text);

struct PropertyOffer {
    QString propertyKey;
    QString labelEn, labelAr;
    QString descriptionEn, descriptionAr;
    bool collected = false;
    PropertyRelevance relevance = PropertyRelevance::optional;
};

struct CollectedStage {
    QString stage;
    QString labelEn, labelAr;
    QList<PropertyOffer> properties;
};

struct RoleCell {
    ClinicRole role = ClinicRole::doctor;
    bool granted = false;
    // In the service's defaults; a clinic only narrows them.
    bool isDefault = false;
    // Fixed for this role.
    bool forced = false;
};

struct PermissionRow {
    QString key;
    QString labelEn, labelAr;
    QString descriptionEn, descriptionAr;
    QList<RoleCell> cells;

    // The roles of the granted cells, in cell order.
    QList<ClinicRole> grantedRoles() const;
};

// One clinic's settings document, as every request answers it.
struct ClinicalSettings {
    bool inheritsDefaults = true;
    QList<CollectedStage> collectedStages;
    QList<PermissionRow> stageRows;
    QList<PermissionRow> collectionRows;

    // The collected properties' keys through the stages in order (a key
    // offered in two stages is listed twice).
    QStringList collectedKeys() const;
};

} // namespace orv
