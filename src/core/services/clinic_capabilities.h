#pragma once
#include <QSet>
#include <QString>

namespace orv {

// What the user's role may do in the selected clinic, and whether the user
// holds a physician's credentials.
class ClinicCapabilities {
public:
    ClinicCapabilities() = default;
    ClinicCapabilities(QSet<QString> permissions, bool isPhysician)
        : permissions_(std::move(permissions)), isPhysician_(isPhysician) {}

    const QSet<QString>& permissions() const { return permissions_; }
    bool isPhysician() const { return isPhysician_; }

    bool has(const QString& permission) const { return permissions_.contains(permission); }
    bool canSignReport() const;
    bool canSendReferral() const;
    bool canSendLabReferral() const;
    // The role grants a credential-bound permission that the user cannot use
    // without a physician's licence on file.
    bool blockedByCredential(const QString& permission) const;

    static bool isCredentialBound(const QString& permission);

    friend bool operator==(const ClinicCapabilities&, const ClinicCapabilities&) = default;

private:
    QSet<QString> permissions_;
    bool isPhysician_ = false;
};

} // namespace orv
