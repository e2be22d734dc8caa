/*
 * Wires the reservation and patient repositories to a fake service through a real HTTP client, so
 * a test runs the data path from repository to request and back. SetUp starts the service, signs a
 * demo account in, copies its tokens to the client's token store, then builds the client, the data
 * sources on it and the repositories on those. Tests plant records in `bookings`, act through a
 * repository and read `sent` to see what went over the wire. Service and client have separate
 * virtual clocks, so advancing one leaves the other where it was.
 */
#pragma once
#include "features/reservations/data/datasources/reservation_remote_data_source.h"
#include "features/reservations/data/repositories/reservation_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "demo_accounts.h"
#include "fake_bookings.h"
#include "fake_patients.h"
#include "fake_reservations.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {

// The real booking data layer signed in at the local test service, with
// clinic 11 selected. The service holds scripted delays on a virtual time
// of its own, released with `serviceTime.advance`.
class ReservationServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client built below takes its base URL from the service, so the service has to listen
        // first.
        ASSERT_TRUE(service.listen());
        fake::addDemoAccounts(session);
        const auto pair = session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        api = std::make_unique<ApiClient>(tokens, status, *preferences, HttpClientOptions{service.baseUrl()}, clientTime,
                                          clientTime);
        remote = std::make_shared<ReservationRemoteDataSourceImpl>(api->http());
        repository = std::make_shared<ReservationRepositoryImpl>(remote, preferences);
        patientRepository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime), preferences);
        selectClinic(11);
    }

    // Returns void because ASSERT_TRUE needs it: a failed save leaves this helper, not the test
    // that called it.
    void selectClinic(qint64 id)
    {
        ClinicSelection clinic;
        clinic.id = id;
        clinic.name = QStringLiteral("Hassan Family Clinic");
        ASSERT_TRUE(preferences->saveClinic(clinic));
    }

    // The booking belongs to clinic 11, the one SetUp selects. `age` is Json, so a test can put a
    // string or null where the default is the number 34.
    fake::FakeBooking& addBooking(const QString& date, const char* state = "pending",
                                  std::optional<qint64> patient = std::nullopt, Json age = 34)
    {
        fake::FakeBooking b;
        b.clinic = 11;
        b.doctor = 501;
        b.date = date;
        b.fullName = QStringLiteral("Zainab Ali");
        b.phone = QStringLiteral("+9647712223344");
        b.age = std::move(age);
        b.gender = QStringLiteral("female");
        b.state = QString::fromLatin1(state);
        b.patient = patient;
        b.createdBy = 101;
        b.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
        return bookings.add(std::move(b));
    }

    // Requests that reached the service, as "METHOD path?query".
    QStringList sent() const
    {
        QStringList out;
        // The first four characters of the path are cut, so an entry starts at the clinic, as in
        // "GET /11/reservations/". The "?" appears just for requests that have a query.
        for (const auto& r : service.requests())
            out << r.method + QLatin1Char(' ') + r.path.mid(4) + (r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query);
        return out;
    }

    // qWaitFor keeps the event loop running while it polls, so network replies are handled
    // meanwhile. The limit is 5000 ms of real time, whatever the virtual clocks show.
    template <typename Condition>
    static void waitUntil(Condition condition)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
    }

    // Members are built from top to bottom and destroyed in reverse: the clock comes before the
    // service, and service and bookings before the fakes that take them.
    VirtualTime serviceTime;
    VirtualTime clientTime;
    fake::FakeService service{serviceTime};
    fake::FakeSession session{service};
    fake::FakeBookings bookings;
    fake::FakeReservations reservations{service, bookings, &session};
    fake::FakePatients patients{service, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(*store);
    std::shared_ptr<ReservationRemoteDataSourceImpl> remote;
    std::shared_ptr<ReservationRepositoryImpl> repository;
    std::shared_ptr<PatientRepositoryImpl> patientRepository;
};

} // namespace orv::test
