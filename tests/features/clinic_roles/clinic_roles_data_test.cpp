/*
 * Checks how the clinic's roles document becomes ClinicRolesData and how the repository exchanges
 * it with a local test service. The model tests parse edited copies of the demo document or build
 * the data by hand, with no request involved. The repository tests go through an
 * AdminServiceStack: an operation is awaited, then its result, and where it matters the service's
 * request log, is compared with what is expected. Reads and writes share one result type, since a
 * successful write also answers with the whole document. Rows of a table share one stack, so what
 * an earlier row changed is still there for the later ones.
 */
#include "features/clinic_roles/data/models/clinic_roles_model.h"

#include "admin_service_stack.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

// The document is returned by value, so it outlives the stack built here and a test may edit it
// freely.
Json demoDocument()
{
    AdminServiceStack stack;
    return stack.admin.rolesDocument(11);
}

// The role id of the clinic's role whose English name is given.
qint64 roleNamed(const fake::FakeAdministration& admin, qint64 clinic, const char* nameEn)
{
    // Kept in a named constant so that the references taken in the loop stay valid until the
    // function returns.
    const Json document = admin.rolesDocument(clinic);
    for (const auto& r : document["roles"]) {
        if (r["name_en"] == nameEn)
            return r["id"].get<qint64>();
    }
    // 0 stands for "no such role", which callers compare against. With two roles of the same
    // English name the first in document order wins.
    return 0;
}

} // namespace

TEST(ClinicRolesModelTest, ReadsTheDocumentWithOptionalNamesAndCollapsedPermissions)
{
    Json doc = demoDocument();
    // The repeated "report.read" must collapse onto its first place: three entries become
    // report.read, patient.read_profile. That order is also not alphabetical, so a parser that
    // sorted the keys would fail here.
    doc["roles"][0]["permissions"] = Json::array({"report.read", "patient.read_profile", "report.read"});
    doc["roles"][0].erase("name_en");
    doc["roles"][1]["template_key"] = nullptr;

    const ClinicRolesData data = ClinicRolesModel::fromJson(doc);
    ASSERT_EQ(data.roles.size(), qsizetype(doc["roles"].size()));
    EXPECT_EQ(data.roles[0].permissions, QStringList({QStringLiteral("report.read"), QStringLiteral("patient.read_profile")}));
    // An erased key and a null value must both end as an empty optional: name_en was removed from
    // the first role, template_key set to null in the second.
    EXPECT_FALSE(data.roles[0].nameEn);
    EXPECT_FALSE(data.roles[1].templateKey);
    EXPECT_EQ(data.domains.size(), qsizetype(doc["domains"].size()));
    // At least one permission of the demo catalogue has to be restricted. If the parser left the
    // flag at false everywhere, nothing else in this test would notice.
    bool restricted = false;
    for (const auto& d : data.domains)
        for (const auto& p : d.permissions)
            restricted = restricted || p.restricted;
    EXPECT_TRUE(restricted);
}

TEST(ClinicRolesModelTest, CountsOtherManagingRoles)
{
    ClinicRolesData data;
    data.roles = {RoleDefinition{.id = 1, .managesClinic = true}, RoleDefinition{.id = 2},
                  RoleDefinition{.id = 3, .managesClinic = true}};
    // Roles 1 and 3 manage the clinic. Leaving out role 1 leaves one manager, while leaving out
    // role 2, which manages nothing, leaves both. Once role 3 is removed, role 1 has no other
    // manager and the count is 0.
    EXPECT_EQ(data.otherManagerCount(1), 1);
    EXPECT_EQ(data.otherManagerCount(2), 2);
    data.roles.removeLast();
    EXPECT_EQ(data.otherManagerCount(1), 0);
}

class ClinicRolesRepositoryTest : public ::testing::Test {
protected:
    AdminServiceStack stack;
    // Bound to an object held by the stack, so it must stay declared after it: members are
    // initialised in order of declaration.
    ClinicRolesRepository& repo = *stack.roles;
};

TEST_F(ClinicRolesRepositoryTest, SendsEachOperationAsTheServiceExpects)
{
    // Looked up before any row runs, because the update rows blank the English name and a later
    // search for it would return 0.
    const qint64 custom = roleNamed(stack.admin, 11, "Front desk lead");
    const QString roles = QStringLiteral("/api/11/settings/roles/");
    const QString role = roles + QString::number(custom) + QLatin1Char('/');
    struct Case {
        const char* name;
        // A function rather than a started task, so the request goes out only when the loop
        // reaches the row and has cleared the log.
        std::function<QCoro::Task<Result<ClinicRolesData>>()> run;
        QString logged;
    };
    // The rows run in this order on one service, so the delete must stay last: the updates need
    // the role to exist. A blank and an absent English name give the same update body, with
    // name_en as an empty string.
    const std::vector<Case> cases{
        {"read", [&] { return repo.getRoles(); }, QStringLiteral("GET ") + roles},
        {"create, English name trimmed, permissions as given",
         [&] { return repo.createRole(QStringLiteral("محاسب"), QStringLiteral("  Billing  "),
                                      {QStringLiteral("report.read"), QStringLiteral("patient.read_profile")}); },
         QStringLiteral("POST ") + roles +
             QStringLiteral(R"( {"name_ar":"محاسب","name_en":"Billing","permissions":["report.read","patient.read_profile"]})")},
        {"update, blank English name sent empty",
         [&] { return repo.updateRole(custom, QStringLiteral("استقبال"), QStringLiteral("   "),
                                      {QStringLiteral("patient.read_profile")}); },
         QStringLiteral("PUT ") + role +
             QStringLiteral(R"( {"name_ar":"استقبال","name_en":"","permissions":["patient.read_profile"]})")},
        {"update without English name",
         [&] { return repo.updateRole(custom, QStringLiteral("استقبال"), std::nullopt, {}); },
         QStringLiteral("PUT ") + role + QStringLiteral(R"( {"name_ar":"استقبال","name_en":"","permissions":[]})")},
        {"delete", [&] { return repo.deleteRole(custom); }, QStringLiteral("DELETE ") + role},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack.service.clearLog();
        const auto result = await(c.run());
        ASSERT_TRUE(result) << result.error().code.toStdString();
        // The whole log is compared, not just its last entry, so a second request made by the same
        // operation would fail the row.
        EXPECT_EQ(stack.log(), QStringList{c.logged});
        // Every answer is the whole document, the deleted role gone from it.
        EXPECT_EQ(result->roles.size(), qsizetype(stack.admin.rolesDocument(11)["roles"].size()));
    }
    EXPECT_EQ(roleNamed(stack.admin, 11, "Front desk lead"), 0);
}

TEST_F(ClinicRolesRepositoryTest, AClearedEnglishNameStaysCleared)
{
    const qint64 custom = roleNamed(stack.admin, 11, "Front desk lead");
    ASSERT_NE(custom, 0);
    for (const std::optional<QString>& cleared : {std::optional<QString>(QStringLiteral("  ")), std::optional<QString>()}) {
        // Puts the English name back before each attempt. Otherwise the second pass, with no name
        // given, would succeed merely because the first had already cleared it.
        ASSERT_TRUE(await(repo.updateRole(custom, QStringLiteral("استقبال"), QStringLiteral("Front desk lead"), {})));
        const auto result = await(repo.updateRole(custom, QStringLiteral("استقبال"), cleared, {}));
        ASSERT_TRUE(result) << result.error().code.toStdString();
        const auto role = std::find_if(result->roles.begin(), result->roles.end(),
                                       [&](const RoleDefinition& r) { return r.id == custom; });
        ASSERT_NE(role, result->roles.end());
        EXPECT_EQ(role->nameEn, std::nullopt) << "the English name came back";
    }
}

TEST_F(ClinicRolesRepositoryTest, MalformedDocumentsAreInvalidResponses)
{
    const Json good = stack.admin.rolesDocument(11);
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    // Each row breaks one thing in an otherwise good document, so a failure points at one check.
    // Types are strict: a null member count is not read as 0, and an id of 1.5 is not cut down to
    // 1.
    const std::vector<Case> cases{
        {"not an object", [](Json& d) { d = Json::array(); }},
        {"no templates", [](Json& d) { d.erase("templates"); }},
        {"template without Arabic description", [](Json& d) { d["templates"][0].erase("description_ar"); }},
        {"domain without its key", [](Json& d) { d["domains"][0].erase("domain"); }},
        {"domain without a description", [](Json& d) { d["domains"][0].erase("description_en"); }},
        {"permission without restricted", [](Json& d) { d["domains"][0]["permissions"][0].erase("restricted"); }},
        {"member count null", [](Json& d) { d["roles"][0]["member_count"] = nullptr; }},
        {"English name a number", [](Json& d) { d["roles"][0]["name_en"] = 5; }},
        {"permission key a number", [](Json& d) { d["roles"][0]["permissions"] = Json::array({1}); }},
        {"id a float", [](Json& d) { d["roles"][0]["id"] = 1.5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each row keeps the damage of one from reaching the next.
        Json spoiled = good;
        c.spoil(spoiled);
        // The status is 200, so the failure can only come from reading the body, not from the way
        // HTTP errors are handled.
        stack.service.script(QStringLiteral("GET"), QStringLiteral("/11/settings/roles/"),
                             fake::FakeScript{.status = 200, .body = spoiled});
        const auto result = await(repo.getRoles());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), Failure::invalidResponse());
    }
}

TEST_F(ClinicRolesRepositoryTest, RefusalsOfTheServiceComeBackWithTheirCodes)
{
    const qint64 secretary = roleNamed(stack.admin, 11, "Secretary");
    struct Case {
        const char* name;
        std::function<QCoro::Task<Result<ClinicRolesData>>()> run;
        const char* code;
    };
    // Neither refusal changes the service's data, so the same stack can serve the checks further
    // down.
    const std::vector<Case> cases{
        {"role with members", [&] { return repo.deleteRole(secretary); }, "ROLE_IN_USE"},
        {"gone role", [&] { return repo.deleteRole(424242); }, "ROLE_NOT_FOUND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = await(c.run());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, QLatin1String(c.code));
    }

    // In clinic 21 the doctor's role is the only one that manages it.
    AdminServiceStack single(fake::kDemoThreeClinicsPhone, 21);
    // The empty permission list is what takes the management right away from the role; the names
    // are not the cause of the refusal.
    const auto lastManager = await(single.roles->updateRole(roleNamed(single.admin, 21, "Doctor"), QStringLiteral("طبيب"),
                                                            QStringLiteral("Doctor"), {}));
    ASSERT_FALSE(lastManager);
    EXPECT_EQ(lastManager.error().code, QStringLiteral("CLINIC_LAST_MANAGER"));

    // Access follows a member's role at once.
    ASSERT_TRUE(stack.admin.setMemberRole(11, 101, roleNamed(stack.admin, 11, "Secretary")));
    // The same repository is used again without a new sign-in. This step comes after the table
    // because from here on the stack's account is refused.
    EXPECT_EQ(await(repo.getRoles()).error().code, QStringLiteral("PERMISSION_DENIED"));

    // The front-desk account holds no management right in clinic 23.
    AdminServiceStack frontDesk(fake::kDemoThreeClinicsPhone, 23);
    const auto refused = await(frontDesk.roles->getRoles());
    ASSERT_FALSE(refused);
    // Compares the whole failure, so its kind must be Forbidden as well as its code being right.
    EXPECT_EQ(refused.error(), (Failure{FailureKind::Forbidden, QStringLiteral("PERMISSION_DENIED")}));
}

TEST_F(ClinicRolesRepositoryTest, NothingIsSentWithoutAClinic)
{
    // Emptying the preferences takes away the selected clinic, which the repository needs to build
    // its paths.
    stack.preferences->clear();
    const std::vector<std::function<QCoro::Task<Result<ClinicRolesData>>()>> operations{
        [&] { return repo.getRoles(); },
        [&] { return repo.createRole(QStringLiteral("x"), std::nullopt, {}); },
        [&] { return repo.updateRole(1, QStringLiteral("x"), std::nullopt, {}); },
        [&] { return repo.deleteRole(1); },
    };
    for (const auto& op : operations) {
        const auto result = await(op());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), Failure::noClinicSelected());
    }
    // Checked once after the loop, this covers all the operations: a single request from one of
    // them would leave an entry.
    EXPECT_TRUE(stack.service.requests().isEmpty());
}
