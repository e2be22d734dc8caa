/*
 * Drives the settings page in a shown window with real preference, locale, theme and paper
 * services over a temporary file, and scripted repositories for sign-in and account. A test saves
 * a clinic, calls `open` to build the page, clicks a row or switch, then compares the widget with
 * the store, the state holder or the recorded pushes. The services outlive the page, so a test can
 * change them behind it or open a second page over the same data. Overlay timers and scripted
 * answers share one virtual clock.
 */
#include "features/settings/presentation/pages/settings_windows_page.h"
#include "features/settings/presentation/widgets/settings_clinic_row.h"
#include "features/settings/presentation/widgets/settings_logout_dialog.h"
#include "features/settings/presentation/widgets/settings_row.h"
#include "features/settings/presentation/widgets/settings_segmented.h"

#include "features/account/presentation/entry/account_bloc.h"
#include "features/auth/presentation/entry/auth_bloc.h"

#include "features/account/account_fakes.h"
#include "features/auth/auth_fakes.h"

#include "core/analytics/analytics_service.h"
#include "core/l10n/app_localizations.h"
#include "core/locale/locale_cubit.h"
#include "core/navigation/app_routes.h"
#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "support/accessibility_sweep.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// One navigation the page asked for. It is recorded and not carried out, so `extra` can be checked
// for its exact type.
struct Pushed {
    QString location;
    std::any extra;
};

// Holds the services and at most one page at a time. Helpers that look up widgets search the
// current page, so `open` comes before them.
class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        // Overlays keep a pointer to this test's clock. TearDown clears it before the clock is
        // destroyed, or the next overlay would use a dead one.
        TransientOverlay::setTimerSource(&time);
        window.resize(1200, 860);
        window.show();
        // A default clinic without permissions, so a test that does not care about roles can open
        // the page at once.
        selectClinic(QStringLiteral("Hassan Family Clinic"), {});
    }
    void TearDown() override
    {
        // Deleting the page here takes it out of `window`, so the window's destructor does not
        // delete it again. The pointer is null if a test opened no page, and delete accepts that.
        delete page;
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }

    // Saves through the service, so an open page hears of the change. Role names have defaults,
    // and a test passes its own to check how they are chosen.
    void selectClinic(std::optional<QString> name, QStringList permissions, QString roleAr = QStringLiteral("طبيب"),
                      std::optional<QString> roleEn = QStringLiteral("Doctor"))
    {
        ClinicSelection c;
        c.id = 11;
        c.name = name.value_or(QString());
        c.role = QStringLiteral("doctor");
        c.permissions = std::move(permissions);
        c.roleNameAr = std::move(roleAr);
        c.roleNameEn = std::move(roleEn);
        ASSERT_TRUE(prefs->saveClinic(c));
        // ClinicSelection holds a plain string, so a missing name can be saved just as an empty
        // one. Removing the key afterwards leaves the store with no name at all.
        if (!name)
            store.remove(QStringLiteral("clinicName"));
    }

    SettingsWindowsPage* open()
    {
        // Widgets found on the earlier page are gone after this, so tests look them up again after
        // each `open`.
        delete page;
        SettingsPageDeps deps;
        // Every page gets a new sign-in holder, but they share `auth` and `status`, where the
        // tests look for the outcome.
        deps.auth = std::make_shared<AuthBloc>(std::make_shared<RequestLoginOtpUseCase>(auth),
                                               std::make_shared<VerifyLoginOtpUseCase>(auth),
                                               std::make_shared<LogoutUseCase>(auth), status, analytics, time);
        deps.account = account;
        deps.prefs = prefs;
        // Locale and theme are passed as plain pointers to fixture members, one more reason the
        // page is deleted in TearDown while they still exist.
        deps.locale = &locale;
        deps.theme = &theme;
        deps.paperSize = paper;
        deps.push = [this](const QString& location, std::any extra) { pushed.push_back({location, std::move(extra)}); };
        page = new SettingsWindowsPage(std::move(deps), &window);
        // The window has no layout to size the page, so it is given the window's size by hand. The
        // events run next let rows and switches take their places before a test clicks on them.
        page->resize(window.size());
        page->show();
        QApplication::processEvents();
        return page;
    }

    template <typename T>
    T* child(const char* name) const
    {
        // Null if the page has no child of that name and type, so tests check the result before
        // using it.
        return page->findChild<T*>(QLatin1String(name));
    }
    // Lets a closed modal go: its future resolves, then it is deleted.
    void settle()
    {
        QApplication::processEvents();
        // processEvents does not carry out deleteLater at this level, so the closed modal would
        // stay alive without this. Flushing the clock afterwards runs what waits on virtual time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        time.flush();
    }
    SettingsSegmentedBase* segmented(const char* name) const { return child<SettingsSegmentedBase>(name); }
    SettingsLogoutDialog* logoutDialog() const
    {
        // The modal is looked up over the window, not inside the page. The result is null both
        // when nothing is open and when the open modal holds some other content.
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<SettingsLogoutDialog*>(modal->content()) : nullptr;
    }

    // Declared first because the repositories below are built with it, so it is destroyed after
    // them.
    test::VirtualTime time;
    QTemporaryDir dir;
    // A real file in a directory of this test's own, so no stored choice carries over to another
    // test. `dir` is declared above it because the path is needed here.
    SettingsPreferenceStore store{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<ClinicPreferencesService> prefs = std::make_shared<ClinicPreferencesService>(store);
    // Locale, theme, paper size and clinic all sit on the one store: tests read there what a
    // switch wrote, and write there what the next page should find.
    LocaleCubit locale{store};
    ThemeCubit theme{store};
    std::shared_ptr<PaperSizeService> paper = std::make_shared<PaperSizeService>(store);
    std::shared_ptr<test::ScriptedAuthRepository> auth = std::make_shared<test::ScriptedAuthRepository>(time);
    std::shared_ptr<AuthStatusNotifier> status = std::make_shared<AuthStatusNotifier>();
    std::shared_ptr<NoopAnalyticsService> analytics = std::make_shared<NoopAnalyticsService>();
    std::shared_ptr<test::ScriptedAccountRepository> accounts = std::make_shared<test::ScriptedAccountRepository>(time);
    std::shared_ptr<AccountBloc> account =
        std::make_shared<AccountBloc>(std::make_shared<GetAccountUseCase>(accounts), analytics);
    QList<Pushed> pushed;
    QWidget window;
    SettingsWindowsPage* page = nullptr;
};

TEST_F(SettingsPageTest, ManagerRowsFollowTheRoleInAFixedOrder)
{
    const QString settings = QStringLiteral("clinic.manage_settings");
    const QString members = QStringLiteral("clinic.manage_members");
    const QString roles = QStringLiteral("clinic.manage_roles");
    struct Case {
        QStringList permissions;
        QStringList rows;
    };
    // The fifth case lists roles before members and still expects the staff row first, so the
    // order comes from the page and not from the permissions. A permission that has nothing to do
    // with managing the clinic adds no row.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("patient.read_profile")}, {}},
        {{members}, {QStringLiteral("settingsStaffRow")}},
        {{settings}, {QStringLiteral("settingsClinicalDataRow")}},
        {{roles, members}, {QStringLiteral("settingsStaffRow"), QStringLiteral("settingsRolesRow")}},
        {{roles, members, settings},
         {QStringLiteral("settingsClinicalDataRow"), QStringLiteral("settingsStaffRow"),
          QStringLiteral("settingsRolesRow")}},
    };
    for (const Case& c : cases) {
        // Saved before the page is built, because that is when the page reads the permissions.
        selectClinic(QStringLiteral("Hassan Family Clinic"), c.permissions);
        open();
        EXPECT_EQ(page->managerRowsShown(), c.rows) << c.permissions.join(QLatin1Char(',')).toStdString();
    }

    // Read once: a role change reaches the tab only when the shell is rebuilt.
    selectClinic(QStringLiteral("Hassan Family Clinic"), {});
    // The last case left a page with three rows. The permissions are now empty, yet the open page
    // keeps all three.
    EXPECT_EQ(page->managerRowsShown().size(), 3);
}

TEST_F(SettingsPageTest, RowsPushTheirPages)
{
    // The manager rows exist just with these permissions, and the table below clicks all of them.
    selectClinic(QStringLiteral("Hassan Family Clinic"),
                 {QStringLiteral("clinic.manage_settings"), QStringLiteral("clinic.manage_members"),
                  QStringLiteral("clinic.manage_roles")});
    open();
    const std::pair<const char*, QString> rows[] = {
        {"settingsContactsRow", AppRoutes::contacts},
        {"settingsReportTemplatesRow", AppRoutes::reportTemplates},
        {"settingsClinicalDataRow", AppRoutes::clinicalSettings},
        {"settingsStaffRow", AppRoutes::clinicMembers},
        {"settingsRolesRow", AppRoutes::clinicRoles},
        {"settingsDiagnosticsRow", AppRoutes::diagnostics},
    };
    for (const auto& [name, route] : rows) {
        // Cleared for each row, so a size of 1 means that this click pushed exactly one page.
        pushed.clear();
        QTest::mouseClick(page->row(QLatin1String(name)), Qt::LeftButton);
        ASSERT_EQ(pushed.size(), 1) << name;
        EXPECT_EQ(pushed[0].location, route) << name;
    }
    // A row holding a switch is not a tap target itself.
    pushed.clear();
    // The click goes to the row itself, at a point near its left edge, and not to the switch it
    // holds.
    QTest::mouseClick(page->row(QStringLiteral("settingsLanguageRow")), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(pushed.isEmpty());
}

TEST_F(SettingsPageTest, PaperSizeShowsA5UntilAChoiceIsStoredAndFollowsIt)
{
    open();
    SettingsSegmentedBase* paperSwitch = segmented("paperSizeSegmented");
    ASSERT_TRUE(paperSwitch);
    // A5 is the page's default. The check after it makes sure that showing the default does not
    // store it, so a choice never made stays unmade.
    EXPECT_EQ(paperSwitch->label(paperSwitch->selectedIndex()), QStringLiteral("A5"));
    EXPECT_FALSE(store.contains(QStringLiteral("paperSize")));

    // Pill 1 is A4. The store keeps the value in lower case, "a4", while the label reads "A4".
    QTest::mouseClick(paperSwitch, Qt::LeftButton, {}, paperSwitch->pillRect(1).center());
    EXPECT_EQ(store.getString(QStringLiteral("paperSize")), QStringLiteral("a4"));
    EXPECT_EQ(paperSwitch->label(paperSwitch->selectedIndex()), QStringLiteral("A4"));

    // Another page's save reaches the switch through the service.
    ASSERT_TRUE(test::await(paper->save(PaperSize::a5)));
    EXPECT_EQ(paperSwitch->label(paperSwitch->selectedIndex()), QStringLiteral("A5"));

    // A new tab over a stored A4 reads it when shown.
    ASSERT_TRUE(store.setString(QStringLiteral("paperSize"), QStringLiteral("a4")));
    open();
    // The earlier switch was deleted with its page.
    paperSwitch = segmented("paperSizeSegmented");
    EXPECT_EQ(paperSwitch->label(paperSwitch->selectedIndex()), QStringLiteral("A4"));
}


TEST_F(SettingsPageTest, LanguageAndThemeSwitchesDriveTheirHolders)
{
    open();
    SettingsSegmentedBase* language = segmented("languageSegmented");
    SettingsSegmentedBase* look = segmented("themeSegmented");
    ASSERT_TRUE(language && look);
    EXPECT_EQ(language->label(0), QStringLiteral("English"));
    EXPECT_EQ(language->label(1), QStringLiteral("العربية"));
    EXPECT_EQ(language->selectedIndex(), 0);

    // The current language again is stored again, and nothing changes.
    store.remove(QStringLiteral("locale"));
    int localeChanges = 0;
    // Counts changes of the holder, so the test can tell a repeated write from a real change of
    // language.
    QObject::connect(&locale, &StateHolderBase::stateChanged, [&] { ++localeChanges; });
    QTest::mouseClick(language, Qt::LeftButton, {}, language->pillRect(0).center());
    EXPECT_EQ(store.getString(QStringLiteral("locale")), QStringLiteral("en"));
    EXPECT_EQ(localeChanges, 0);

    QTest::mouseClick(language, Qt::LeftButton, {}, language->pillRect(1).center());
    // One click has to reach three places: the holder, the store and the switch itself.
    EXPECT_EQ(locale.state(), QStringLiteral("ar"));
    EXPECT_EQ(store.getString(QStringLiteral("locale")), QStringLiteral("ar"));
    EXPECT_EQ(language->selectedIndex(), 1);

    EXPECT_EQ(look->selectedIndex(), 0);
    QTest::mouseClick(look, Qt::LeftButton, {}, look->pillRect(1).center());
    // Option 1 is the dark look. It is checked in the holder and in the stored flag, and the
    // toggle below returns the switch to option 0.
    EXPECT_TRUE(theme.isDark());
    EXPECT_EQ(store.getBool(QStringLiteral("isDark")), true);
    EXPECT_EQ(look->selectedIndex(), 1);
    // The sidebar's toggle moves the switch too.
    theme.toggle();
    EXPECT_EQ(look->selectedIndex(), 0);
}

// A screen reader finds every row and switch of the page in both
// languages; each option of a switch is a radio button named by its text.
TEST_F(SettingsPageTest, EveryControlIsFoundInBothLanguages)
{
    // All manager permissions, so the sweep also meets the rows that a plain role would not show.
    selectClinic(QStringLiteral("Hassan Family Clinic"),
                 {QStringLiteral("clinic.manage_settings"), QStringLiteral("clinic.manage_members"),
                  QStringLiteral("clinic.manage_roles")});
    for (const bool arabic : {false, true}) {
        // Set on the window before the page is built, since the page takes language and direction
        // from its parent.
        window.setLocale(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        open();
        test::expectEveryControlFound(window, arabic ? QStringLiteral("settings, ar") : QStringLiteral("settings, en"));
    }
    // The page left by the loop is the Arabic one, and its language switch still has two options.
    // The count is asserted first, because child 0 and child 1 are used right after.
    QAccessibleInterface* language = QAccessible::queryAccessibleInterface(segmented("languageSegmented"));
    ASSERT_EQ(language->childCount(), 2);
    EXPECT_EQ(language->child(0)->role(), QAccessible::RadioButton);
    EXPECT_EQ(language->child(1)->text(QAccessible::Name), QStringLiteral("العربية"));
}

TEST_F(SettingsPageTest, TheClinicRowReadsTheDisplayAgainOnEveryChange)
{
    open();
    SettingsClinicRow* row = page->clinicRow();
    // The starting values come from the clinic SetUp saved. From here on the same row object is
    // read, with no second `open`.
    EXPECT_EQ(row->title(), QStringLiteral("Hassan Family Clinic"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("Doctor"));
    EXPECT_EQ(row->actionLabel(), QStringLiteral("Switch Clinic"));

    // Passing no English role name leaves just the Arabic one to show, although the page is in
    // English.
    selectClinic(QStringLiteral("Erbil Polyclinic"), {}, QStringLiteral("مساعد طبي"), std::nullopt);
    EXPECT_EQ(row->title(), QStringLiteral("Erbil Polyclinic"));
    // No English name: the Arabic one stands in.
    EXPECT_EQ(row->subtitle(), QStringLiteral("مساعد طبي"));

    // An empty name becomes an ellipsis. With no role name in either language the subtitle is
    // absent and not an empty string, and the stored role "doctor" is not used in its place.
    selectClinic(QString(), {}, QString(), std::nullopt);
    EXPECT_EQ(row->title(), QStringLiteral("…"));
    EXPECT_EQ(row->subtitle(), std::nullopt);
}

TEST_F(SettingsPageTest, SwitchClinicPassesTheLoadedAccountsClinicsOrNone)
{
    open();
    QTest::mouseClick(page->clinicRow(), Qt::LeftButton);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0].location, AppRoutes::clinicPicker);
    // This form of any_cast gives null when the type differs. A result that is not null therefore
    // means that a real, empty list was passed before the account was loaded.
    const auto* none = std::any_cast<QList<Clinic>>(&pushed[0].extra);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());

    // The answer is queued before the event that asks for it. Flushing the clock releases it, and
    // the event pass lets the holder take the new state.
    accounts->answers.push_back({test::account({test::clinic(11), test::clinic(22), test::clinic(23)})});
    account->add(FetchAccount{});
    time.flush();
    QApplication::processEvents();
    ASSERT_TRUE(std::holds_alternative<AccountLoaded>(account->state()));
    QTest::mouseClick(page->clinicRow(), Qt::LeftButton);
    ASSERT_EQ(pushed.size(), 2);
    const auto* clinics = std::any_cast<QList<Clinic>>(&pushed[1].extra);
    ASSERT_TRUE(clinics);
    ASSERT_EQ(clinics->size(), 3);
    // The third clinic has id 23, so the list kept the account's order.
    EXPECT_EQ(clinics->at(2).id, 23);
}

TEST_F(SettingsPageTest, SignOutAsksFirstAndOnlyConfirmSignsOut)
{
    // Signed in at first, so that the change to signed out at the end means something.
    status->setAuthenticated();
    open();
    using Close = std::function<void(ResponsiveModal*, SettingsLogoutDialog*)>;
    // Each way to say no gets both the modal and the dialog and uses the one it needs. The barrier
    // click at (4, 4) is near the corner of the modal, away from the dialog.
    const std::pair<const char*, Close> refusals[] = {
        {"Cancel", [](ResponsiveModal*, SettingsLogoutDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }},
        {"barrier", [](ResponsiveModal* m, SettingsLogoutDialog*) { QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(4, 4)); }},
        {"Escape", [](ResponsiveModal* m, SettingsLogoutDialog*) { QTest::keyClick(m, Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : refusals) {
        QTest::mouseClick(page->row(QStringLiteral("settingsSignOutRow")), Qt::LeftButton);
        SettingsLogoutDialog* dialog = logoutDialog();
        ASSERT_TRUE(dialog) << name;
        EXPECT_EQ(dialog->message(), QStringLiteral("Are you sure you want to sign out?"));
        // The modal is fetched again here, since each round opens a new one and `settle` deletes
        // it.
        close(ResponsiveModal::current(&window), dialog);
        settle();
        EXPECT_FALSE(logoutDialog()) << name;
        // Checked after each refusal, so a sign-out request is pinned to the way of closing that
        // caused it.
        EXPECT_TRUE(auth->calls.isEmpty()) << name;
    }
    EXPECT_TRUE(status->isAuthenticated());

    QTest::mouseClick(page->row(QStringLiteral("settingsSignOutRow")), Qt::LeftButton);
    ASSERT_TRUE(logoutDialog());
    QTest::mouseClick(logoutDialog()->confirmButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(logoutDialog());
    // The whole list is compared: one logout from the confirm, and none from the three refusals
    // before it.
    EXPECT_EQ(auth->calls, QStringList{QStringLiteral("logout")});
    EXPECT_FALSE(status->isAuthenticated());
    EXPECT_FALSE(AppSnackbar::current()) << "a clean sign-out says nothing";
}

TEST_F(SettingsPageTest, APartlyFailedSignOutStillSignsOutWithTheWarning)
{
    status->setAuthenticated();
    // Queued before the click, so the logout request of this test is answered with a partial
    // failure.
    auth->logoutResults.push_back(fail(Failure{FailureKind::LogoutPartial, QStringLiteral("logout_partial")}));
    open();
    QTest::mouseClick(page->row(QStringLiteral("settingsSignOutRow")), Qt::LeftButton);
    QTest::mouseClick(logoutDialog()->confirmButton(), Qt::LeftButton);
    // Overlay timers run on the virtual clock, so the warning is read before the flush below moves
    // that clock.
    QApplication::processEvents();
    ASSERT_TRUE(AppSnackbar::current());
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::warning);
    EXPECT_EQ(AppSnackbar::current()->message(),
              QStringLiteral("Signed out, but some local data couldn't be cleared. Please restart the app."));
    time.flush();
    // The failure is about clearing local data, so the user is signed out all the same.
    EXPECT_FALSE(status->isAuthenticated());
}

} // namespace
} // namespace orv
