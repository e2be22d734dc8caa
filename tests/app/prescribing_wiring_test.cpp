// The prescription and drug catalogue roads as the composition root wires
// them: real REST client and loopback HTTP to the local test service with
// its demo data, time from the registered session environment.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "features/active_visit/domain/usecases/prescription_use_cases.h"
#include "features/medicine/presentation/bloc/medicine_search_cubit.h"

#include "demo_accounts.h"
#include "fake_medicine.h"
#include "fake_prescriptions.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

TEST(PrescribingWiring, TheContainerReachesTheDemoPrescriptionsAndCatalogue)
{
    test::VirtualTime time;
    fake::FakeService service;
    fake::FakeSession session(service);
    fake::FakePrescriptions prescriptions(service, &session);
    fake::FakeMedicine medicine(service, &session);
    fake::addDemoAccounts(session);
    fake::addDemoPrescriptions(prescriptions);
    fake::addDemoMedicines(medicine);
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

    const auto found = test::await(locator.get<GetPatientPrescriptionsUseCase>()->call(1101));
    ASSERT_TRUE(found) << found.error().code.toStdString();
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).status(), PrescriptionStatus::Signed);
    EXPECT_EQ(found->at(0).visitId, 11011); // the closed visit the patient data lists
    EXPECT_EQ(found->at(1).status(), PrescriptionStatus::Draft);
    EXPECT_EQ(found->at(1).visitId, 11010);

    // One search state holder per lookup, debounced on the environment's time.
    auto cubit = locator.get<MedicineSearchCubit>();
    EXPECT_NE(cubit, locator.get<MedicineSearchCubit>());
    cubit->queryChanged(QStringLiteral("warf"));
    EXPECT_EQ(service.requests().size(), 1);
    time.advance(300ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<MedicineSearchResults>(cubit->state()); }, 5000));
    EXPECT_EQ(std::get<MedicineSearchResults>(cubit->state()).medicines.first().name, QStringLiteral("Warfarin"));
}

} // namespace
} // namespace orv
