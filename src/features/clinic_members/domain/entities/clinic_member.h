#pragma once
#include <QList>
#include <QString>

#include <optional>

namespace orv {

struct ClinicMember {
    // Identifies the member within a roster.
    qint64 userId = 0;
    QString fullName;
    QString phone;
    qint64 roleId = 0;
    QString roleNameAr;
    std::optional<QString> roleNameEn;
    bool isPhysician = false;
};

struct AddMemberResult {
    ClinicMember member;
    // False when the phone already belonged to an account, which joined the clinic.
    bool accountCreated = false;
};

// A role the staff pickers offer.
struct ClinicRoleOption {
    qint64 id = 0;
    QString nameAr;
    std::optional<QString> nameEn;
    bool managesClinic = false;
};

struct ClinicRoster {
    QList<ClinicMember> members;
    // Every role of the clinic, in the order of the roles document.
    QList<ClinicRoleOption> roleOptions;
};

} // namespace orv
