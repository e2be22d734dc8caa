// The Reports tab as the composition root hosts it in the visit workspace,
// against the local test service's demo reports.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/medical_report_tab.h"

#include "demo_accounts.h"
#include "fake_medical_reports.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Looks up the host for the report tab in the container and builds the tab through that host's two
// factories, scope first and body second, both given the same column widget. The tab then loads
// its cards from the fake service over loopback HTTP, with an in-memory session signed in and
// clinic 11 chosen beforehand. The test reads the result off the widgets themselves: the cards,
// their badges and the compose button.
TEST(ReportWiring, TheHostedTabListsTheDemoReportsOfTheOpenVisit)
{
    // The environment points at this clock, so it is declared first and destroyed after the
    // locator.
    test::VirtualTime time;
    fake::FakeService service;
    fake::FakeSession session{service};
    fake::FakeMedicalReports reports{service, &session};
    fake::addDemoAccounts(session);
    fake::addDemoMedicalReports(reports);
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

    const VisitTabHost* host = locator.get<VisitTabHosts>()->host(VisitTab::report);
    // Both factories are called below, so a missing host or an empty function has to stop the test
    // here.
    ASSERT_TRUE(host && host->scope && host->body);
    auto* column = new QWidget;
    std::unique_ptr<QWidget> scope(host->scope(VisitScopeArgs{1101, 40, u"male"_s}, column));
    // The scope's name carries the patient id from its arguments, which shows that they arrived.
    EXPECT_EQ(scope->objectName(), u"report-scope-1101"_s);
    VisitTabBodyArgs args;
    args.tab = VisitTab::report;
    args.patientId = 1101;
    args.patientName = u"Ahmed"_s;
    args.currentVisitId = 11010;
    // The cast gives null for a widget of another class, so a placeholder body fails on the next
    // line.
    auto* tab = qobject_cast<MedicalReportTab*>(host->body(args, column));
    ASSERT_TRUE(tab) << "the real tab, not the stand-in";
    // The tab is returned before its reports are in; the two cards appear once the HTTP answer has
    // been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->cards().size() == 2; }, 5000));
    EXPECT_TRUE(tab->composeButton());
    QStringList badges;
    // Collected in card order, so the one comparison below checks both the states and the sorting.
    for (const MedicalReportCard* card : tab->cards())
        badges << card->badgeTexts().first();
    EXPECT_EQ(badges, (QStringList{u"Signed"_s, u"Draft"_s})) << "newest first";
}

} // namespace
} // namespace orv
