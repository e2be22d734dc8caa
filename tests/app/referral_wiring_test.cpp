// Contacts and referrals as the composition root wires them, against the
// local test service's demo data.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "features/contacts/domain/repositories/contact_repository.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/referrals/domain/repositories/referral_repository.h"
#include "features/referrals/presentation/state/referral_bloc.h"

#include "demo_accounts.h"
#include "fake_contacts.h"
#include "fake_patients.h"
#include "fake_referrals.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Checks the lifetimes the container gives to contacts and referrals, then loads a demo patient's
// referral tab through it over loopback HTTP. The fakes are filled and listening before the
// locator is set up, and the stores, environment and clinic are in place before the first
// repository lookup. Repositories must come back as the same object, while use cases and the bloc
// must be new on each lookup. One started event then has to bring in both the referral list and
// the contacts.
TEST(ReferralWiring, OneDataLayerPerProcessAndANewTabHolderPerLookup)
{
    // Declared ahead of the locator so that it is destroyed after it: the session environment
    // keeps raw pointers to this clock.
    test::VirtualTime time;
    fake::FakeService service;
    fake::FakeSession session{service};
    fake::FakePatients patients{service, &session};
    fake::FakeContacts contacts{service, &session};
    // Built on the patient and contact fakes, so those two have to be declared first.
    fake::FakeReferrals referrals{service, patients, contacts, &session};
    fake::addDemoAccounts(session);
    fake::addDemoPatients(patients);
    fake::addDemoContacts(contacts);
    ASSERT_TRUE(service.listen());

    ServiceLocator locator;
    registerServices(locator);
    auto preferences = std::make_shared<MemoryPreferenceStore>();
    auto tokens = std::make_shared<MemoryAuthLocalDataSource>();
    tokens->accessToken = session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone)).accessToken;
    locator.registerLazySingleton<PreferenceStore>([preferences](ServiceLocator&) { return preferences; });
    locator.registerLazySingleton<AuthLocalDataSource>([tokens](ServiceLocator&) { return tokens; });
    locator.registerLazySingleton<SessionEnvironment>([&](ServiceLocator&) {
        return std::make_shared<SessionEnvironment>(
            SessionEnvironment{HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, &time, &time});
    });
    ASSERT_TRUE(locator.get<ClinicPreferencesService>()->saveClinic(ClinicSelection{.id = 11}));

    EXPECT_EQ(locator.get<ContactRepository>(), locator.get<ContactRepository>());
    EXPECT_EQ(locator.get<ReferralRepository>(), locator.get<ReferralRepository>());
    // Both results live until the comparison is done, so unequal pointers cannot be one address
    // used twice.
    EXPECT_NE(locator.get<GetContactsUseCase>(), locator.get<GetContactsUseCase>());
    auto bloc = locator.get<ReferralBloc>();
    EXPECT_NE(bloc, locator.get<ReferralBloc>());

    const qint64 patient = fake::demoPatientIds(11).first();
    bloc->add(ReferralStarted{patient, {}, {}});
    // Only the contacts are waited for. The list status is checked next without a wait of its own,
    // so the list has to be finished by the time the contacts are.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().contactsStatus != ReferralLoadStatus::loading; }, 5000));
    EXPECT_EQ(bloc->state().listStatus, ReferralLoadStatus::success);
    EXPECT_EQ(bloc->state().referrals.size(), 2);
    ASSERT_EQ(bloc->state().contactsStatus, ReferralLoadStatus::success);
    // Asserted, because contacts[0] is read below and needs an entry.
    ASSERT_EQ(bloc->state().contacts.size(), 7);
    // The demo referrals name the first demo contact.
    EXPECT_EQ(bloc->state().contacts[0].name, bloc->state().referrals[0].contactName);
}

} // namespace
} // namespace orv
