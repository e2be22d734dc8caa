/*
 * Maps the app's routes to pages that the page registry builds by name, and redirects a target
 * that does not fit the sign-in state. The home route gets a HomeHost, which swaps its shell as
 * the clinic revision changes while the host itself stays. The registry and the revision are held
 * as plain pointers, so both must outlive the router.
 */
#include "app/app_router.h"

#include "core/navigation/app_routes.h"

#include <QVBoxLayout>

namespace orv {

// A redirect settles after one step, because its result passes the same check: signed out, home
// gives auth and auth gives nullopt; signed in, auth gives account and account gives nullopt.
std::optional<QString> sessionRedirect(bool signedIn, const QString& matchedLocation)
{
    if (!signedIn && matchedLocation != AppRoutes::auth && matchedLocation != AppRoutes::diagnostics)
        return AppRoutes::auth;
    if (signedIn && matchedLocation == AppRoutes::auth)
        return AppRoutes::account;
    return std::nullopt;
}

HomeHost::HomeHost(const Observable<int>* revision, std::function<QWidget*(QWidget*)> buildShell, QWidget* parent)
    : QWidget(parent), buildShell_(std::move(buildShell))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a revision source the shell is built once, as clinic-0. With one, nothing is built
    // here directly: each value the stream delivers goes through rebuild.
    if (revision)
        sub_ = revision->valueStream().listen([this](int r) { rebuild(r); });
    else
        rebuild(0);
}

void HomeHost::rebuild(int revision)
{
    const QString key = QStringLiteral("clinic-") + QString::number(revision);
    // A repeated revision keeps the shell and its state. shell_ is a QPointer, so it turns null if
    // the shell was destroyed elsewhere, and the same key then builds a new one.
    if (key == shellKey_ && shell_)
        return;
    shellKey_ = key;
    if (shell_)
        shell_->deleteLater();
    shell_ = buildShell_(this);
    shell_->setObjectName(key);
    layout()->addWidget(shell_);
}

std::unique_ptr<AppRouter> buildWindowsRouter(const AppRouterDeps& deps)
{
    const PageRegistry* pages = deps.pages;
    // The registry is asked only when a route's page is built, so a page may be provided after the
    // router exists.
    auto page = [pages](const QString& name) {
        return [pages, name](const RouteState& state, QWidget* parent) {
            return pages->build(name, {state, false, parent});
        };
    };

    RouterConfig config;
    config.routes = {
        {AppRoutes::auth, QStringLiteral("auth"), page(QStringLiteral("LoginPage"))},
        {AppRoutes::account, QStringLiteral("account"), page(QStringLiteral("AccountLoadingPage"))},
        {AppRoutes::clinicPicker, QStringLiteral("clinic-picker"), page(QStringLiteral("ClinicPickerPage"))},
        {AppRoutes::activeVisit, QStringLiteral("active-visit"), page(QStringLiteral("ActiveVisitWindowsPage"))},
        {AppRoutes::patientVisits, QStringLiteral("patient-visits"), page(QStringLiteral("ActiveVisitWindowsPage"))},
        {AppRoutes::reportTemplates, QStringLiteral("report-templates"), page(QStringLiteral("ReportTemplatesPage"))},
        {AppRoutes::contacts, QStringLiteral("contacts"), page(QStringLiteral("ContactsWindowsPage"))},
        {AppRoutes::diagnostics, QStringLiteral("diagnostics"), page(QStringLiteral("DiagnosticsWindowsPage"))},
        {AppRoutes::clinicalSettings, QStringLiteral("clinical-settings"), page(QStringLiteral("ClinicalSettingsWindowsPage"))},
        {AppRoutes::clinicRoles, QStringLiteral("clinic-roles"), page(QStringLiteral("ClinicRolesWindowsPage"))},
        {AppRoutes::clinicMembers, QStringLiteral("clinic-members"), page(QStringLiteral("ClinicMembersWindowsPage"))},
        {AppRoutes::conversationThread, QStringLiteral("conversation-thread"), page(QStringLiteral("ConversationThreadPage"))},
        {AppRoutes::home, QStringLiteral("home"),
         [pages, revision = deps.clinicRevision](const RouteState& state, QWidget* parent) -> QWidget* {
             // The builder holds its own copy of state because the host calls it again at later
             // revisions, after this call has returned.
             return new HomeHost(
                 revision,
                 [pages, state](QWidget* host) {
                     return pages->build(QStringLiteral("AppSidebarV2"), {state, false, host});
                 },
                 parent);
         }},
    };
    config.initialLocation = AppRoutes::account;
    // Asks isSignedIn at each check; a value read once here would go stale at the next sign-in or
    // sign-out.
    config.redirect = [isSignedIn = deps.isSignedIn](const RouteState& target) {
        return sessionRedirect(isSignedIn(), target.matchedLocation);
    };
    config.refreshListenable = deps.sessionChanges;
    config.observers = deps.observers;
    config.transitions = deps.transitions;
    config.hostParent = deps.hostParent;
    return std::make_unique<AppRouter>(std::move(config));
}

} // namespace orv
