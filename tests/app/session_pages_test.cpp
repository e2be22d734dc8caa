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
#include "features/auth/presentation/widgets/login_primary_button.h"
#include "features/account/account_fakes.h"
#include "features/reservations/presentation/state/reservation_bloc.h"
#include "support/accessibility_sweep.h"
#include "support/virtual_time.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>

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

// A screen reader finds every control of the sign-in screen by its role and
// what it says, in both languages, and presses a painted one as a click would.
TEST_F(SessionPagesTest, EverySignInControlHasARoleAndAName)
{
    LocaleCubit locale(*preferences);
    provideSessionPages(locator, &locale);
    auto page = loginPage();
    page->resize(1000, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* login = qobject_cast<LoginPage*>(page.get());
    ASSERT_NE(login, nullptr);

    const auto named = [](QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return iface ? std::pair(iface->role(), iface->text(QAccessible::Name)) : std::pair(QAccessible::NoRole, QString());
    };
    struct Language {
        QLocale locale;
        QString phone, send, diagnostics;
    };
    for (const Language& l : {Language{QLocale(QLocale::English), QStringLiteral("Phone Number"),
                                       QStringLiteral("Send code"), QStringLiteral("Diagnostics")},
                              Language{QLocale(QLocale::Arabic), QStringLiteral("رقم الهاتف"),
                                       QStringLiteral("إرسال الرمز"), QStringLiteral("التشخيص")}}) {
        SCOPED_TRACE(l.locale.name().toStdString());
        page->setLocale(l.locale);
        page->setLayoutDirection(l.locale.textDirection());
        QCoreApplication::processEvents();
        test::expectEveryControlFound(*page, QStringLiteral("sign-in, ") + l.locale.name());
        EXPECT_EQ(named(login->phoneField()), std::pair(QAccessible::EditableText, l.phone));
        EXPECT_EQ(named(login->primaryButton()), std::pair(QAccessible::Button, l.send));
        EXPECT_EQ(named(page->findChild<DiagnosticsCornerButton*>()->button()),
                  std::pair(QAccessible::Button, l.diagnostics));
    }

    // The language choice is two radio buttons named in their own language;
    // pressing one chooses it.
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(page->findChild<LanguagePill*>());
    ASSERT_EQ(pill->childCount(), 2);
    QAccessibleInterface* arabic = pill->child(1);
    EXPECT_EQ(pill->child(0)->role(), QAccessible::RadioButton);
    EXPECT_EQ(pill->child(0)->text(QAccessible::Name), QStringLiteral("English"));
    EXPECT_EQ(arabic->text(QAccessible::Name), QStringLiteral("العربية"));
    EXPECT_TRUE(pill->child(0)->state().checked);
    arabic->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(locale.locale().language(), QLocale::Arabic);
    EXPECT_TRUE(arabic->state().checked);
    EXPECT_FALSE(pill->child(0)->state().checked);

    // Pressed through the tree, the painted button asks for the code as a
    // click would: the empty number is refused under the field.
    QAccessibleInterface* send = QAccessible::queryAccessibleInterface(login->primaryButton());
    ASSERT_TRUE(send->actionInterface());
    ASSERT_TRUE(send->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    send->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(login->phoneError().has_value());

    // Tab reaches every control of the screen, the painted ones too, and
    // the language choice answers the arrow keys.
    login->phoneField()->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> stops;
    for (int i = 0; i < 30 && !stops.contains(QApplication::focusWidget()); ++i) {
        stops << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    auto* languages = page->findChild<LanguagePill*>();
    for (QWidget* control : std::initializer_list<QWidget*>{languages, login->primaryButton(),
                                                            page->findChild<DiagnosticsCornerButton*>()->button(),
                                                            page->findChild<HelpSupportIconButton*>()})
        EXPECT_TRUE(stops.contains(control)) << control->metaObject()->className();
    languages->setFocus(Qt::TabFocusReason);
    QTest::keyClick(languages, Qt::Key_Space);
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
