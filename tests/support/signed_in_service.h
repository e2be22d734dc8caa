#pragma once
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

#include "demo_accounts.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/virtual_time.h"

#include <chrono>
#include <memory>

namespace orv::test {

// The local test service with its sign-in, and the client's own ApiClient
// signed in as the one-clinic demo doctor with clinic 11 selected.
struct SignedInService {
    fake::FakeService service;
    bool listening = service.listen();
    fake::FakeSession session{service};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(*store);
    std::unique_ptr<ApiClient> api;

    SignedInService()
    {
        fake::addDemoAccounts(session);
        const auto pair = session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        api = std::make_unique<ApiClient>(tokens, status, *preferences,
                                          HttpClientOptions{service.baseUrl(), std::chrono::milliseconds(3000),
                                                            std::chrono::milliseconds(3000),
                                                            std::chrono::milliseconds(3000)},
                                          QtTimerSource::instance(), SystemClock::instance());
        ClinicSelection clinic;
        clinic.id = 11;
        clinic.name = QStringLiteral("Hassan Family Clinic");
        (void)preferences->saveClinic(clinic);
    }
};

// A user signed in at a test's own local service, and the client's ApiClient
// with those tokens on the test's virtual time and a clinic selected.
struct SignedInClient {
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> api;

    // `user` is the account the session keeps for `phone`. Whether the
    // clinic was stored.
    bool signIn(fake::FakeService& service, fake::FakeSession& session, const QString& phone, const Json& user,
                const ClinicSelection& clinic, VirtualTime& time)
    {
        session.addUser(phone, user);
        const auto pair = session.signIn(phone);
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        const std::chrono::seconds wait{30};
        api = std::make_unique<ApiClient>(tokens, status, *preferences,
                                          HttpClientOptions{service.baseUrl(), wait, wait, wait}, time, time);
        return preferences->saveClinic(clinic).has_value();
    }
};

} // namespace orv::test
