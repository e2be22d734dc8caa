/*
 * Puts the client's data path for clinical settings on top of a local service, with a user signed
 * in. Requests go from the repository through the HTTP client to the service, whose answers can be
 * held on virtual time. The usual order is hold(), the action under test, arrived(), then
 * release().
 */
#pragma once
#include "features/clinical_settings/data/datasources/clinical_settings_remote_data_source.h"
#include "features/clinical_settings/data/repositories/clinical_settings_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "support/virtual_time.h"

#include "demo_accounts.h"
#include "fake_clinical_settings.h"
#include "fake_service.h"
#include "fake_session.h"

#include <QTest>

#include <memory>

namespace orv::test {

// The local service with the demo settings documents and the client's own
// repository over it, signed in (the one-clinic doctor by default).
struct ClinicalSettingsStack {
    // Declared first because members below are built from it in turn; their order here is their
    // order of construction.
    VirtualTime serviceTime;
    fake::FakeService service{serviceTime};
    fake::FakeSession session{service};
    fake::FakeClinicalSettings settings{service, session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<ClinicalSettingsRepository> repository;

    explicit ClinicalSettingsStack(const char* phone = fake::kDemoOneClinicPhone, std::optional<qint64> clinicId = 11)
    {
        fake::addDemoAccounts(session);
        fake::addDemoClinicalSettings(settings);
        service.listen();
        // Built after listen(), with the service's address. The client keeps real time, so
        // advancing serviceTime moves the service's delays and not the client's timeouts.
        api = std::make_unique<ApiClient>(tokens, status, *preferences, HttpClientOptions{service.baseUrl()},
                                          QtTimerSource::instance(), SystemClock::instance());
        repository = std::make_shared<ClinicalSettingsRepositoryImpl>(
            std::make_shared<ClinicalSettingsRemoteDataSourceImpl>(api->http()), preferences);
        // Signed in on the session directly, so no login request appears in the log.
        const auto pair = session.signIn(QString::fromLatin1(phone));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        if (clinicId) {
            ClinicSelection clinic;
            clinic.id = *clinicId;
            clinic.name = QStringLiteral("Clinic");
            (void)preferences->saveClinic(clinic);
        }
    }

    // Fixed to clinic 11 and without the /api prefix; an empty tail gives the document itself.
    static QString path(const char* tail) { return QStringLiteral("/11/settings/clinical/") + QLatin1String(tail); }

    // Holds the next answer on a path until the service's time moves on.
    void hold(const QString& method, const QString& p)
    {
        service.script(method, p, fake::FakeScript{.delay = std::chrono::seconds(1)});
    }
    // The same second as the delay in hold(); a shorter step would leave the answer waiting.
    void release() { serviceTime.advance(std::chrono::seconds(1)); }
    // A held request counts as soon as it has come in, but an earlier one to the same place counts
    // as well.
    bool arrived(const QString& method, const QString& p)
    {
        return QTest::qWaitFor([&] { return service.countOf(method, p) > 0; }, 5000);
    }
};

} // namespace orv::test
