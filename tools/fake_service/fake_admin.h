#pragma once
#include "fake_service.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace orv::fake {

class FakeSession;

struct FakeRole {
    qint64 id = 0;
    QString nameAr;
    std::optional<QString> nameEn;
    std::optional<QString> templateKey;
    QStringList permissions;
    bool isSystem = false;
};

struct FakeMember {
    qint64 userId = 0;
    QString fullName;
    QString phone;
    qint64 roleId = 0;
    bool isPhysician = false;
};

// The roles and staff routes of each clinic over one in-memory model. The
// caller is the signed-in user of the request, and what it may do follows
// its role in that clinic at the moment of the request: reading roles needs
// "clinic.manage_roles" or "clinic.manage_members", changing them
// "clinic.manage_roles", the staff routes "clinic.manage_members". A role
// holding "clinic.manage_roles" manages the clinic; no change may leave a
// clinic that had a managing role, or a member in one, without it.
class FakeAdministration {
public:
    FakeAdministration(FakeService& service, const FakeSession& session);

    // The permission catalogue ("domains") and templates every clinic answers.
    void setCatalogue(Json domains, Json templates);
    // The role's id is given by the model when it is 0; returns it.
    qint64 addRole(qint64 clinicId, FakeRole role);
    void addMember(qint64 clinicId, FakeMember member);
    // Moves a member to another role without any check; access follows at once.
    bool setMemberRole(qint64 clinicId, qint64 userId, qint64 roleId);

    Json rolesDocument(qint64 clinicId) const;
    std::optional<FakeMember> member(qint64 clinicId, qint64 userId) const;
    std::optional<FakeRole> role(qint64 clinicId, qint64 roleId) const;

private:
    struct Clinic {
        QList<FakeRole> roles;
        QList<FakeMember> members;
    };
    enum class Right { ReadRoles, ManageRoles, ManageMembers };

    std::optional<FakeAnswer> refuse(const FakeRequest& request, Right right) const;
    static std::optional<qint64> param(const FakeRequest& request, const char* name);
    const FakeRole* findRole(const Clinic& clinic, qint64 roleId) const;
    Json memberJson(const Clinic& clinic, const FakeMember& member) const;
    static bool manages(const FakeRole& role);
    // False when `after` leaves no managing role, or no member in one,
    // where `before` had it.
    static bool keepsManager(const Clinic& before, const Clinic& after);
    // Replaces the clinic with `after`, or the refusal when that loses its manager.
    static std::optional<FakeAnswer> commit(Clinic& clinic, Clinic after);

    FakeAnswer getRoles(const FakeRequest& request) const;
    FakeAnswer createRole(const FakeRequest& request);
    FakeAnswer updateRole(const FakeRequest& request);
    FakeAnswer deleteRole(const FakeRequest& request);
    FakeAnswer listMembers(const FakeRequest& request) const;
    FakeAnswer addMemberRoute(const FakeRequest& request);
    FakeAnswer changeRole(const FakeRequest& request);
    FakeAnswer removeMember(const FakeRequest& request);
    FakeAnswer controlMemberRole(const FakeRequest& request);

    const FakeSession* session_;
    Json domains_ = Json::array();
    Json templates_ = Json::array();
    QHash<qint64, Clinic> clinics_;
    qint64 nextRoleId_ = 1000;
    qint64 nextUserId_ = 5000;
};

// Per demo clinic: its accounts' roles as standard roles, the other
// standard roles, one custom role, and staff besides the accounts.
void addDemoAdministration(FakeAdministration& admin, const FakeSession& session);

} // namespace orv::fake
