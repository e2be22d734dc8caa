/*
 * Tests the sign-in redirect, the router's page stack, route paths and the detection of installer
 * switches. The router tests drive a real router through observables for sign-in and revision, and
 * read back locations and page names. They assert right after setting an observable, so the router
 * has to react before the set call returns.
 */
#include "app/app_router.h"
#include "app/process_hooks.h"
#include "core/navigation/app_routes.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace orv;

TEST(SessionRedirect, SignedOutReachesOnlySignInAndDiagnostics)
{
    // An empty target means the location is left alone: signed out, "/contacts" goes to "/auth"
    // while "/diagnostics" stays.
    const struct { bool signedIn; const char* location; std::optional<const char*> to; } cases[] = {
        {false, "/", "/auth"},
        {false, "/contacts", "/auth"},
        {false, "/account", "/auth"},
        {false, "/auth", std::nullopt},
        {false, "/diagnostics", std::nullopt},
        {true, "/auth", "/account"},
        {true, "/", std::nullopt},
        {true, "/clinic-members", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = sessionRedirect(c.signedIn, QString::fromUtf8(c.location));
        if (c.to)
            EXPECT_EQ(got, QString::fromUtf8(*c.to)) << c.location;
        else
            EXPECT_EQ(got, std::nullopt) << c.location;
    }
}

namespace {
// The router holds pointers to the observables and the registry, so it is declared after them and
// destroyed first.
struct RouterRig {
    Observable<bool> signedIn{false};
    Observable<int> revision{0};
    PageRegistry pages;
    std::unique_ptr<AppRouter> router;
    int shellsBuilt = 0;

    explicit RouterRig(bool startSignedIn)
    {
        // Set before the router is built, because its starting location depends on this value.
        signedIn.set(startSignedIn);
        // Each placeholder carries its page name as object name, which is what pageName() reads
        // back.
        pages.setPlaceholder([](const QString& name) {
            auto* l = new QLabel(name);
            l->setObjectName(name);
            return l;
        });
        pages.provide(QStringLiteral("AppSidebarV2"), [this](const PageRegistry::Args&) {
            ++shellsBuilt;
            return new QLabel(QStringLiteral("shell"));
        });
        router = buildWindowsRouter({[this] { return signedIn.value(); }, &signedIn, &revision, &pages, {}, false});
    }
    QString pageName() const { return router->currentPage() ? router->currentPage()->objectName() : QString(); }
};
} // namespace

TEST(AppRouterTable, StartsAtTheAccountLoaderOrSignIn)
{
    RouterRig in(true);
    EXPECT_EQ(in.router->location(), QStringLiteral("/account"));
    EXPECT_EQ(in.pageName(), QStringLiteral("AccountLoadingPage"));
    RouterRig out(false);
    EXPECT_EQ(out.router->location(), QStringLiteral("/auth"));
    EXPECT_EQ(out.pageName(), QStringLiteral("LoginPage"));
}

TEST(AppRouterTable, ForcedSignOutReplacesTheWholeStack)
{
    RouterRig r(true);
    r.router->go(AppRoutes::home);
    r.router->push(AppRoutes::clinicMembers);
    ASSERT_EQ(r.router->stackLocations(), (QStringList{QStringLiteral("/"), QStringLiteral("/clinic-members")}));
    r.signedIn.set(false);
    EXPECT_EQ(r.router->stackLocations(), QStringList{QStringLiteral("/auth")});
}

TEST(AppRouterTable, SignedOutDiagnosticsIsPushedAndPopsBackToSignIn)
{
    RouterRig r(false);
    r.router->push(AppRoutes::diagnostics);
    EXPECT_EQ(r.pageName(), QStringLiteral("DiagnosticsWindowsPage"));
    r.router->pop();
    EXPECT_EQ(r.router->location(), QStringLiteral("/auth"));
}

TEST(AppRouterTable, NewRevisionRebuildsTheShellBelowAPushedPage)
{
    RouterRig r(true);
    r.router->go(AppRoutes::home);
    // Kept across the push to show that the same host stays in the stack and only the shell inside
    // it is replaced.
    auto* home = qobject_cast<HomeHost*>(r.router->currentPage());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->shellKey(), QStringLiteral("clinic-0"));
    r.router->push(AppRoutes::clinicPicker);
    r.revision.set(1);
    // One build for revision 0 and one for revision 1, even though the home page is covered by the
    // picker.
    EXPECT_EQ(r.shellsBuilt, 2);
    EXPECT_EQ(home->shellKey(), QStringLiteral("clinic-1"));
    EXPECT_EQ(r.router->location(), QStringLiteral("/clinic-picker"));
}

TEST(AppRoutesTest, VisitPathsAreDecimal)
{
    EXPECT_EQ(AppRoutes::activeVisitPath(42), QStringLiteral("/active-visit/42"));
    // This id is 2^53 + 1, which a double cannot hold; a detour through floating point would end
    // in 992.
    EXPECT_EQ(AppRoutes::patientVisitsPath(9007199254740993LL), QStringLiteral("/patient-visits/9007199254740993"));
}

TEST(InstallerHooks, OnlyExactSwitchesAnywhereInTheArguments)
{
    // The switch counts at any position, even first, but a change of case or an added "=1" makes
    // it a different argument.
    EXPECT_TRUE(isInstallerHookInvocation({QStringLiteral("orvessa"), QStringLiteral("x"), QStringLiteral("--veloapp-updated")}));
    EXPECT_TRUE(isInstallerHookInvocation({QStringLiteral("--veloapp-uninstall")}));
    EXPECT_FALSE(isInstallerHookInvocation({QStringLiteral("--VELOAPP-UPDATED")}));
    EXPECT_FALSE(isInstallerHookInvocation({QStringLiteral("--veloapp-updated=1")}));
}
