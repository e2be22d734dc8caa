/*
 * Runs ClinicalSession with a real engine stack over scripted HTTP and in-memory preferences. It
 * checks that activating a selected clinic sets its permissions, fetches its data and gives the
 * drain its author, and that signing out takes the author away again. Tests first save a clinic
 * and, where recording matters, a doctor id, then activate or refresh. What they observe is the
 * request log, the drain's author and the published clinic.
 */
#include "clinical_fixture.h"
#include "engine_stack.h"

#include "clinical_data/errors.h"
#include "core/clinical/session/clinical_session.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

#include <QTest>

namespace orv::clinical::test {
namespace {

class ClinicalSessionTest : public StoreFixture {
protected:
    ClinicalSessionTest()
    {
        // The paths are told apart by their ending, except for a history page, whose query string
        // follows "/visits/". What matches none of these gets the answer for a single patient.
        // Patient 40 is listed in the working set, which the invalidation test relies on.
        http.onGet = [](const QString& path, const ScriptedHttp::Headers&) {
            if (path.endsWith(QLatin1String("/sync/blueprint/")))
                return reply(200, Json{{"stages", Json::array()}});
            if (path.endsWith(QLatin1String("/sync/patients/")))
                return reply(200, Json{{"generated_at", "2026-01-01T09:00:00Z"},
                                       {"patients", Json::array({Json{{"patient_id", 40}, {"properties", Json::array()}}})}});
            if (path.endsWith(QLatin1String("/sync/visits/")))
                return reply(200, Json{{"generated_at", "2026-01-01T09:00:00Z"}, {"visits", Json::array()}});
            if (path.contains(QLatin1String("/visits/?")))
                return reply(200, Json{{"total", 0}, {"page", 1}, {"page_size", 20}, {"results", Json::array()}});
            return reply(200, Json{{"patient_id", 40}, {"properties", Json::array()}});
        };
        status.setAuthenticated();
    }

    // The body of the destructor runs before the members are destroyed, so both databases are
    // settled while the stack still exists.
    ~ClinicalSessionTest() override
    {
        settle(stack.outboxDb->db());
        settle(stack.snapshotDb->db());
    }

    void selectClinic(qint64 id)
    {
        ClinicSelection clinic;
        clinic.id = id;
        clinic.name = QStringLiteral("Clinic");
        clinic.stageWrite = {QStringLiteral("examination")};
        clinic.collectionRead = {QStringLiteral("vitals")};
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(preferences.saveClinic(clinic));
    }

    orv::test::VirtualTime time;
    ScriptedHttp http;
    // The stack refers to http and time, and the session to the stack, the preferences and the
    // status. Declared in this order, each outlives what uses it, as destruction runs backwards.
    EngineStack stack{platform, http, time, time};
    MemoryPreferenceStore store;
    ClinicPreferencesService preferences{store};
    AuthStatusNotifier status;
    ClinicalSession session{stack.data, preferences, status};
};

TEST_F(ClinicalSessionTest, WithoutASelectedClinicNothingHappens)
{
    std::vector<std::optional<qint64>> published;
    auto sub = session.activeClinic().valueStream().listen([&](const auto& v) { published.push_back(v); });
    EXPECT_FALSE(awaitOrThrow(session.activate()));
    EXPECT_TRUE(http.getPaths.isEmpty());
    // The single empty value is the current one, delivered on subscribing. An activation that
    // finds no clinic publishes nothing further.
    EXPECT_EQ(published, (std::vector<std::optional<qint64>>{std::nullopt}));
    awaitOrThrow(session.onPatientInvalidated(40));
    EXPECT_TRUE(http.getPaths.isEmpty());
}

TEST_F(ClinicalSessionTest, ActivationSetsPermissionsRefreshesAndStartsTheAuthor)
{
    selectClinic(3);
    EXPECT_EQ(awaitOrThrow(session.activate()), 3);
    EXPECT_EQ(session.activeClinicId(), 3);
    EXPECT_EQ(stack.data.permissionsOf(3),
              (ClinicalPermissions{{QStringLiteral("examination")}, {QStringLiteral("vitals")}}));
    EXPECT_EQ(http.getPaths.size(), 3);
    // No stored user yet: nothing can be recorded.
    EXPECT_THROW(awaitOrThrow(stack.data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", 70}})),
                 ClinicalStateError);

    // The doctor id is saved after the first activation, so the author appears only because
    // activating again reads the preferences anew.
    ASSERT_TRUE(preferences.saveDoctorId(9));
    awaitOrThrow(session.activate());
    EXPECT_EQ(stack.drain.author(), 9);

    // Invalidating a working-set patient fetches it and its first history page.
    awaitOrThrow(session.onPatientInvalidated(40));
    EXPECT_TRUE(http.getPaths.contains(QStringLiteral("/3/sync/patients/40/visits/?page=1&page_size=20")));
}

TEST_F(ClinicalSessionTest, FollowersOfTheClinicFindTheAuthorAndPermissionsInPlace)
{
    // The sidebar's unsent pill subscribes to the pending count when the clinic is published.
    selectClinic(3);
    ASSERT_TRUE(preferences.saveDoctorId(9));
    // The values are captured inside the listener. Checked after activate() had returned, they
    // would look right even if they had been set too late for a subscriber.
    std::optional<qint64> author;
    std::optional<ClinicalPermissions> permissions;
    auto sub = session.activeClinic().valueStream().listen([&](const std::optional<qint64>& clinic) {
        // Skips the empty value that the stream delivers on subscribing, before activation.
        if (!clinic)
            return;
        author = stack.drain.author();
        permissions = stack.data.permissionsOf(*clinic);
    });
    awaitOrThrow(session.activate());
    EXPECT_EQ(author, 9);
    EXPECT_EQ(permissions, (ClinicalPermissions{{QStringLiteral("examination")}, {QStringLiteral("vitals")}}));
}

TEST_F(ClinicalSessionTest, SigningOutStopsTheDrainAndRecording)
{
    selectClinic(3);
    ASSERT_TRUE(preferences.saveDoctorId(9));
    awaitOrThrow(session.refreshQuietly());
    ASSERT_EQ(stack.drain.author(), 9);

    // Nothing is awaited between this and the next check, so the author has to be gone by the time
    // the call returns.
    status.setUnauthenticated();
    EXPECT_FALSE(stack.drain.author());
    EXPECT_THROW(awaitOrThrow(stack.data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", 70}})),
                 ClinicalStateError);
    // A refresh while signed out does not restart it.
    awaitOrThrow(session.refreshQuietly());
    EXPECT_FALSE(stack.drain.author());
}

TEST_F(ClinicalSessionTest, RefreshingQuietlySwallowsFailures)
{
    selectClinic(3);
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the handler.
    http.onGet = [](const QString&, const ScriptedHttp::Headers&) -> ClinicalHttpResponse {
        throw std::runtime_error("offline");
    };
    EXPECT_NO_THROW(awaitOrThrow(session.refreshQuietly()));
    // The same failure does reach the caller of activate(), which shows that the quiet refresh had
    // something to swallow.
    EXPECT_THROW(awaitOrThrow(session.activate()), std::runtime_error);
}

} // namespace
} // namespace orv::clinical::test
