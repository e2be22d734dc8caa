/*
 * Gives the queue tests a signed-in client and a local fake service to talk to. `SetUp` starts the
 * service, puts the tokens of a demo sign-in straight into the client's token store and builds the
 * REST data source; `addEntry` seeds bookings, `sent` reads back what reached the service, and
 * `makeStore` builds a live store over the same parts. Service delays and client timers run on
 * separate virtual clocks, so a test can move one without the other. Network traffic still takes
 * real time, which is what `waitUntil` is for.
 */
#pragma once
#include "features/queue/data/datasources/queue_remote_data_source.h"
#include "features/queue/data/repositories/queue_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/auth/session_exit.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "demo_accounts.h"
#include "fake_bookings.h"
#include "fake_queue.h"
#include "fake_reservations.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/recording_analytics.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {

// The queue's REST and channel at the local test service, signed in as the
// one-clinic demo doctor with clinic 11 selected. The service's scripted
// delays run on a virtual time of its own, released with `serviceTime.advance`.
class QueueServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        fake::addDemoAccounts(session);
        const auto pair = session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        // Lets a test see that a sign-out also cleared the analytics identity, by the reset call
        // it records.
        sessionExit.alsoClear([this] { analytics.reset(); });
        api = std::make_unique<ApiClient>(sessionExit, HttpClientOptions{service.baseUrl()}, clientTime, clientTime);
        remote = std::make_shared<QueueRemoteDataSourceImpl>(api->http());
        ClinicSelection clinic;
        clinic.id = 11;
        clinic.name = QStringLiteral("Hassan Family Clinic");
        ASSERT_TRUE(preferences->saveClinic(clinic));
    }

    // Tests that want open channels to hear of the booking call `bookings.changed` after this. A
    // null payment means none was made.
    fake::FakeBooking& addEntry(const char* state = "pending", const char* name = "Zainab Ali", Json payment = nullptr)
    {
        fake::FakeBooking b;
        b.clinic = 11;
        b.doctor = 501;
        b.date = queue.today();
        b.fullName = QString::fromUtf8(name);
        b.phone = QStringLiteral("+9647712223344");
        b.age = 34;
        b.gender = QStringLiteral("female");
        b.notes = QStringLiteral("Knee pain");
        b.state = QString::fromLatin1(state);
        // A pending booking has not been checked in, so it has no patient; any other state gets
        // 7001.
        if (b.state != QLatin1String("pending"))
            b.patient = 7001;
        b.createdBy = 101;
        b.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
        b.payment = std::move(payment);
        return bookings.add(std::move(b));
    }

    // Requests that reached the service, as "METHOD path?query".
    QStringList sent() const
    {
        QStringList out;
        // REST paths lose their first four characters, so a page request reads "GET
        // /11/queue/?page=2&page_size=20"; channel paths are kept whole.
        for (const auto& r : service.requests())
            out << r.method + QLatin1Char(' ') + (r.method == QLatin1String("WS") ? r.path : r.path.mid(4)) +
                       (r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query);
        return out;
    }

    // The live store over this service's REST and channel, its timers on the
    // client's virtual time.
    std::shared_ptr<QueueRepositoryImpl> makeStore(QueueClinicalHooks hooks = {})
    {
        // The day is the local service's, which reads the system clock.
        QueueStoreEnvironment env{&clientTime, &random, &connectivity, &lifecycle,
                                  [this](qint64 clinic) {
                                      return service.socketUrl(QStringLiteral("/ws/%1/queue/").arg(clinic)).toString();
                                  },
                                  &SystemClock::instance()};
        // The environment points into this fixture, and `remote` and `api` are set by `SetUp`:
        // build a store after it and let it go before the fixture does.
        return std::make_shared<QueueRepositoryImpl>(remote, preferences, socketSource, api->liveChannelAuth(),
                                                     std::move(hooks), std::move(env));
    }

    // Runs the event loop until the condition holds, for at most five seconds of real time. The
    // assertion ends only this function: the calling test is marked failed but goes on to its next
    // line.
    template <typename Condition>
    static void waitUntil(Condition condition)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
    }

    // Declaration order matters from here on: members are built top down and destroyed bottom up,
    // and later ones are built on earlier ones, as the service on its clock and `sessionExit` on
    // the tokens, preferences and status.
    VirtualTime serviceTime;
    VirtualTime clientTime;
    fake::FakeService service{serviceTime};
    fake::FakeSession session{service};
    fake::FakeBookings bookings;
    fake::FakeReservations reservations{service, bookings, &session};
    fake::FakeQueue queue{service, bookings, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(*store);
    RecordingAnalytics analytics;
    SessionExit sessionExit{tokens, *preferences, status};
    std::shared_ptr<QueueRemoteDataSourceImpl> remote;
    FakeRandom random;
    FakeConnectivityMonitor connectivity;
    FakeAppLifecycle lifecycle;
    std::shared_ptr<WsChannelFactory> factory = std::make_shared<WsChannelFactory>(clientTime);
    std::shared_ptr<QueueWebSocketDataSource> socketSource =
        std::make_shared<QueueWebSocketDataSource>(factory, clientTime);
};

} // namespace orv::test
