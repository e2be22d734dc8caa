// Start-up provides the shell's page without bringing up the clinical engine:
// its session, with the two databases and the API client under it, is looked
// up when a signed-in shell is first built.
#include "app/shell_composition.h"

#include "core/clinical/session/clinical_session.h"
#include "core/navigation/page_registry.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/theme_cubit.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ShellComposition, ProvidingTheShellLeavesTheClinicalSessionUnbuilt)
{
    MemoryPreferenceStore preferences;
    ThemeCubit theme(preferences);
    ServiceLocator locator;
    bool sessionBuilt = false;
    locator.registerLazySingleton<PageRegistry>([](ServiceLocator&) { return std::make_shared<PageRegistry>(); });
    locator.registerLazySingleton<ClinicPreferencesService>(
        [&](ServiceLocator&) { return std::make_shared<ClinicPreferencesService>(preferences); });
    locator.registerLazySingleton<clinical::ClinicalSession>([&](ServiceLocator&) {
        sessionBuilt = true;
        return std::shared_ptr<clinical::ClinicalSession>();
    });

    provideShellPage(locator, theme);

    EXPECT_TRUE(locator.get<PageRegistry>()->provides(QStringLiteral("AppSidebarV2")));
    EXPECT_FALSE(sessionBuilt);
}

} // namespace
} // namespace orv
