/*
 * Checks the members repository against a fake service: the requests it sends, how it reads the
 * answers and which failure it gives back. A roster takes two requests, first the members and then
 * the roles, and fails as a whole if either fails. The writes send one request each and need a
 * clinic to be selected. Scripted answers stand in for the demo data where a test needs a
 * malformed body, a refusal or a dropped connection.
 */
#include "features/clinic_members/data/models/clinic_members_model.h"

#include "members_stack.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

const QString kMembers = QStringLiteral("/11/settings/members/");
const QString kRoles = QStringLiteral("/11/settings/roles/");

class ClinicMembersRepositoryTest : public ::testing::Test {
protected:
    MembersStack stack;
    // Refers into `stack`, which therefore has to be declared first.
    ClinicMembersRepository& repo = *stack.members;

    // For tests that expect the roster to load. A failure is reported with its code, and an empty
    // roster is returned so that the test can go on; the message is only put together when the
    // check fails.
    ClinicRoster roster()
    {
        auto result = await(repo.getRoster());
        EXPECT_TRUE(result) << result.error().code.toStdString();
        return result.value_or(ClinicRoster{});
    }
};

} // namespace

TEST(ClinicMembersModelTest, ReadsAMemberWithTheOptionalEnglishRoleName)
{
    Json member{{"user_id", 7},          {"full_name", "Zainab Ali"}, {"full_name_ar", nullptr},
                {"phone", "+9647801112211"}, {"role_id", 3},          {"role_name_ar", "سكرتير"},
                {"is_physician", false}};
    // The key is absent here and null in the next check. Both must leave the name without a value
    // instead of giving an empty text.
    EXPECT_FALSE(MemberOutModel::fromJson(JsonView(member)).roleNameEn);
    member["role_name_en"] = nullptr;
    EXPECT_FALSE(MemberOutModel::fromJson(JsonView(member)).roleNameEn);
    member["role_name_en"] = "Secretary";
    const ClinicMember read = MemberOutModel::fromJson(JsonView(member));
    EXPECT_EQ(read.roleNameEn, QStringLiteral("Secretary"));
    EXPECT_EQ(read.userId, 7);
    EXPECT_EQ(read.roleId, 3);
}

TEST_F(ClinicMembersRepositoryTest, SendsEachOperationAsTheServiceExpects)
{
    const ClinicRoster before = roster();
    // The order counts: members first, then roles. A request without a body is logged as method
    // and path alone.
    EXPECT_EQ(stack.log(), QStringList({QStringLiteral("GET /api") + kMembers, QStringLiteral("GET /api") + kRoles}));
    // The ids are taken from the demo roster by position: the role of the last member, and the
    // user id of the last but one.
    const qint64 assistantRole = before.members.last().roleId;
    const qint64 zainab = before.members[before.members.size() - 2].userId;

    stack.service.clearLog();
    const auto added = await(repo.addMember(QStringLiteral("Ali Hadi"), QStringLiteral("+9647812345678"), assistantRole));
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->accountCreated);
    EXPECT_EQ(added->member.fullName, QStringLiteral("Ali Hadi"));
    const auto changed = await(repo.changeRole(zainab, assistantRole));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->userId, zainab);
    // Uses the id the service gave the new member, which also takes the demo clinic back to the
    // members it had.
    ASSERT_TRUE(await(repo.removeMember(added->member.userId)));

    // The bodies are compared as text, so the order of their keys matters as well: `phone`,
    // `full_name`, `role_id`. The DELETE carries no body.
    EXPECT_EQ(stack.log(),
              QStringList({QStringLiteral("POST /api") + kMembers +
                               QStringLiteral(R"( {"phone":"+9647812345678","full_name":"Ali Hadi","role_id":%1})").arg(assistantRole),
                           QStringLiteral("PUT /api") + kMembers + QStringLiteral("%1/role/ {\"role_id\":%2}").arg(zainab).arg(assistantRole),
                           QStringLiteral("DELETE /api") + kMembers + QStringLiteral("%1/").arg(added->member.userId)}));
}

TEST_F(ClinicMembersRepositoryTest, TheRosterOffersEveryRoleAndMarksManagingOnes)
{
    const ClinicRoster r = roster();
    // The expected roles are read from the fake service itself, so the test follows the demo data.
    // Comparing by index also checks that the service's order is kept.
    const Json document = stack.admin.rolesDocument(11);
    ASSERT_EQ(r.roleOptions.size(), qsizetype(document["roles"].size()));
    for (qsizetype i = 0; i < r.roleOptions.size(); ++i) {
        EXPECT_EQ(r.roleOptions[i].id, document["roles"][std::size_t(i)]["id"]);
        EXPECT_EQ(r.roleOptions[i].managesClinic, document["roles"][std::size_t(i)]["manages_clinic"]);
    }
    // At least one member must have the flag set, which shows that it is read and not left at
    // false.
    const bool physician = std::any_of(r.members.cbegin(), r.members.cend(),
                                       [](const ClinicMember& m) { return m.isPhysician; });
    EXPECT_TRUE(physician);

    Json noRoles = document;
    noRoles["roles"] = Json::array();
    // Only the roles are scripted; the members still come from the demo data. A clinic without
    // roles gives a valid roster with no options.
    stack.service.script(QStringLiteral("GET"), kRoles, fake::FakeScript{.status = 200, .body = noRoles});
    EXPECT_TRUE(roster().roleOptions.isEmpty());
}

TEST_F(ClinicMembersRepositoryTest, AnAccountThatExistsJoinsWithoutANewOneAndNotTwice)
{
    const qint64 role = roster().members.first().roleId;
    const auto joined =
        await(repo.addMember(QStringLiteral("Omar"), QString::fromLatin1(fake::kDemoThreeClinicsPhone), role));
    ASSERT_TRUE(joined);
    EXPECT_FALSE(joined->accountCreated);
    // The name is the one the account already has, not the one typed into the request.
    EXPECT_EQ(joined->member.fullName, QStringLiteral("Dr. Omar Khalil"));

    const auto again =
        await(repo.addMember(QStringLiteral("Omar"), QString::fromLatin1(fake::kDemoThreeClinicsPhone), role));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, QStringLiteral("MEMBER_ALREADY_EXISTS"));
    // An id no member has: the service's own code must reach the caller here too.
    const auto gone = await(repo.removeMember(424242));
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, QStringLiteral("MEMBER_NOT_FOUND"));
}

TEST_F(ClinicMembersRepositoryTest, MalformedAnswersAreInvalidResponses)
{
    // Scripts one answer to the member list and asks for the roster, so each case gets its own
    // body.
    auto listed = [&](Json body) {
        stack.service.script(QStringLiteral("GET"), kMembers, fake::FakeScript{.status = 200, .body = std::move(body)});
        return await(repo.getRoster());
    };
    // A list with one complete member. It leaves out the optional Arabic and English full names,
    // which some cases add with a wrong type.
    Json good = Json::array({Json{{"user_id", 7}, {"full_name", "Zainab Ali"}, {"phone", "+9647801112211"},
                                  {"role_id", 3}, {"role_name_ar", "سكرتير"}, {"is_physician", false}}});
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    // Each case spoils one thing in the good list. A single bad element is enough to refuse the
    // whole answer: after "x" is added, the intact first member does not save it.
    const std::vector<Case> cases{
        {"an object instead of a list", [](Json& l) { l = Json{{"results", l}}; }},
        {"an element that is not an object", [](Json& l) { l.push_back("x"); }},
        {"no physician flag", [](Json& l) { l[0].erase("is_physician"); }},
        {"physician flag null", [](Json& l) { l[0]["is_physician"] = nullptr; }},
        {"Arabic full name a number", [](Json& l) { l[0]["full_name_ar"] = 3; }},
        {"English full name a list", [](Json& l) { l[0]["full_name_en"] = Json::array(); }},
        {"user id a text", [](Json& l) { l[0]["user_id"] = "7"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so that the damage of one case does not carry over to the next.
        Json spoiled = good;
        c.spoil(spoiled);
        const auto result = listed(spoiled);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), Failure::invalidResponse());
    }

    // The add answer needs both of its keys.
    for (const char* missing : {"member", "account_created"}) {
        SCOPED_TRACE(missing);
        Json answer{{"member", good[0]}, {"account_created", true}};
        // Takes one key away and leaves the other intact, so each key is shown to be needed by
        // itself.
        answer.erase(missing);
        stack.service.script(QStringLiteral("POST"), kMembers, fake::FakeScript{.status = 201, .body = answer});
        const auto added = await(repo.addMember(QStringLiteral("A"), QStringLiteral("+9647812345678"), 3));
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), Failure::invalidResponse());
    }

    // The body of a removal is never read.
    const qint64 someone = good[0]["user_id"].get<qint64>();
    // The status says success while the body is a plain text, which would be refused if it were
    // read as a member.
    stack.service.script(QStringLiteral("DELETE"), kMembers + QStringLiteral("%1/").arg(someone),
                         fake::FakeScript{.status = 200, .body = "not a member"});
    EXPECT_TRUE(await(repo.removeMember(someone)));
}

TEST_F(ClinicMembersRepositoryTest, ARefusedRolesRequestFailsTheRosterWithThatFailure)
{
    // The members are answered as usual and only the roles are refused. The caller gets that
    // failure with its code, not a roster without roles.
    stack.service.script(QStringLiteral("GET"), kRoles,
                         fake::FakeScript{.status = 403, .body = Json{{"code", "PERMISSION_DENIED"}}});
    const auto refused = await(repo.getRoster());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (Failure{FailureKind::Forbidden, QStringLiteral("PERMISSION_DENIED")}));
    // The member list had been asked for before the refusal came.
    EXPECT_EQ(stack.service.countOf(QStringLiteral("GET"), kMembers), 1);

    // A failed member list ends it before the roles are asked for.
    stack.service.clearLog();
    // Every try, as the network layer may resend a request on a dropped connection.
    stack.service.script(QStringLiteral("GET"), kMembers, fake::FakeScript{.drop = true, .times = 0});
    const auto dropped = await(repo.getRoster());
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error(), Failure::network());
    EXPECT_EQ(stack.service.countOf(QStringLiteral("GET"), kRoles), 0);
}

TEST_F(ClinicMembersRepositoryTest, NothingIsSentWithoutAClinic)
{
    // Removes the selected clinic, whose id is part of every path used here. Each operation must
    // notice this before it sends anything.
    stack.preferences->clear();
    EXPECT_EQ(await(repo.getRoster()).error(), Failure::noClinicSelected());
    EXPECT_EQ(await(repo.addMember(QStringLiteral("A"), QStringLiteral("+9647812345678"), 1)).error(),
              Failure::noClinicSelected());
    EXPECT_EQ(await(repo.changeRole(1, 1)).error(), Failure::noClinicSelected());
    EXPECT_EQ(await(repo.removeMember(1)).error(), Failure::noClinicSelected());
    // One check for all four calls: the service has seen no request since the test began.
    EXPECT_TRUE(stack.service.requests().isEmpty());
}
