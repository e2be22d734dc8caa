// The Patients tab's process-wide helpers: the reset signal the shell fires
// and the registry of actions that take the back action first.
#include "core/navigation/back_intercept_registry.h"
#include "features/patients/presentation/widgets/patients_tab_reset.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(PatientsTabReset, EveryRequestTellsEveryListener)
{
    int first = 0;
    int second = 0;
    auto a = patientsTabResetSignal().changes().listen([&](const int&) { ++first; });
    auto b = patientsTabResetSignal().changes().listen([&](const int&) { ++second; });
    requestPatientsTabReset();
    requestPatientsTabReset();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
}

TEST(BackInterceptRegistry, TheNewestActionRunsUntilItIsRemoved)
{
    QStringList ran;
    EXPECT_FALSE(BackInterceptRegistry::runLatest());
    auto older = BackInterceptRegistry::add([&] { ran << QStringLiteral("older"); });
    BackInterceptRegistry::Handle newer;
    newer = BackInterceptRegistry::add([&] {
        ran << QStringLiteral("newer");
        BackInterceptRegistry::remove(newer); // an action may take itself out
    });
    EXPECT_TRUE(BackInterceptRegistry::runLatest());
    EXPECT_TRUE(BackInterceptRegistry::runLatest());
    BackInterceptRegistry::remove(older);
    BackInterceptRegistry::remove(older);
    EXPECT_FALSE(BackInterceptRegistry::runLatest());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
    EXPECT_EQ(BackInterceptRegistry::size(), 0u);
}

} // namespace
} // namespace orv
