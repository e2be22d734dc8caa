/*
 * Drives the analytics service end to end against a local HTTP service and checks the JSON bodies
 * that arrive and the log lines written beside them. Virtual time and a counting random source
 * make timestamps and generated ids exact, so whole bodies can be compared as text. A body's
 * distinct_id comes from an identity kept in the preference store, and the tests follow it through
 * identify, reset and a failed request. Two plain tests at the end cover the property filter and
 * the identity on their own.
 */
#include "core/analytics/analytics_identity.h"
#include "core/analytics/analytics_properties.h"
#include "core/analytics/posthog_rest_analytics_service.h"
#include "core/auth/log_capture.h"
#include "core/platform/preference_store.h"
#include "fake_service.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;

namespace {

// Bytes 0, 1, 2, ... across calls, so every new id differs.
class CountingRandom final : public RandomSource {
public:
    double nextDouble() override { return 0.5; }
    quint32 nextUInt32() override { return 0; }
    // The counter is one byte wide and goes from 255 back to 0. At 16 bytes an id that gives 16
    // different ids; a 17th would equal the first.
    QByteArray bytes(int count) override
    {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out.append(char(next_++));
        return out;
    }

private:
    quint8 next_ = 0;
};

// Bytes 0x00 to 0x0f in hex, with dashes after bytes 4, 6, 8 and 10. No version bits are forced
// in, so the text shows exactly which draw produced it; the next draw starts at 0x10.
const QString kFirstId = QStringLiteral("00010203-0405-0607-0809-0a0b0c0d0e0f");
const QString kSecondId = QStringLiteral("10111213-1415-1617-1819-1a1b1c1d1e1f");

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Listening comes first because the settings below take the service's URL. A failed ASSERT
        // here also keeps the test body from running.
        ASSERT_TRUE(service.listen());
        // The local service answers the capture path itself, at its root.
        analytics = std::make_unique<PosthogRestAnalyticsService>(
            AnalyticsIdentity(store, random),
            PosthogSettings{service.analyticsUrl().toString(), QStringLiteral("phc_testkey"), QStringLiteral("1.4.0+12")},
            time, time);
    }

    // Bodies the service received on the capture route, in order.
    QList<Json> bodies() const
    {
        QList<Json> out;
        for (const auto& r : service.requests()) {
            if (r.path == QStringLiteral("/capture/"))
                out.append(r.json);
        }
        return out;
    }

    // Order matters: the service is built on the clock, and analytics, built on clock, store and
    // random source, comes last so that it is destroyed first.
    test::VirtualTime time;
    FakeService service{time};
    MemoryPreferenceStore store;
    CountingRandom random;
    std::unique_ptr<PosthogRestAnalyticsService> analytics;
};

} // namespace

TEST_F(AnalyticsTest, CaptureSendsAllowListedPropertiesOverTheBase)
{
    test::LogCapture log(QStringLiteral("Analytics"));
    // One property of each kind: clinic_id passes, patient_name is dropped, and environment
    // replaces the base value.
    test::await(analytics->capture(QStringLiteral("clinic_selected"),
                                   Json{{"clinic_id", 12}, {"patient_name", "Ali Hassan"}, {"environment", "test"}}));

    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1);
    // The whole body is compared, so an extra key fails as surely as a missing one.
    EXPECT_EQ(sent[0].dump(), Json({{"api_key", "phc_testkey"},
                                    {"event", "clinic_selected"},
                                    {"distinct_id", toStd(kFirstId)},
                                    {"properties",
                                     {{"platform", "windows"}, {"app_version", "1.4.0+12"}, {"environment", "test"},
                                      {"clinic_id", 12}}},
                                    {"timestamp", "2026-01-01T09:00:00.000Z"}})
                                  .dump());
    EXPECT_EQ(service.captured(), Json::array({sent[0]})) << "kept where tests can read it";
    EXPECT_EQ(store.getString(QStringLiteral("analytics_anonymous_id")), kFirstId);
    // The env field still reads prod although the event's own environment property is test.
    EXPECT_EQ(log.messages(),
              (QStringList{u"POST /capture/ event=\"clinic_selected\" host="_qs + service.analyticsUrl().toString()
                               + u" env=prod distinct_id="_qs + kFirstId
                               + u" props={platform: windows, app_version: 1.4.0+12, environment: test, clinic_id: 12}"_qs,
                           u"capture \"clinic_selected\" \u2192 200"_qs}));
    EXPECT_FALSE(log.messages().join(u'\n').contains(u"phc_testkey"_qs));
}

TEST_F(AnalyticsTest, IdentifyGroupAndResetShapeLaterEvents)
{
    // A failed identify keeps the anonymous id.
    service.script(QStringLiteral("POST"), QStringLiteral("/capture/"), FakeScript{.status = 500});
    test::await(analytics->identify(QStringLiteral("42"), Json{{"clinic_count", 2}, {"phone", "+9647701234567"}}));
    test::await(analytics->capture(QStringLiteral("a")));

    test::await(analytics->identify(QStringLiteral("42"), Json{{"clinic_count", 2}, {"phone", "+9647701234567"}}));
    // Sends no request of its own; the group shows up as $groups on the next event.
    test::await(analytics->group(QStringLiteral("clinic"), QStringLiteral("12")));
    test::await(analytics->capture(QStringLiteral("b")));
    test::await(analytics->reset());
    EXPECT_FALSE(store.contains(QStringLiteral("analytics_anonymous_id")));
    test::await(analytics->capture(QStringLiteral("c")));

    const auto sent = bodies();
    // In order: the failed identify, a, the second identify, b, c. So sent[1] is the event after
    // the failure and sent[4] the one after the reset.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[1]["distinct_id"], toStd(kFirstId));
    // The anonymous id travels along so that PostHog can join the earlier events to user 42. The
    // phone number is missing from $set because identify filters its properties too.
    EXPECT_EQ(sent[2].dump(), Json({{"api_key", "phc_testkey"},
                                    {"event", "$identify"},
                                    {"distinct_id", "42"},
                                    {"properties", {{"$anon_distinct_id", toStd(kFirstId)}, {"$set", {{"clinic_count", 2}}}}},
                                    {"timestamp", "2026-01-01T09:00:00.000Z"}})
                                  .dump());
    EXPECT_EQ(sent[3]["distinct_id"], "42");
    EXPECT_EQ(sent[3]["properties"]["$groups"], Json({{"clinic", "12"}}));
    // The second id also shows that the random source was drawn from just once before the reset;
    // until then the stored id was reused.
    EXPECT_EQ(sent[4]["distinct_id"], toStd(kSecondId));
    EXPECT_FALSE(sent[4]["properties"].contains("$groups"));
}

TEST_F(AnalyticsTest, UnreachableHostOnlyLogs)
{
    // Finds a port with no listener: bind to a free one, note its number, then close. The number
    // must be read before close(), after which serverPort() returns 0.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    PosthogRestAnalyticsService offline(AnalyticsIdentity(store, random), PosthogSettings{host, u"k"_qs, u"1.0"_qs},
                                        time, time);
    test::LogCapture log(QStringLiteral("Analytics"));
    test::await(offline.capture(QStringLiteral("login_succeeded")));
    test::await(offline.identify(QStringLiteral("7")));
    // The match is exact, including the space that ends the capture line. Both awaits above
    // returned without throwing, so a caller needs no handler for a lost connection.
    EXPECT_EQ(log.messages(LogLevel::Warning),
              (QStringList{u"capture \"login_succeeded\" failed: connectionError "_qs,
                           u"identify failed: connectionError"_qs}));
}

TEST(AnalyticsProperties, PatientPropertiesAndSanitize)
{
    // Which patient, never their age or gender.
    EXPECT_EQ(AnalyticsProperties::patient(9), Json({{"patient_id", 9}}));

    // Input that is not an object, such as null or an array, gives an empty object instead of an
    // error.
    EXPECT_EQ(AnalyticsProperties::sanitize(Json()), Json::object());
    EXPECT_EQ(AnalyticsProperties::sanitize(Json::array({1})), Json::object());
    // Keys match case-sensitively: screen stays, Screen goes.
    EXPECT_EQ(AnalyticsProperties::sanitize(Json{{"screen", "queue"}, {"Screen", "x"}, {"patient_name", "Ali"}}),
              Json({{"screen", "queue"}}));
    EXPECT_EQ(AnalyticsProperties::sanitize(
                  Json{{"patient_id", 9}, {"patient_age", 34}, {"patient_gender", "female"}, {"action", "open"}}),
              Json({{"patient_id", 9}, {"action", "open"}}));
    // A clinic is known by its id; its name stays on the machine.
    EXPECT_EQ(AnalyticsProperties::sanitize(Json{{"clinic_id", 12}, {"clinic_name", "Al-Noor"}, {"role", "doctor"}}),
              Json({{"clinic_id", 12}, {"role", "doctor"}}));
}

TEST(AnalyticsIdentity, KeepsOneIdUntilCleared)
{
    MemoryPreferenceStore store;
    CountingRandom random;
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // With real random bytes just the form can be checked: lower-case hex in groups of 8-4-4-4-12.
    EXPECT_TRUE(shape.match(AnalyticsIdentity::generate(SecureRandom::instance())).hasMatch());

    // A stored entry without text does not count as an id, so the first read below generates one.
    ASSERT_TRUE(store.setString(u"analytics_anonymous_id"_qs, QString()));
    AnalyticsIdentity identity(store, random);
    EXPECT_EQ(identity.anonymousId(), kFirstId);
    // A second identity on the same store reads the saved id; had it drawn a new one, kSecondId
    // would appear here already.
    EXPECT_EQ(AnalyticsIdentity(store, random).anonymousId(), kFirstId);
    identity.clear();
    EXPECT_EQ(identity.anonymousId(), kSecondId);
}
