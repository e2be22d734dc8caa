// The sign-in screen as the composition root builds it: its language switch
// drives the process-wide language state.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/analytics/analytics_service.h"
#include "core/clinical/access/clinical_access.h"
#include "core/locale/locale_cubit.h"
#include "core/navigation/page_registry.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/widgets/shared_controls.h"
#include "core/contact/help_support_sheet.h"
#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/pages/clinic_picker_page.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/account/account_fakes.h"
#include "features/reservations/presentation/state/reservation_bloc.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orv {
namespace {

class SessionPagesTest : public ::testing::Test {
protected:
    SessionPagesTest()
    {
        registerServices(locator);
        locator.registerLazySingleton<SecureStore>(
            [](ServiceLocator&) { return std::make_shared<MemorySecureStore>(); });
        locator.registerLazySingleton<PreferenceStore>([this](ServiceLocator&) { return preferences; });
        locator.registerLazySingleton<AnalyticsService>(
            [](ServiceLocator&) { return std::make_shared<NoopAnalyticsService>(); });
        locator.registerLazySingleton<SessionEnvironment>(
            [this](ServiceLocator&) { return std::make_shared<SessionEnvironment>(SessionEnvironment{{}, &time, &time}); });
    }

    std::unique_ptr<QWidget> loginPage()
    {
        return std::unique_ptr<QWidget>(
            locator.get<PageRegistry>()->build(QStringLiteral("LoginPage"), {}));
    }

    ServiceLocator locator;
    test::VirtualTime time;
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
};

TEST_F(SessionPagesTest, SignInScreenHasLanguageSwitchHelpAndDiagnostics)
{
    LocaleCubit locale(*preferences);
    provideSessionPages(locator, &locale);
    auto page = loginPage();
    ASSERT_NE(qobject_cast<LoginPage*>(page.get()), nullptr);
    page->resize(1000, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

    EXPECT_NE(page->findChild<HelpSupportIconButton*>(), nullptr);
    EXPECT_NE(page->findChild<DiagnosticsCornerButton*>(), nullptr);
    auto* pill = page->findChild<LanguagePill*>();
    ASSERT_NE(pill, nullptr);
    ASSERT_TRUE(pill->isVisible());

    // The right half is Arabic, the left English; the choice is stored.
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(pill->width() * 3 / 4, pill->height() / 2));
    EXPECT_EQ(locale.locale().language(), QLocale::Arabic);
    EXPECT_EQ(LocaleCubit(*preferences).locale().language(), QLocale::Arabic);
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(pill->width() / 4, pill->height() / 2));
    EXPECT_EQ(locale.locale().language(), QLocale::English);
}

// "Access changed" opens the picker without a list: it asks for the account
// again rather than offer the clinics and rights loaded at sign-in.
TEST_F(SessionPagesTest, ThePickerOpenedWithoutAListReloadsTheAccount)
{
    auto accounts = std::make_shared<test::ScriptedAccountRepository>(time);
    locator.registerLazySingleton<AccountRepository>([accounts](ServiceLocator&) { return accounts; });
    provideSessionPages(locator);
    auto bloc = locator.get<AccountBloc>();
    accounts->answers.push_back({test::account({test::clinic(1), test::clinic(2)})});
    bloc->add(FetchAccount{});
    ASSERT_TRUE(std::holds_alternative<AccountLoaded>(bloc->state()));

    // The sidebar's switch passes the loaded list along: nothing is asked.
    PageRegistry::Args switching;
    switching.route.extra = std::get<AccountLoaded>(bloc->state()).account.clinics;
    std::unique_ptr<QWidget> pushed(locator.get<PageRegistry>()->build(QStringLiteral("ClinicPickerPage"), switching));
    EXPECT_EQ(accounts->fetches, 1);

    // Clinic 1 was withdrawn, clinic 2's role changed.
    Clinic moved = test::clinic(2);
    moved.role = QStringLiteral("reception");
    accounts->answers.push_back({test::account({moved})});
    std::unique_ptr<QWidget> opened(locator.get<PageRegistry>()->build(QStringLiteral("ClinicPickerPage"), {}));
    auto* picker = qobject_cast<ClinicPickerPage*>(opened.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(accounts->fetches, 2);
    const QList<Clinic> offered = picker->clinics();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().id, 2);
    EXPECT_EQ(offered.first().role, QStringLiteral("reception"));
}

// The reservations holder needs the patients feature for check-ins without a record.
TEST_F(SessionPagesTest, TheReservationsHolderResolvesWithThePatientsFeature)
{
    const auto bloc = locator.get<ReservationBloc>();
    ASSERT_NE(bloc, nullptr);
    EXPECT_TRUE(std::holds_alternative<ReservationInitial>(bloc->state()));
    EXPECT_NE(locator.get<ReservationBloc>(), bloc);
}

// The clinical entry points' "today" and waits are the session's, not the
// process's real ones.
TEST_F(SessionPagesTest, TheClinicalEntryPointsRunOnTheSessionsTime)
{
    connectClinicalEntryPoints(locator);
    EXPECT_EQ(&clinicalClock(), static_cast<const Clock*>(&time));
    EXPECT_EQ(&clinicalTimers(), static_cast<TimerSource*>(&time));
    installClinicalAccess({});
}

} // namespace
} // namespace orv
