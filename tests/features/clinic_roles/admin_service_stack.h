#pragma once
#include "features/clinic_roles/data/datasources/clinic_roles_remote_data_source.h"
#include "features/clinic_roles/data/repositories/clinic_roles_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "demo_accounts.h"
#include "fake_admin.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/virtual_time.h"

#include <QTest>

#include <memory>

namespace orv::test {

// The real REST client, signed in as a demo user with a demo clinic
// selected, against the local service's administration routes and demo
// data. The service holds scripted answers on a virtual time of its own.
struct AdminServiceStack {
    VirtualTime serviceTime;
    fake::FakeService service{serviceTime};
    fake::FakeSession session{service};
    fake::FakeAdministration admin{service, session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<ClinicRolesRepository> roles;

    explicit AdminServiceStack(const char* phone = fake::kDemoOneClinicPhone, qint64 clinicId = 11)
    {
        fake::addDemoAccounts(session);
        fake::addDemoAdministration(admin, session);
        service.listen();
        api = std::make_unique<ApiClient>(tokens, status, *preferences, HttpClientOptions{service.baseUrl()},
                                          QtTimerSource::instance(), SystemClock::instance());
        roles = std::make_shared<ClinicRolesRepositoryImpl>(
            std::make_shared<ClinicRolesRemoteDataSourceImpl>(api->http()), preferences);
        const auto pair = session.signIn(QString::fromLatin1(phone));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        selectClinic(clinicId);
    }

    void selectClinic(qint64 clinicId)
    {
        ClinicSelection clinic;
        clinic.id = clinicId;
        clinic.name = QStringLiteral("Clinic");
        preferences->saveClinic(clinic);
    }

    // Holds the next answer on a path until the service's time moves on.
    void hold(const QString& method, const QString& path)
    {
        service.script(method, path, fake::FakeScript{.delay = std::chrono::seconds(1)});
    }
    void release() { serviceTime.advance(std::chrono::seconds(1)); }
    // Waits until a request to the path has reached the service, then releases.
    void releaseWhenArrived(const QString& method, const QString& path)
    {
        if (arrived(method, path))
            release();
    }
    bool arrived(const QString& method, const QString& path)
    {
        return QTest::qWaitFor([&] { return service.countOf(method, path) > 0; }, 5000);
    }

    // "GET /api/11/settings/roles/ <body>" of every request, in order.
    QStringList log() const
    {
        QStringList out;
        for (const auto& r : service.requests())
            out.append(r.method + QLatin1Char(' ') + r.path +
                       (r.json.is_null() ? QString() : QLatin1Char(' ') + toQString(r.json.dump())));
        return out;
    }
};

} // namespace orv::test
