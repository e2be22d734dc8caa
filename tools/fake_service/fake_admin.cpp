/*
 * Answers the role and staff routes of each clinic from in-memory lists of roles and members.
 * Every handler but the control one starts with refuse(), which finds the signed-in user's role in
 * the clinic of the path; the handlers read the clinic id unchecked after it passes. Changes that
 * could cost a clinic its manager are made on a copy and handed to commit(), which stores the copy
 * or answers 409. Successful role routes answer the whole roles document, built anew from the
 * model.
 */
#include "fake_admin.h"

#include "fake_session.h"

#include <QRegularExpression>

namespace orv::fake {

namespace {

// These keys decide access in refuse(), and the first also marks a role as managing the clinic, so
// they must match the strings stored in the roles' permissions.
const QString kManageRoles = QStringLiteral("clinic.manage_roles");
const QString kManageMembers = QStringLiteral("clinic.manage_members");

// Absent text becomes JSON null, not an empty string.
Json textOrNull(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(); }

// Starting from an explicit array makes an empty list come out as [] instead of null.
Json stringArray(const QStringList& list)
{
    Json out = Json::array();
    for (const auto& s : list)
        out.push_back(toStd(s));
    return out;
}

// Accepts a plus sign, a first digit that is not 0 and 7 to 14 more digits, so 8 to 15 digits in
// all, without spaces or dashes.
bool fakeAdminIsE164(const QString& phone)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+[1-9][0-9]{7,14}$"));
    return pattern.match(phone).hasMatch();
}

// "name_ar", an optional "name_en" and "permissions" of a role body.
struct RoleBody {
    // Trimmed and never empty once readRoleBody() has returned the body.
    QString nameAr;
    // Absent from the body: an update keeps the stored English name.
    bool namesEnglish = false;
    // Empty while namesEnglish is true means that the request clears the English name.
    std::optional<QString> nameEn;
    // Holds only keys of the catalogue, each once.
    QStringList permissions;
};

// Reads the body all or nothing: a missing field, a wrong type or one permission outside `known`
// yields no result, which the callers answer with 400.
std::optional<RoleBody> readRoleBody(const Json& body, const QStringList& known)
{
    if (!body.is_object() || !body.contains("name_ar") || !body["name_ar"].is_string() ||
        !body.contains("permissions") || !body["permissions"].is_array())
        return std::nullopt;
    RoleBody out;
    out.nameAr = toQString(body["name_ar"].get<std::string>()).trimmed();
    if (out.nameAr.isEmpty())
        return std::nullopt;
    if (body.contains("name_en")) {
        // A null "name_en" is refused too; a client clears the name by sending an empty string.
        if (!body["name_en"].is_string())
            return std::nullopt;
        out.namesEnglish = true;
        // A name of blanks only trims to nothing and is dropped, while namesEnglish stays true, so
        // an update erases the stored name instead of keeping it.
        out.nameEn = toQString(body["name_en"].get<std::string>()).trimmed();
        if (out.nameEn->isEmpty())
            out.nameEn.reset();
    }
    for (const auto& p : body["permissions"]) {
        if (!p.is_string() || !known.contains(toQString(p.get<std::string>())))
            return std::nullopt;
        out.permissions.append(toQString(p.get<std::string>()));
    }
    // Repeated keys are merged, not refused.
    out.permissions.removeDuplicates();
    return out;
}

// Flattens the permission keys of all domains into one list. With an empty catalogue the list is
// empty, and then only a role body without permissions is accepted.
QStringList catalogueKeys(const Json& domains)
{
    QStringList keys;
    for (const auto& d : domains) {
        for (const auto& p : d.value("permissions", Json::array()))
            keys.append(toQString(p.value("key", std::string())));
    }
    return keys;
}

} // namespace

// The route handlers capture this object and the session is kept as a plain pointer, so both must
// stay alive, and this object in place, for as long as the service can call the routes.
FakeAdministration::FakeAdministration(FakeService& service, const FakeSession& session) : session_(&session)
{
    const QString roles = QStringLiteral("/{clinicId}/settings/roles/");
    const QString role = QStringLiteral("/{clinicId}/settings/roles/{roleId}/");
    const QString members = QStringLiteral("/{clinicId}/settings/members/");
    const QString member = QStringLiteral("/{clinicId}/settings/members/{userId}/");
    service.route(QStringLiteral("GET"), roles, [this](const FakeRequest& r) { return getRoles(r); });
    service.route(QStringLiteral("POST"), roles, [this](const FakeRequest& r) { return createRole(r); });
    service.route(QStringLiteral("PUT"), role, [this](const FakeRequest& r) { return updateRole(r); });
    service.route(QStringLiteral("DELETE"), role, [this](const FakeRequest& r) { return deleteRole(r); });
    service.route(QStringLiteral("GET"), members, [this](const FakeRequest& r) { return listMembers(r); });
    service.route(QStringLiteral("POST"), members, [this](const FakeRequest& r) { return addMemberRoute(r); });
    service.route(QStringLiteral("PUT"), QStringLiteral("/{clinicId}/settings/members/{userId}/role/"),
                  [this](const FakeRequest& r) { return changeRole(r); });
    service.route(QStringLiteral("DELETE"), member, [this](const FakeRequest& r) { return removeMember(r); });
    // {"clinic_id", "user_id", "role_id" or "role_name_en"}
    service.control(QStringLiteral("POST"), QStringLiteral("member-role"),
                    [this](const FakeRequest& r) { return controlMemberRole(r); });
}

// Role bodies are checked against the catalogue held at the time of the request. Roles stored
// earlier or through addRole() are not checked against it.
void FakeAdministration::setCatalogue(Json domains, Json templates)
{
    domains_ = std::move(domains);
    templates_ = std::move(templates);
}

qint64 FakeAdministration::addRole(qint64 clinicId, FakeRole role)
{
    if (role.id == 0)
        role.id = ++nextRoleId_;
    // Keeps generated ids above every id given by hand. The counter starts at 1000, so the first
    // generated id is 1001; after a role with id 2000 the next is 2001, while a role with id 5
    // changes nothing.
    nextRoleId_ = std::max(nextRoleId_, role.id);
    // The first role or member added for a clinic creates its entry.
    clinics_[clinicId].roles.append(role);
    return role.id;
}

void FakeAdministration::addMember(qint64 clinicId, FakeMember member)
{
    // Same rule as for roles, so an id given to a new member is higher than that of every member
    // added here.
    nextUserId_ = std::max(nextUserId_, member.userId);
    clinics_[clinicId].members.append(std::move(member));
}

bool FakeAdministration::setMemberRole(qint64 clinicId, qint64 userId, qint64 roleId)
{
    // find() rather than operator[] keeps an unknown clinic from being created by a failed move.
    // An unknown role or user also returns false and changes nothing.
    auto it = clinics_.find(clinicId);
    if (it == clinics_.end() || !findRole(*it, roleId))
        return false;
    for (auto& m : it->members) {
        if (m.userId == userId) {
            m.roleId = roleId;
            return true;
        }
    }
    return false;
}

// Returns a copy, so later changes to the model do not show in it. An unknown clinic reads as one
// without members.
std::optional<FakeMember> FakeAdministration::member(qint64 clinicId, qint64 userId) const
{
    for (const auto& m : clinics_.value(clinicId).members) {
        if (m.userId == userId)
            return m;
    }
    return std::nullopt;
}

std::optional<FakeRole> FakeAdministration::role(qint64 clinicId, qint64 roleId) const
{
    // findRole() points into this local copy, so the role itself is copied out before the function
    // returns.
    const Clinic clinic = clinics_.value(clinicId);
    const FakeRole* r = findRole(clinic, roleId);
    return r ? std::optional(*r) : std::nullopt;
}

// The pointer leads into the clinic's own list and holds only until that list changes or goes
// away.
const FakeRole* FakeAdministration::findRole(const Clinic& clinic, qint64 roleId) const
{
    for (const auto& r : clinic.roles) {
        if (r.id == roleId)
            return &r;
    }
    return nullptr;
}

bool FakeAdministration::manages(const FakeRole& role) { return role.permissions.contains(kManageRoles); }

// Compares two facts separately: whether some role manages the clinic, and whether some member has
// such a role. Moving the last member out of the managing role keeps the first but loses the
// second, so it returns false. A clinic that lacked either before is not held to it.
bool FakeAdministration::keepsManager(const Clinic& before, const Clinic& after)
{
    auto managingRoles = [](const Clinic& c) {
        return std::any_of(c.roles.cbegin(), c.roles.cend(), [](const FakeRole& r) { return manages(r); });
    };
    // A member whose role id matches no role of the clinic does not count as a manager.
    auto managingMembers = [](const Clinic& c) {
        return std::any_of(c.members.cbegin(), c.members.cend(), [&](const FakeMember& m) {
            return std::any_of(c.roles.cbegin(), c.roles.cend(),
                               [&](const FakeRole& r) { return r.id == m.roleId && manages(r); });
        });
    };
    if (managingRoles(before) && !managingRoles(after))
        return false;
    return !(managingMembers(before) && !managingMembers(after));
}

// The check comes before the assignment, so a refused change leaves the clinic exactly as it was.
// No value returned means the change was stored.
std::optional<FakeAnswer> FakeAdministration::commit(Clinic& clinic, Clinic after)
{
    if (!keepsManager(clinic, after))
        return FakeAnswer::error(409, "CLINIC_LAST_MANAGER");
    clinic = std::move(after);
    return std::nullopt;
}

// A missing parameter reads as empty text, which fails to parse just like letters do, so both give
// no value.
std::optional<qint64> FakeAdministration::param(const FakeRequest& request, const char* name)
{
    bool ok = false;
    const qint64 value = request.params.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Returns the answer to send when the caller may not go on, or nothing when it may. A failed
// sign-in gives the session's own error; everything after that is a 403.
std::optional<FakeAnswer> FakeAdministration::refuse(const FakeRequest& request, Right right) const
{
    const auto user = session_->authenticate(request);
    if (!user)
        return user.error();
    const auto clinicId = param(request, "clinicId");
    // A malformed clinic id, a caller who is not a member and a role that no longer exists all end
    // in an empty permission list, and so in 403. Passing therefore proves that the clinic id
    // parsed and that the clinic has an entry.
    const auto caller = clinicId ? member(*clinicId, *user) : std::nullopt;
    const auto callerRole = caller ? role(*clinicId, caller->roleId) : std::nullopt;
    const QStringList held = callerRole ? callerRole->permissions : QStringList();
    bool allowed = false;
    switch (right) {
    case Right::ReadRoles: allowed = held.contains(kManageRoles) || held.contains(kManageMembers); break;
    case Right::ManageRoles: allowed = held.contains(kManageRoles); break;
    case Right::ManageMembers: allowed = held.contains(kManageMembers); break;
    }
    if (!allowed)
        return FakeAnswer::error(403, "PERMISSION_DENIED");
    return std::nullopt;
}

// An unknown clinic gives an empty role list, still with the shared catalogue and templates.
Json FakeAdministration::rolesDocument(qint64 clinicId) const
{
    const Clinic clinic = clinics_.value(clinicId);
    Json roles = Json::array();
    for (const auto& r : clinic.roles) {
        // Counted afresh for each role, so the number follows member changes without a stored
        // counter.
        const auto count = std::count_if(clinic.members.cbegin(), clinic.members.cend(),
                                         [&](const FakeMember& m) { return m.roleId == r.id; });
        roles.push_back(Json{{"id", r.id},
                             {"name_ar", toStd(r.nameAr)},
                             {"name_en", textOrNull(r.nameEn)},
                             {"template_key", textOrNull(r.templateKey)},
                             {"permissions", stringArray(r.permissions)},
                             {"is_system", r.isSystem},
                             {"member_count", qint64(count)},
                             {"manages_clinic", manages(r)}});
    }
    return Json{{"roles", roles}, {"domains", domains_}, {"templates", templates_}};
}

// The model keeps one name per member, sent as both the full and the English name. If the role is
// not found, its Arabic name is empty and its English name null.
Json FakeAdministration::memberJson(const Clinic& clinic, const FakeMember& m) const
{
    const FakeRole* r = findRole(clinic, m.roleId);
    return Json{{"user_id", m.userId},
                {"full_name", toStd(m.fullName)},
                {"full_name_ar", nullptr},
                {"full_name_en", toStd(m.fullName)},
                {"phone", toStd(m.phone)},
                {"role_id", m.roleId},
                {"role_name_ar", r ? toStd(r->nameAr) : std::string()},
                {"role_name_en", r ? textOrNull(r->nameEn) : Json()},
                {"is_physician", m.isPhysician}};
}

FakeAnswer FakeAdministration::getRoles(const FakeRequest& request) const
{
    if (auto refused = refuse(request, Right::ReadRoles))
        return *refused;
    return FakeAnswer::json(200, rolesDocument(*param(request, "clinicId")));
}

// Adds to the clinic directly, without commit(), since one more role cannot take a manager away.
FakeAnswer FakeAdministration::createRole(const FakeRequest& request)
{
    if (auto refused = refuse(request, Right::ManageRoles))
        return *refused;
    const auto body = readRoleBody(request.json, catalogueKeys(domains_));
    if (!body)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 clinicId = *param(request, "clinicId");
    // Id 0 lets addRole() number the role, which has no template and is not a system role.
    addRole(clinicId, FakeRole{0, body->nameAr, body->nameEn, std::nullopt, body->permissions, false});
    return FakeAnswer::json(201, rolesDocument(clinicId));
}

FakeAnswer FakeAdministration::updateRole(const FakeRequest& request)
{
    if (auto refused = refuse(request, Right::ManageRoles))
        return *refused;
    const qint64 clinicId = *param(request, "clinicId");
    // The entry already exists, because refuse() found the caller among its members. Being a
    // reference, it shows the new state once commit() has stored it.
    Clinic& clinic = clinics_[clinicId];
    const auto roleId = param(request, "roleId");
    if (!roleId || !findRole(clinic, *roleId))
        return FakeAnswer::error(404, "ROLE_NOT_FOUND");
    const auto body = readRoleBody(request.json, catalogueKeys(domains_));
    if (!body)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // The edit is made on a copy so that commit() can compare it with the untouched clinic.
    Clinic after = clinic;
    for (auto& r : after.roles) {
        if (r.id == *roleId) {
            r.nameAr = body->nameAr;
            if (body->namesEnglish)
                r.nameEn = body->nameEn;
            // The list replaces the old one rather than adding to it. Leaving
            // "clinic.manage_roles" out of the only managing role makes commit() answer 409.
            r.permissions = body->permissions;
        }
    }
    if (auto refused = commit(clinic, std::move(after)))
        return *refused;
    return FakeAnswer::json(200, rolesDocument(clinicId));
}

FakeAnswer FakeAdministration::deleteRole(const FakeRequest& request)
{
    if (auto refused = refuse(request, Right::ManageRoles))
        return *refused;
    const qint64 clinicId = *param(request, "clinicId");
    Clinic& clinic = clinics_[clinicId];
    const auto roleId = param(request, "roleId");
    if (!roleId || !findRole(clinic, *roleId))
        return FakeAnswer::error(404, "ROLE_NOT_FOUND");
    // Members must be moved to another role first, so no member is left with a deleted role id.
    // The caller's own role always has at least the caller in it and is refused here.
    if (std::any_of(clinic.members.cbegin(), clinic.members.cend(),
                    [&](const FakeMember& m) { return m.roleId == *roleId; }))
        return FakeAnswer::error(409, "ROLE_IN_USE");
    Clinic after = clinic;
    after.roles.removeIf([&](const FakeRole& r) { return r.id == *roleId; });
    if (auto refused = commit(clinic, std::move(after)))
        return *refused;
    return FakeAnswer::json(200, rolesDocument(clinicId));
}

FakeAnswer FakeAdministration::listMembers(const FakeRequest& request) const
{
    if (auto refused = refuse(request, Right::ManageMembers))
        return *refused;
    const Clinic clinic = clinics_.value(*param(request, "clinicId"));
    Json out = Json::array();
    for (const auto& m : clinic.members)
        out.push_back(memberJson(clinic, m));
    return FakeAnswer::json(200, out);
}

// Adds a staff member by phone: a session account with that number is linked under its own id,
// otherwise the member gets a new id.
FakeAnswer FakeAdministration::addMemberRoute(const FakeRequest& request)
{
    if (auto refused = refuse(request, Right::ManageMembers))
        return *refused;
    const auto phone = request.jsonText("phone");
    const auto fullName = request.jsonText("full_name");
    const Json& body = request.json;
    // The name is required even when an account is found and its own name may replace it.
    if (!phone || !fakeAdminIsE164(*phone) || !fullName || fullName->trimmed().isEmpty() || !body.contains("role_id") ||
        !body["role_id"].is_number_integer())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 clinicId = *param(request, "clinicId");
    Clinic& clinic = clinics_[clinicId];
    const qint64 roleId = body["role_id"].get<qint64>();
    if (!findRole(clinic, roleId))
        return FakeAnswer::error(404, "ROLE_NOT_FOUND");

    // The record is copied out of the loop. If several accounts share the number, the last one is
    // used.
    std::optional<FakeSession::UserRecord> account;
    for (const auto& u : session_->users()) {
        if (u.phone == *phone)
            account = u;
    }
    for (const auto& m : clinic.members) {
        // The id is compared as well as the phone, since a member's stored number may differ from
        // that of the account.
        if (m.phone == *phone || (account && m.userId == account->id))
            return FakeAnswer::error(409, "MEMBER_ALREADY_EXISTS");
    }
    FakeMember added{0, fullName->trimmed(), *phone, roleId, false};
    if (account) {
        added.userId = account->id;
        // The account's name wins over the one in the request, which remains only when the account
        // has none.
        added.fullName = toQString(account->account.value("full_name", toStd(added.fullName)));
        added.isPhysician = account->account.value("is_physician", false);
    } else {
        // Without added members of a higher id, the first new one is 5001.
        added.userId = ++nextUserId_;
    }
    clinic.members.append(added);
    // "account_created" is true exactly when no session account had the number.
    return FakeAnswer::json(201, Json{{"member", memberJson(clinic, added)}, {"account_created", !account}});
}

// Checks the body first, then the member, then the role, so a request wrong in several ways gets
// the first of these errors.
FakeAnswer FakeAdministration::changeRole(const FakeRequest& request)
{
    if (auto refused = refuse(request, Right::ManageMembers))
        return *refused;
    const qint64 clinicId = *param(request, "clinicId");
    Clinic& clinic = clinics_[clinicId];
    const Json& body = request.json;
    if (!body.is_object() || !body.contains("role_id") || !body["role_id"].is_number_integer())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 roleId = body["role_id"].get<qint64>();
    const auto userId = param(request, "userId");
    if (!userId || !member(clinicId, *userId))
        return FakeAnswer::error(404, "MEMBER_NOT_FOUND");
    if (!findRole(clinic, roleId))
        return FakeAnswer::error(404, "ROLE_NOT_FOUND");
    // Moving the only member of a managing role to one that does not manage is refused by
    // commit(), also when callers move themselves.
    Clinic after = clinic;
    for (auto& m : after.members) {
        if (m.userId == *userId)
            m.roleId = roleId;
    }
    if (auto refused = commit(clinic, std::move(after)))
        return *refused;
    // Read again after commit(), so the answer carries the new role.
    return FakeAnswer::json(200, memberJson(clinic, *member(clinicId, *userId)));
}

FakeAnswer FakeAdministration::removeMember(const FakeRequest& request)
{
    if (auto refused = refuse(request, Right::ManageMembers))
        return *refused;
    const qint64 clinicId = *param(request, "clinicId");
    Clinic& clinic = clinics_[clinicId];
    const auto userId = param(request, "userId");
    if (!userId || !member(clinicId, *userId))
        return FakeAnswer::error(404, "MEMBER_NOT_FOUND");
    Clinic after = clinic;
    // Only the membership goes; the role stays and its member count drops. Removing the last
    // managing member is refused by commit() below.
    after.members.removeIf([&](const FakeMember& m) { return m.userId == *userId; });
    if (auto refused = commit(clinic, std::move(after)))
        return *refused;
    return FakeAnswer::json(204, Json());
}

// Sets a role for test control without refuse() or commit(), so it needs no signed-in caller and
// can leave a clinic without a manager. The clinic comes from the body, not from the path.
FakeAnswer FakeAdministration::controlMemberRole(const FakeRequest& request)
{
    const Json& j = request.json;
    for (const char* key : {"clinic_id", "user_id"}) {
        // Checking the object type here, before any key is read, also covers the reads after the
        // loop.
        if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
    }
    const qint64 clinicId = j["clinic_id"].get<qint64>();
    // A role by its id, or by its English name for callers that cannot know the ids.
    std::optional<qint64> roleId;
    // An integer "role_id" wins when both are sent; the name is then ignored.
    if (j.contains("role_id") && j["role_id"].is_number_integer()) {
        roleId = j["role_id"].get<qint64>();
    } else if (j.contains("role_name_en") && j["role_name_en"].is_string()) {
        const QString name = toQString(j["role_name_en"].get<std::string>());
        // The name must match exactly, and a role without an English name never matches. Among
        // roles of the same name the last one is taken.
        for (const FakeRole& r : clinics_.value(clinicId).roles)
            if (r.nameEn == name)
                roleId = r.id;
    }
    // An unknown name or clinic leaves no id and gives 400, whereas an unknown "role_id" gets as
    // far as setMemberRole() and gives 404.
    if (!roleId)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    if (!setMemberRole(clinicId, j["user_id"].get<qint64>(), *roleId))
        return FakeAnswer::error(404, "MEMBER_NOT_FOUND");
    return FakeAnswer::json(200, Json::object());
}

} // namespace orv::fake
