/*
 * Checks which states the roles holder emits for loads and writes, in what order, and which
 * requests reach the service. load() also empties the record of states, so the counts expected
 * after it begin with the next event. A write can be held on the service's virtual time, which
 * lets a test add further events while it runs and then release the answer. A dropped event shows
 * in two ways: no new entry in states and no further request.
 */
#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"

#include "admin_service_stack.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// The roles holder over the real repository and the local service, with
// every emitted state kept in order.
class ClinicRolesBlocTest : public ::testing::Test {
protected:
    explicit ClinicRolesBlocTest(const char* phone = fake::kDemoOneClinicPhone, qint64 clinic = 11)
        : stack(phone, clinic), bloc(stack.roles)
    {
        // Stores a copy of each state as it is emitted, so states passed through quickly can still
        // be examined later.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.push_back(bloc.state()); });
    }

    template <typename S>
    const S* as(const ClinicRolesState& s) const { return std::get_if<S>(&s); }
    const ClinicRolesLoaded* loaded() const { return as<ClinicRolesLoaded>(bloc.state()); }
    bool idle() const { return loaded() && !loaded()->busy; }

    // Ends on any state other than loading, so it serves the error and forbidden tests too.
    // loaded() may be null afterwards.
    void load()
    {
        bloc.add(ClinicRolesLoadRequested{});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !as<ClinicRolesLoading>(bloc.state()); }, 5000));
        states.clear();
    }

    qint64 roleId(const char* nameEn) const
    {
        for (const auto& r : loaded()->data->roles)
            if (r.nameEn == QLatin1String(nameEn))
                return r.id;
        return 0;
    }

    // Replaces the whole role: besides the English name it sends a fixed Arabic name and a single
    // permission.
    ClinicRolesUpdateRequested rename(qint64 id, const char* nameEn) const
    {
        return ClinicRolesUpdateRequested{id, QStringLiteral("استقبال"), QLatin1String(nameEn),
                                          {QStringLiteral("patient.read_profile")}};
    }

    AdminServiceStack stack;
    ClinicRolesBloc bloc;
    std::vector<ClinicRolesState> states;
};

class ClinicRolesFrontDeskTest : public ClinicRolesBlocTest {
protected:
    // Signs in another demo account at clinic 23, one without the right to manage roles.
    ClinicRolesFrontDeskTest() : ClinicRolesBlocTest(fake::kDemoThreeClinicsPhone, 23) {}
};

} // namespace

// The answer to the first update is held while an update, a deletion and a creation follow. All
// three must be dropped, not queued.
TEST_F(ClinicRolesBlocTest, ASecondWriteDuringTheFirstNeverReachesTheService)
{
    load();
    const qint64 custom = roleId("Front desk lead");
    const QString path = QStringLiteral("/11/settings/roles/%1/").arg(custom);
    stack.hold(QStringLiteral("PUT"), path);

    bloc.add(rename(custom, "Reception"));
    ASSERT_TRUE(loaded()->busy);
    bloc.add(rename(custom, "Second"));
    bloc.add(ClinicRolesDeleteRequested{custom});
    bloc.add(ClinicRolesCreateRequested{QStringLiteral("جديد"), std::nullopt, {}});
    // Only the busy state of the first update has been recorded; the dropped events emitted
    // nothing.
    EXPECT_EQ(states.size(), 1u);

    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.service.countOf(QStringLiteral("PUT"), path) == 1; }, 5000));
    stack.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 5000));
    // The load and the one update.
    EXPECT_EQ(stack.service.requests().size(), 2);
    // The service holds the first name, so "Second" was not sent later either.
    EXPECT_EQ(stack.admin.role(11, custom)->nameEn, QStringLiteral("Reception"));
}

TEST_F(ClinicRolesBlocTest, AFailedWriteKeepsTheDocumentAndReportsOnce)
{
    load();
    // data is compared as a pointer, so equality below means the very same document. Keeping this
    // copy also keeps the old object alive, so a new one cannot take its address.
    const auto before = loaded()->data;
    // Still held by staff members.
    bloc.add(ClinicRolesDeleteRequested{roleId("Secretary")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 5000));

    // The two states are the busy one and the failure, both still carrying the loaded document.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(as<ClinicRolesLoaded>(states[0])->busy);
    EXPECT_EQ(as<ClinicRolesLoaded>(states[0])->data, before);
    const auto* failed = as<ClinicRolesLoaded>(states[1]);
    EXPECT_EQ(failed->data, before);
    ASSERT_TRUE(failed->mutationError);
    EXPECT_EQ(failed->mutationError->code, QStringLiteral("ROLE_IN_USE"));

    bloc.add(ClinicRolesMutationErrorDismissed{});
    ASSERT_EQ(states.size(), 3u);
    EXPECT_FALSE(loaded()->mutationError);
    EXPECT_EQ(loaded()->data, before);

    // A success answers a new document object, even one equal in content.
    bloc.add(ClinicRolesUpdateRequested{roleId("Secretary"), QStringLiteral("سكرتير"), QStringLiteral("Secretary"),
                                        {QStringLiteral("patient.read_profile")}});
    // Three states came before; the update adds its busy state and its result, which makes five.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 5u; }, 5000));
    EXPECT_NE(loaded()->data, before);
    EXPECT_FALSE(loaded()->mutationError);
}

TEST_F(ClinicRolesBlocTest, ALoadDuringAWriteEmitsInTheOrderTheyFinish)
{
    load();
    const qint64 custom = roleId("Front desk lead");
    const QString path = QStringLiteral("/11/settings/roles/%1/").arg(custom);
    stack.hold(QStringLiteral("PUT"), path);
    bloc.add(rename(custom, "Reception"));
    bloc.add(ClinicRolesLoadRequested{});
    // The three states are the busy write, the loading state and the reloaded document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 3u; }, 5000));
    // The reload lands while the write is still held, and clears its busy flag.
    EXPECT_TRUE(as<ClinicRolesLoading>(states[1]));
    EXPECT_FALSE(as<ClinicRolesLoaded>(states[2])->busy);

    stack.releaseWhenArrived(QStringLiteral("PUT"), path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 4u; }, 5000));
    // The late answer arrives as a fourth state with the new name in place and the number of roles
    // unchanged.
    EXPECT_EQ(loaded()->data->roles.size(), as<ClinicRolesLoaded>(states[2])->data->roles.size());
    bool renamed = false;
    for (const auto& r : loaded()->data->roles)
        renamed = renamed || r.nameEn == QStringLiteral("Reception");
    EXPECT_TRUE(renamed);
}

// Writes are tried before any load and again after a failed one. Neither changes the state or
// sends a request, so the one request counted is the load.
TEST_F(ClinicRolesBlocTest, LoadFailuresBecomeErrorsAndWritesOutsideLoadedAreDropped)
{
    bloc.add(ClinicRolesCreateRequested{QStringLiteral("جديد"), std::nullopt, {}});
    bloc.add(ClinicRolesMutationErrorDismissed{});
    EXPECT_TRUE(states.empty());

    // A refusal without the service's code is an error, not the forbidden state.
    stack.service.script(QStringLiteral("GET"), QStringLiteral("/11/settings/roles/"),
                         fake::FakeScript{.status = 403, .body = Json::object()});
    load();
    ASSERT_TRUE(as<ClinicRolesError>(bloc.state()));
    EXPECT_EQ(as<ClinicRolesError>(bloc.state())->failure.code, QStringLiteral("FORBIDDEN"));
    bloc.add(ClinicRolesDeleteRequested{1});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(stack.service.requests().size(), 1);
}

// The refusal here comes from the service's own rules for this account, not from a script. The
// creation that follows is dropped, which leaves the load as the only request.
TEST_F(ClinicRolesFrontDeskTest, AUserWithoutTheRightIsForbiddenAndCannotWrite)
{
    load();
    ASSERT_TRUE(as<ClinicRolesForbidden>(bloc.state()));
    bloc.add(ClinicRolesCreateRequested{QStringLiteral("جديد"), std::nullopt, {}});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(stack.service.requests().size(), 1);
}
