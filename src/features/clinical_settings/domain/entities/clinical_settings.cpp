/*
 * Translates roles and relevance between wire texts and enums, and collects the granted roles and
 * collected keys out of a settings document. The two collectors keep the document's order and
 * return an empty list when nothing matches.
 */
#include "features/clinical_settings/domain/entities/clinical_settings.h"

namespace orv {

QString clinicRoleWireText(ClinicRole role)
{
    switch (role) {
    case ClinicRole::doctor: return QStringLiteral("doctor");
    case ClinicRole::medicalAssistant: return QStringLiteral("medical_assistant");
    case ClinicRole::secretary: return QStringLiteral("secretary");
    }
    // Reached only by a value outside the enum, which gives a null string.
    return {};
}

std::optional<ClinicRole> clinicRoleFromWire(const QString& text)
{
    // Searches through clinicRoleWireText, so the texts stand in one place for both directions.
    // The match is case-sensitive: "secretary" is found, "Secretary" is not.
    for (const ClinicRole role : kClinicRoles) {
        if (text == clinicRoleWireText(role))
            return role;
    }
    return std::nullopt;
}

PropertyRelevance propertyRelevanceFromWire(const QString& text)
{
    if (text == QLatin1String("universal"))
        return PropertyRelevance::universal;
    if (text == QLatin1String("specialty"))
        return PropertyRelevance::specialty;
    return PropertyRelevance::optional;
}

QList<ClinicRole> PermissionRow::grantedRoles() const
{
    QList<ClinicRole> out;
    // Only the grant counts here; a forced or non-default cell is listed too when it is granted.
    for (const RoleCell& c : cells) {
        if (c.granted)
            out.push_back(c.role);
    }
    return out;
}

QStringList ClinicalSettings::collectedKeys() const
{
    QStringList out;
    for (const CollectedStage& s : collectedStages) {
        for (const PropertyOffer& p : s.properties) {
            if (p.collected)
                out.push_back(p.propertyKey);
        }
    }
    return out;
}

} // namespace orv
