/*
 * Runs the settings bloc against a local service and checks how writes are serialised, what each
 * one sends and what a refusal leaves behind. An event goes into the bloc, the request reaches the
 * service in the stack, and the answer comes back as a new state, after a clinic refresh when the
 * collected properties changed. Service and refresh each have their own virtual time, so a test
 * can stop between the answer and the end of the refresh. Tests load first, since a write needs a
 * loaded document.
 */
#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"

#include "clinical_settings_stack.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Stands in for the clinical session's quiet refresh: each one waits for the
// test's own time, so a test can hold it.
struct HeldRefresh {
    // Apart from the service's time, so letting an answer go does not also end the refresh.
    test::VirtualTime time;
    // Counted before and after the wait: started one ahead of finished means a refresh is being
    // held.
    int started = 0;
    int finished = 0;
    // The function points back at this object, so the object must stay in place and outlive the
    // bloc; the fixture declares it before the bloc for that.
    ClinicRefresh function()
    {
        return [this]() -> QCoro::Task<> {
            ++started;
            co_await time.sleep(500ms);
            ++finished;
        };
    }
};

class ClinicalSettingsBlocTest : public ::testing::Test {
protected:
    ClinicalSettingsBlocTest() : bloc(stack.repository, refresh.function())
    {
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { ++emits; });
    }

    const ClinicalSettingsLoaded* loaded() const { return std::get_if<ClinicalSettingsLoaded>(&bloc.state()); }
    // Returns on loaded, forbidden or error alike, so failing loads can use it too.
    void load()
    {
        bloc.add(ClinicalSettingsLoadRequested{});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<ClinicalSettingsLoading>(bloc.state()); }, 5000));
    }
    // Until the write's answer is in (the refresh may still hold the key).
    void answered(const QString& method, const QString& path, int count = 1)
    {
        // The count is a total for the method and path, so 1 is enough only for a pair not sent
        // before; the four write cases use four different pairs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack.service.countOf(method, path) >= count; }, 5000));
        QTest::qWait(0);
    }
    void idle() { ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() && !loaded()->busyKey; }, 5000)); }
    int writes() const
    {
        int n = 0;
        for (const auto& r : stack.service.requests())
            n += r.method != QLatin1String("GET");
        return n;
    }

    test::ClinicalSettingsStack stack;
    HeldRefresh refresh;
    ClinicalSettingsBloc bloc;
    int emits = 0;
};

TEST_F(ClinicalSettingsBlocTest, EachWriteShowsItsKeyAndASecondTapMeanwhileIsDropped)
{
    load();
    const QString props = test::ClinicalSettingsStack::path("properties/");
    struct Case {
        const char* name;
        ClinicalSettingsEvent event;
        // Names the one control being written: a prefix for its section, then the row key, then
        // the role where there is one.
        QString key;
        QString method, path;
        bool refreshes;
    };
    // Order matters: the reset has something to discard only because the property case before it
    // took heart_rate out.
    const Case cases[] = {
        {"property", ClinicalSettingsPropertyToggled{QStringLiteral("heart_rate"), false}, QStringLiteral("prop:heart_rate"),
         QStringLiteral("PUT"), props, true},
        {"reset", ClinicalSettingsResetRequested{}, QStringLiteral("reset"), QStringLiteral("DELETE"), props, true},
        {"stage cell", ClinicalSettingsStageRoleToggled{QStringLiteral("past_medical_history"), ClinicRole::medicalAssistant, false},
         QStringLiteral("stage:past_medical_history:medical_assistant"), QStringLiteral("PUT"),
         test::ClinicalSettingsStack::path("stages/past_medical_history/"), false},
        {"collection cell", ClinicalSettingsCollectionRoleToggled{QStringLiteral("vitals"), ClinicRole::secretary, false},
         QStringLiteral("coll:vitals:secretary"), QStringLiteral("PUT"),
         test::ClinicalSettingsStack::path("collections/vitals/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int writesBefore = writes();
        const int refreshesBefore = refresh.started;
        const auto before = loaded()->settings;
        stack.hold(c.method, c.path);
        bloc.add(c.event);
        // Busy before anything is awaited.
        ASSERT_TRUE(loaded());
        EXPECT_EQ(loaded()->busyKey, c.key);
        // Any other tap now is dropped.
        bloc.add(ClinicalSettingsPropertyToggled{QStringLiteral("weight"), false});
        bloc.add(ClinicalSettingsStageRoleToggled{QStringLiteral("check_in"), ClinicRole::secretary, false});
        // The request must be in before the time moves: a delay begun after release() would wait
        // for a second that nobody advances.
        ASSERT_TRUE(stack.arrived(c.method, c.path));
        stack.release();
        answered(c.method, c.path);
        if (c.refreshes) {
            // The answer is in; the key stays until the clinic is refreshed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.started == refreshesBefore + 1; }, 5000));
            EXPECT_EQ(loaded()->busyKey, c.key);
            EXPECT_EQ(loaded()->settings, before);
            refresh.time.advance(500ms);
        }
        idle();
        EXPECT_EQ(refresh.finished, refresh.started);
        // Over the four cases this count goes 1, 2, 2, 2 while the writes go 1, 2, 3, 4, so
        // neither of the second taps was sent late.
        EXPECT_EQ(refresh.started, refreshesBefore + (c.refreshes ? 1 : 0));
        EXPECT_EQ(writes(), writesBefore + 1);
        EXPECT_NE(loaded()->settings, before) << "the answer's document is shown";
        EXPECT_FALSE(loaded()->mutationError);
    }
}

TEST_F(ClinicalSettingsBlocTest, WritesSendTheWholeListAndSkipUnknownRows)
{
    load();
    // Already collected: the same set is still sent (and the service calls it inert).
    bloc.add(ClinicalSettingsPropertyToggled{QStringLiteral("weight"), true});
    idle();
    const auto& sent = stack.service.requests().back();
    // Weight is already second in the list and stays there once; ticking it does not add a second
    // entry.
    EXPECT_EQ(sent.json, (Json{{"property_keys", Json::array({"date_of_birth", "weight", "height", "systolic_bp",
                                                               "heart_rate", "allergies", "chronic_diseases"})}}));
    ASSERT_TRUE(loaded()->mutationError);
    EXPECT_EQ(loaded()->mutationError->code, QStringLiteral("CLINIC_SETTING_INERT"));
    EXPECT_EQ(refresh.started, 0) << "a refused write refreshes nothing";

    // A key added again goes at the end.
    bloc.add(ClinicalSettingsPropertyToggled{QStringLiteral("heart_rate"), false});
    // Time may move only after the refresh has begun its sleep, else the 500 ms would pass too
    // early and the key would stay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.started == 1; }, 5000));
    refresh.time.advance(500ms);
    idle();
    bloc.add(ClinicalSettingsPropertyToggled{QStringLiteral("heart_rate"), true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.started == 2; }, 5000));
    refresh.time.advance(500ms);
    idle();
    // Six keys were left after the removal, so heart_rate comes back seventh instead of in its old
    // fifth place.
    EXPECT_EQ(stack.service.requests().back().json["property_keys"].back(), "heart_rate");
    EXPECT_FALSE(loaded()->mutationError) << "cleared when the next write starts";

    // No such row: nothing at all.
    const int before = writes();
    // Counting emissions also catches a busy state that came and went, which the final busyKey
    // check would miss.
    const int emitted = emits;
    bloc.add(ClinicalSettingsStageRoleToggled{QStringLiteral("no_such_stage"), ClinicRole::doctor, true});
    QCoreApplication::processEvents();
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(emits, emitted);
    EXPECT_FALSE(loaded()->busyKey);

    // Removing a role that holds nothing sends the granted list unchanged.
    bloc.add(ClinicalSettingsCollectionRoleToggled{QStringLiteral("history"), ClinicRole::secretary, false});
    idle();
    // The list is built from the roles granted now, doctor and medical_assistant; taking out a
    // secretary who is not among them leaves both.
    EXPECT_EQ(stack.service.requests().back().json, (Json{{"read_roles", Json::array({"doctor", "medical_assistant"})}}));
}

TEST_F(ClinicalSettingsBlocTest, ARefusedWriteKeepsTheDocumentAndOnlyALoadIsForbidden)
{
    load();
    const auto before = loaded()->settings;
    stack.service.script(QStringLiteral("PUT"), test::ClinicalSettingsStack::path("stages/check_in/"),
                         fake::FakeScript{.status = 403, .body = Json{{"code", "DOCTOR_REQUIRED"}}});
    bloc.add(ClinicalSettingsStageRoleToggled{QStringLiteral("check_in"), ClinicRole::secretary, false});
    idle();
    EXPECT_EQ(loaded()->settings, before);
    ASSERT_TRUE(loaded()->mutationError);
    EXPECT_EQ(loaded()->mutationError->code, QStringLiteral("DOCTOR_REQUIRED"));
    // Handled before add() returns, so the next line needs no wait.
    bloc.add(ClinicalSettingsMutationErrorDismissed{});
    EXPECT_FALSE(loaded()->mutationError);
    EXPECT_EQ(loaded()->settings, before);

    // The same code on a load: forbidden, whatever its kind.
    stack.service.script(QStringLiteral("GET"), test::ClinicalSettingsStack::path(""),
                         fake::FakeScript{.status = 400, .body = Json{{"code", "DOCTOR_REQUIRED"}}});
    load();
    EXPECT_TRUE(std::holds_alternative<ClinicalSettingsForbidden>(bloc.state()));
    // Writes from there do nothing.
    const int before2 = writes();
    bloc.add(ClinicalSettingsResetRequested{});
    QCoreApplication::processEvents();
    EXPECT_EQ(writes(), before2);

    // A script answers one request, which is why the second load below gets the real document and
    // recovers from the error.
    stack.service.script(QStringLiteral("GET"), test::ClinicalSettingsStack::path(""),
                         fake::FakeScript{.status = 500, .body = Json()});
    load();
    ASSERT_TRUE(std::holds_alternative<ClinicalSettingsError>(bloc.state()));
    load();
    EXPECT_TRUE(loaded());
}

} // namespace
} // namespace orv
