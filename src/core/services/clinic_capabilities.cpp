/*
 * Decides which signing and sending actions are open to the user, each needing both the role's
 * permission and physician status.
 */
#include "core/services/clinic_capabilities.h"

namespace orv {

bool ClinicCapabilities::isCredentialBound(const QString& permission)
{
    static const QSet<QString> bound{QStringLiteral("prescription.sign"), QStringLiteral("report.sign"),
                                     QStringLiteral("referral.send"), QStringLiteral("lab.referral_send")};
    return bound.contains(permission);
}

bool ClinicCapabilities::canSignReport() const
{
    return isPhysician_ && has(QStringLiteral("report.sign"));
}

bool ClinicCapabilities::canSendReferral() const
{
    return isPhysician_ && has(QStringLiteral("referral.send"));
}

bool ClinicCapabilities::canSendLabReferral() const
{
    return isPhysician_ && has(QStringLiteral("lab.referral_send"));
}

bool ClinicCapabilities::blockedByCredential(const QString& permission) const
{
    // With "report.sign" granted and no physician status this is true; without the grant it is
    // false, because the role is then what is lacking.
    return !isPhysician_ && isCredentialBound(permission) && has(permission);
}

} // namespace orv
