// Sign-in end to end: the app's router, session pages and container wiring
// over the real REST client and loopback HTTP to the local test service.
// Only the secure store, the preference store and analytics are doubles;
// time is virtual for the pages, the client's time-outs and the service.
#include "app/app_router.h"
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/analytics/analytics_service.h"
#include "core/navigation/page_registry.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/navigator.h"
#include "features/account/presentation/pages/account_loading_page.h"
#include "features/account/presentation/pages/clinic_picker_page.h"
#include "features/auth/presentation/widgets/login_primary_button.h"
#include "features/auth/presentation/pages/login_page.h"

#include "core/auth/log_capture.h"
#include "demo_accounts.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using fake::FakeService;
using fake::FakeSession;

// The fixture starts the service, wires the container to it and builds the router. Each test then
// works the real widgets with mouse and key events and checks the router's location, the stored
// tokens, the clinic preferences and the service's request counts. Location changes collect in
// visited, so a test can check the path taken and not only its end. Replies arrive through the
// real event loop and are waited for with qWaitFor, while virtual time moves only when a test
// advances it.
const QString kAccessKey = QStringLiteral("auth_token");
const QString kRefreshKey = QStringLiteral("refresh_token");

// Declaration order matters: the service takes the clock, the session takes both, and the
// factories in the locator capture this. Destruction in reverse order lets the locator go before
// the stores and the service it refers to.
class SignInFlowTest : public ::testing::Test {
protected:
    SignInFlowTest()
    {
        fake::addDemoAccounts(session);
        // A fatal assertion cannot be used in a constructor, so the result is kept for SetUp to
        // check.
        listening = service.listen();

        registerServices(locator);
        // The factories hand out the fixture's own stores, so a test can read through secrets what
        // the app has written.
        locator.registerLazySingleton<SecureStore>([this](ServiceLocator&) { return secrets; });
        locator.registerLazySingleton<PreferenceStore>([this](ServiceLocator&) { return preferences; });
        locator.registerLazySingleton<AnalyticsService>(
            [](ServiceLocator&) { return std::make_shared<NoopAnalyticsService>(); });
        // The service is already listening here, so baseUrl() can be read whenever the factory
        // runs. Both pointers are to the same clock, so one advance moves everything that waits on
        // it.
        locator.registerLazySingleton<SessionEnvironment>([this](ServiceLocator&) {
            return std::make_shared<SessionEnvironment>(
                SessionEnvironment{HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, &time, &time});
        });

        auto pages = locator.get<PageRegistry>();
        // The shell and the other pages are not part of signing in.
        pages->setPlaceholder([](const QString& name) {
            auto* label = new QLabel(name);
            label->setObjectName(name);
            return label;
        });
        provideSessionPages(locator);
        status = locator.get<AuthStatusNotifier>();
        clinicPrefs = locator.get<ClinicPreferencesService>();
        // The router gets raw pointers to the notifier, the revision and the registry, so their
        // owners must outlive it.
        router = buildWindowsRouter({[s = status] { return s->isAuthenticated(); }, status.get(),
                                     &clinicPrefs->revision(), pages.get(), {}, false});
        // Connected once the router stands at its first location, so "/auth" is not in visited and
        // an empty list means that nothing has navigated since.
        QObject::connect(router.get(), &AppRouter::locationChanged, router.get(),
                         [this](const QString& location) { visited << location; });
        RootNavigator::set(router.get(), router->host());
        router->host()->resize(1000, 760);
        router->host()->show();
        // Without an active window no widget has the keyboard focus, and typeCode and the picker
        // test depend on QApplication::focusWidget().
        QApplication::setActiveWindow(router->host());
    }
    ~SignInFlowTest() override
    {
        // Cleared first, so that the global navigator is not left pointing at a destroyed router
        // or host.
        RootNavigator::set(nullptr, nullptr);
        // Reset by hand because visited is declared after the router and would be destroyed before
        // it, while the router's signal still appends to visited.
        router.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(listening);
        ASSERT_TRUE(QTest::qWaitForWindowActive(router->host()));
        ASSERT_EQ(router->location(), QStringLiteral("/auth"));
    }

    template <typename Page>
    Page* current() const
    {
        // Null when the page on show is of another type, so this also serves to check which page
        // is open.
        return qobject_cast<Page*>(router->currentPage());
    }

    // Types the number, presses "Send code" and waits for the code step.
    void requestCode(const QString& localNumber)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        LoginPage* page = current<LoginPage>();
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page->phoneField(), Qt::LeftButton);
        QTest::keyClicks(page->phoneField(), localNumber);
        QTest::mouseClick(page->primaryButton(), Qt::LeftButton);
        // The request goes over loopback, so the 5000 ms are real time; virtual time stands still
        // meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == LoginPage::Step::code; }, 5000));
    }

    // Types digit by digit into whichever box has the focus, as a user does.
    void typeCode(const QString& code)
    {
        LoginPage* page = current<LoginPage>();
        ASSERT_NE(page, nullptr);
        // After a wrong code this also waits for the focus to come back to the first box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page->otpInput()->box(0); }, 1000));
        for (int i = 0; i < code.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            // The page has to move the focus by itself: once digit 0 is in box 0, digit 1 must
            // find box 1 focused.
            ASSERT_EQ(focused, page->otpInput()->box(i)) << "digit " << i;
            // Nothing is pressed after the last digit; the tests rely on the page sending a full
            // code by itself.
            QTest::keyClick(focused, code.at(i).toLatin1());
        }
    }

    void waitForLocation(const QString& location)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return router->location() == location; }, 5000))
            << "still at " << router->location().toStdString();
    }

    // The signed-in user according to the service, from the stored access token.
    std::optional<qint64> storedUser() const
    {
        // Asking the service shows that the stored token is one it knows, not merely that some
        // text was stored.
        const auto token = secrets->values().value(kAccessKey);
        return token.isEmpty() ? std::nullopt : session.userForAccessToken(token);
    }

    test::VirtualTime time;
    FakeService service{time};
    FakeSession session{service, time};
    bool listening = false;
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    ServiceLocator locator;
    std::shared_ptr<AuthStatusNotifier> status;
    std::shared_ptr<ClinicPreferencesService> clinicPrefs;
    std::unique_ptr<AppRouter> router;
    QStringList visited;
    test::LogCapture authLog{QStringLiteral("Auth")};
};

TEST_F(SignInFlowTest, AWrongCodeKeepsTheCodeStepAndTheRightOneOpensTheOnlyClinic)
{
    requestCode(QStringLiteral("07701234567"));
    LoginPage* page = current<LoginPage>();
    EXPECT_EQ(page->sentToPhone(), QString::fromLatin1(fake::kDemoOneClinicPhone));
    EXPECT_EQ(page->cooldown(), LoginPage::kCooldownSeconds);

    // The service's 401 for a wrong code is a wrong code, not an expired session.
    typeCode(QStringLiteral("000000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->wrongCodes() == 1; }, 5000));
    EXPECT_EQ(page->codeError(), QStringLiteral("Invalid verification code."));
    // The boxes must be empty again for the second typeCode to start from the first one.
    EXPECT_EQ(page->otpInput()->value(), QString());
    EXPECT_EQ(page->step(), LoginPage::Step::code);
    EXPECT_EQ(current<LoginPage>(), page);
    EXPECT_FALSE(status->isAuthenticated());
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")), 0);
    EXPECT_TRUE(authLog.messages().filter(QStringLiteral("forced logout")).isEmpty())
        << authLog.messages().join(u'\n').toStdString();
    EXPECT_TRUE(secrets->values().isEmpty());
    EXPECT_TRUE(visited.isEmpty());

    typeCode(QStringLiteral("123456"));
    waitForLocation(QStringLiteral("/"));
    // With a single clinic the loading page goes straight on to the home, without the picker.
    EXPECT_EQ(visited, (QStringList{QStringLiteral("/account"), QStringLiteral("/")}));
    EXPECT_TRUE(status->isAuthenticated());
    EXPECT_EQ(storedUser(), 101);
    EXPECT_FALSE(secrets->values().value(kRefreshKey).isEmpty());
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/account/")), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")), 0);

    EXPECT_EQ(clinicPrefs->getClinicId(), 11);
    EXPECT_EQ(clinicPrefs->getClinicName(), QStringLiteral("Hassan Family Clinic"));
    EXPECT_EQ(clinicPrefs->getDoctorId(), 101);
    EXPECT_EQ(clinicPrefs->getDoctorName(), QStringLiteral("Dr. Layla Hassan"));
    auto* home = current<HomeHost>();
    ASSERT_NE(home, nullptr);
    // The key follows the clinic revision, so revision 3 would give "clinic-3".
    EXPECT_EQ(home->shellKey(), QStringLiteral("clinic-") + QString::number(clinicPrefs->revision().value()));
    // No earlier page is left under the home to go back to.
    EXPECT_EQ(router->stackLocations(), QStringList{QStringLiteral("/")});

    // The sign-in screen left with its cooldown and expiry running: both
    // went with it.
    EXPECT_EQ(time.pendingCount(), 0u);
    // Passing the whole code lifetime would set off an expiry that was still waiting.
    time.advance(LoginPage::kCodeLifetime);
    EXPECT_EQ(router->location(), QStringLiteral("/"));
}

TEST_F(SignInFlowTest, ThreeClinicsAreOfferedAndTheOneChosenWithTheKeyboardOpens)
{
    requestCode(QStringLiteral("07709876543"));
    typeCode(QStringLiteral("123456"));
    waitForLocation(QStringLiteral("/clinic-picker"));
    EXPECT_EQ(visited, (QStringList{QStringLiteral("/account"), QStringLiteral("/clinic-picker")}));
    EXPECT_EQ(storedUser(), 102);
    // With three clinics none is stored yet, though the doctor already is.
    EXPECT_EQ(clinicPrefs->getClinicId(), std::nullopt);
    EXPECT_EQ(clinicPrefs->getDoctorName(), QStringLiteral("Dr. Omar Khalil"));

    auto* picker = current<ClinicPickerPage>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->eyebrowText(), QStringLiteral("YOUR CLINICS · 3"));
    for (qint64 id : {21, 22, 23})
        EXPECT_NE(picker->rowFor(id), nullptr) << id;
    EXPECT_EQ(picker->selectedId(), std::nullopt);

    // Keys go wherever the focus is, as they would for the user.
    ASSERT_EQ(QApplication::focusWidget(), picker->keyTarget());
    // Nothing is selected at first, so the first Down takes 21 and the second 22.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->selectedId(), 22);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(picker->isConfirming());
    // The choice is stored as soon as Return is pressed, before the confirming state ends.
    EXPECT_EQ(clinicPrefs->getClinicId(), 22);
    EXPECT_EQ(clinicPrefs->getClinicName(), QStringLiteral("Al-Zahraa Medical Complex"));
    EXPECT_EQ(clinicPrefs->getClinicDoctors().size(), 2);

    // The confirming state lasts for virtual time, which waitForLocation does not move, so it is
    // advanced first.
    time.advance(ClinicPickerPage::kMinimumConfirm);
    waitForLocation(QStringLiteral("/"));
    ASSERT_NE(current<HomeHost>(), nullptr);
    EXPECT_EQ(router->stackLocations(), QStringList{QStringLiteral("/")});
    // The picker worked from the account already fetched and did not ask for it again.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/account/")), 1);
}

} // namespace
} // namespace orv
