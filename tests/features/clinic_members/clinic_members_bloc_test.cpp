/*
 * Drives the members bloc with events against a fake service and checks the states it goes
 * through. A load brings the roster; adding, changing a role and removing are accepted only while
 * a loaded roster has no write running. The outcome of a write is applied to the roster the write
 * started from and leaves a notice or an error beside it. Tests hold requests at the service to
 * look at the bloc halfway, and release them to let it go on.
 */
#include "features/clinic_members/presentation/state/clinic_members_bloc.h"

#include "members_stack.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

const QString kClinicMembersBlocMembers = QStringLiteral("/11/settings/members/");

class ClinicMembersBlocTest : public ::testing::Test {
protected:
    ClinicMembersBlocTest() : bloc(stack.members)
    {
        // Keeps a copy of every state the bloc announces, so a test can also prove that nothing
        // changed in between.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.push_back(bloc.state()); });
    }

    // Null unless the roster is loaded. The pointer leads into the bloc's current state, so the
    // tests ask for it again after each event instead of keeping it.
    const ClinicMembersLoaded* loaded() const { return std::get_if<ClinicMembersLoaded>(&bloc.state()); }
    bool idle() const { return loaded() && !loaded()->writing(); }

    // Ends at the first state other than Loading, whether that is a roster, an error or a refusal.
    // This relies on the event putting the bloc into Loading before `add` returns; otherwise the
    // wait would end on the old state. The recorded states are cleared, so a test sees only what
    // follows.
    void load()
    {
        bloc.add(ClinicMembersLoadRequested{});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<ClinicMembersLoading>(bloc.state()); }, 5000));
        states.clear();
    }

    // Waits for a running write to end, well or badly. It returns at once when no write is
    // running, so it does not prove that one took place.
    void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 5000)); }

    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const auto& m : loaded()->roster.members)
            out.append(m.userId);
        return out;
    }

    const ClinicMember& memberAt(qsizetype i) const { return loaded()->roster.members[i]; }

    // The three writes, for tables over them.
    std::vector<std::pair<const char*, ClinicMembersEvent>> writes(qint64 userId, qint64 roleId) const
    {
        return {{"add", ClinicMembersAddRequested{QStringLiteral("Ali Hadi"), QStringLiteral("+9647812345678"), roleId}},
                {"change role", ClinicMembersRoleChangeRequested{userId, roleId}},
                {"remove", ClinicMembersRemoveRequested{userId}}};
    }

    // Declared before the bloc, which is built from its `members` and must not outlive it.
    MembersStack stack;
    ClinicMembersBloc bloc;
    std::vector<ClinicMembersState> states;
};

} // namespace

TEST_F(ClinicMembersBlocTest, WritesOutsideAnIdleRosterAreDropped)
{
    // `reach` brings the bloc into the state in which the writes are then tried.
    struct Setup {
        const char* name;
        std::function<void()> reach;
    };
    // All cases run on the same bloc, one after the other. "initial" has to come first, as no
    // later case leads back to it.
    const std::vector<Setup> setups{
        {"initial", [] {}},
        {"loading",
         [&] {
             // The held request stays unanswered, which keeps the bloc in Loading. Waiting for its
             // arrival makes sure it is in the log before the log is cleared, so it is not taken
             // for one of the dropped writes.
             stack.hold(QStringLiteral("GET"), kClinicMembersBlocMembers);
             bloc.add(ClinicMembersLoadRequested{});
             ASSERT_TRUE(stack.arrived(QStringLiteral("GET"), kClinicMembersBlocMembers));
         }},
        {"error",
         [&] {
             stack.service.script(QStringLiteral("GET"), kClinicMembersBlocMembers, fake::FakeScript{.status = 500, .body = Json()});
             load();
         }},
        {"forbidden",
         [&] {
             stack.service.script(QStringLiteral("GET"), kClinicMembersBlocMembers,
                                  fake::FakeScript{.status = 403, .body = Json{{"code", "PERMISSION_DENIED"}}});
             load();
         }},
        {"adding",
         [&] {
             // The write needs a loaded roster to start from. Its held POST then keeps the bloc
             // busy, and a second write must be refused for that reason alone.
             load();
             stack.hold(QStringLiteral("POST"), kClinicMembersBlocMembers);
             bloc.add(ClinicMembersAddRequested{QStringLiteral("Sara"), QStringLiteral("+9647811111111"),
                                                memberAt(2).roleId});
             ASSERT_TRUE(stack.arrived(QStringLiteral("POST"), kClinicMembersBlocMembers));
         }},
        {"removing",
         [&] {
             load();
             const QString path = kClinicMembersBlocMembers + QStringLiteral("%1/").arg(memberAt(1).userId);
             stack.hold(QStringLiteral("DELETE"), path);
             bloc.add(ClinicMembersRemoveRequested{memberAt(1).userId});
             ASSERT_TRUE(stack.arrived(QStringLiteral("DELETE"), path));
         }},
    };
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.name);
        stack.service.clearScripts();
        setup.reach();
        stack.service.clearLog();
        states.clear();
        // Only the kind of state is compared here; the empty `states` shows that there was no
        // change within it either.
        const auto before = bloc.state().index();
        for (const auto& [what, event] : writes(101, 1)) {
            SCOPED_TRACE(what);
            bloc.add(event);
        }
        // Gives queued work a chance to run, so a write that starts late would still show up in
        // the states or in the log.
        QCoreApplication::processEvents();
        EXPECT_TRUE(states.empty());
        EXPECT_EQ(bloc.state().index(), before);
        EXPECT_TRUE(stack.service.requests().isEmpty());
        // Lets a held request finish and waits until the bloc is neither loading nor writing.
        // Otherwise its outcome would fall into the next case.
        stack.release();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !std::holds_alternative<ClinicMembersLoading>(bloc.state()) && !(loaded() && loaded()->writing()); },
            5000));
    }
}

TEST_F(ClinicMembersBlocTest, OutcomesPatchTheRosterTheWriteStartedFrom)
{
    load();
    const QList<qint64> start = ids();
    const qint64 zainab = start[1];
    const qint64 assistantRole = memberAt(2).roleId;

    bloc.add(ClinicMembersAddRequested{QStringLiteral("Ali Hadi"), QStringLiteral("+9647812345678"), assistantRole});
    // The flag is set as soon as `add` returns, before the service can have answered.
    ASSERT_TRUE(loaded()->adding);
    settle();
    ASSERT_EQ(ids().size(), start.size() + 1);
    // The new member goes to the end; the rows already shown keep their order.
    EXPECT_EQ(ids().mid(0, start.size()), start);
    ASSERT_TRUE(loaded()->addResult);
    EXPECT_TRUE(loaded()->addResult->accountCreated);
    EXPECT_EQ(memberAt(start.size()).fullName, QStringLiteral("Ali Hadi"));

    // The service's answer names the member; the row stays where it was.
    bloc.add(ClinicMembersRoleChangeRequested{zainab, assistantRole});
    ASSERT_EQ(loaded()->busyUserId, zainab);
    settle();
    EXPECT_EQ(ids()[1], zainab);
    EXPECT_EQ(memberAt(1).roleId, assistantRole);
    EXPECT_EQ(loaded()->roleChangedName, QStringLiteral("Zainab Ali"));

    bloc.add(ClinicMembersRemoveRequested{zainab});
    settle();
    EXPECT_FALSE(ids().contains(zainab));
    // The name comes from the row being removed. The removal of 777 below has no such row and
    // therefore leaves no name.
    EXPECT_EQ(loaded()->removedName, QStringLiteral("Zainab Ali"));

    // A removal the service accepts for someone not shown names nobody.
    stack.service.script(QStringLiteral("DELETE"), kClinicMembersBlocMembers + QStringLiteral("777/"),
                         fake::FakeScript{.status = 204, .body = Json()});
    // Clears the name left by the removal above, which would otherwise still be there at the last
    // check.
    bloc.add(ClinicMembersNoticeConsumed{});
    const auto shown = ids();
    bloc.add(ClinicMembersRemoveRequested{777});
    settle();
    // The roster and the notices would look the same had the event been dropped, so the count is
    // what proves that the removal was sent.
    EXPECT_EQ(stack.service.countOf(QStringLiteral("DELETE"), kClinicMembersBlocMembers + QStringLiteral("777/")), 1);
    EXPECT_EQ(ids(), shown);
    EXPECT_FALSE(loaded()->removedName);
}

TEST_F(ClinicMembersBlocTest, AFailedWriteKeepsTheRosterAndAFinishedLoadIsOverwritten)
{
    load();
    const QList<qint64> start = ids();
    // No role has this id. The service refuses the change, and the roster must stay as it was with
    // the error beside it.
    bloc.add(ClinicMembersRoleChangeRequested{start[1], 424242});
    settle();
    EXPECT_EQ(ids(), start);
    ASSERT_TRUE(loaded()->mutationError);
    EXPECT_EQ(loaded()->mutationError->code, QStringLiteral("ROLE_NOT_FOUND"));
    bloc.add(ClinicMembersNoticeConsumed{});

    // A reload that finishes while a removal is held sees a new member; the
    // removal's outcome, built from the older roster, replaces it.
    const qint64 hussein = start[2];
    const QString held = kClinicMembersBlocMembers + QStringLiteral("%1/").arg(hussein);
    stack.hold(QStringLiteral("DELETE"), held);
    bloc.add(ClinicMembersRemoveRequested{hussein});
    stack.admin.addMember(11, fake::FakeMember{8888, QStringLiteral("New"), QStringLiteral("+9647800000001"),
                                               memberAt(2).roleId, false});
    // Unlike a second write, a load is accepted while a write is running.
    bloc.add(ClinicMembersLoadRequested{});
    // The DELETE is still held, so the service lists the removed member together with 8888. Seeing
    // 8888 proves that the reload ended first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() && ids().contains(8888); }, 5000));
    stack.releaseWhenArrived(QStringLiteral("DELETE"), held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded()->removedName.has_value(); }, 5000));
    // The removal started from the three rows in `start`. Taking the third away leaves the first
    // two, and 8888, known only to the reload, is gone from the state again.
    EXPECT_EQ(ids(), start.mid(0, 2));
    EXPECT_EQ(loaded()->removedName, QStringLiteral("Hussein Kareem"));
}

TEST_F(ClinicMembersBlocTest, NoticesAreClearedTogether)
{
    load();
    const auto start = ids();
    bloc.add(ClinicMembersRemoveRequested{start[2]});
    settle();
    bloc.add(ClinicMembersAddRequested{QStringLiteral("Ali Hadi"), QStringLiteral("+9647812345678"), memberAt(1).roleId});
    settle();
    // The role change is made to fail so that an error joins the two notices. They all stand
    // together because a new write does not clear what earlier ones left.
    stack.service.script(QStringLiteral("PUT"), kClinicMembersBlocMembers + QStringLiteral("%1/role/").arg(start[1]),
                         fake::FakeScript{.status = 500, .body = Json()});
    bloc.add(ClinicMembersRoleChangeRequested{start[1], memberAt(0).roleId});
    settle();
    ASSERT_TRUE(loaded()->removedName && loaded()->addResult && loaded()->mutationError);

    const auto roster = ids();
    // One event clears every notice and the error, and leaves the roster alone.
    bloc.add(ClinicMembersNoticeConsumed{});
    EXPECT_FALSE(loaded()->removedName || loaded()->addResult || loaded()->mutationError || loaded()->roleChangedName);
    EXPECT_EQ(ids(), roster);
}

TEST_F(ClinicMembersBlocTest, OnlyTheServicesOwnRefusalIsForbidden)
{
    // A 403 without a code of its own becomes an ordinary error with the code FORBIDDEN. Only
    // PERMISSION_DENIED in the body, as in the second half, leads to the Forbidden state.
    stack.service.script(QStringLiteral("GET"), kClinicMembersBlocMembers, fake::FakeScript{.status = 403, .body = Json::object()});
    load();
    ASSERT_TRUE(std::holds_alternative<ClinicMembersError>(bloc.state()));
    EXPECT_EQ(std::get<ClinicMembersError>(bloc.state()).failure.code, QStringLiteral("FORBIDDEN"));

    stack.service.script(QStringLiteral("GET"), kClinicMembersBlocMembers,
                         fake::FakeScript{.status = 403, .body = Json{{"code", "PERMISSION_DENIED"}}});
    load();
    EXPECT_TRUE(std::holds_alternative<ClinicMembersForbidden>(bloc.state()));
}
