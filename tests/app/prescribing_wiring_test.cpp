// The prescription and drug catalogue roads as the composition root wires
// them: real REST client and loopback HTTP to the local test service with
// its demo data, time from the registered session environment.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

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
using namespace Qt::StringLiterals;

// Runs the container's own prescription and medicine code over loopback HTTP against in-process
// fakes. The fixture fills the fakes with demo data, starts the service, registers in-memory
// stores and a session environment, and chooses clinic 11 before a test looks anything up. The
// tests then resolve use cases and state holders from the locator and drive them by calls and
// events. Two kinds of time are in play: HTTP answers arrive in real time through the event loop,
// while debounce delays pass only when a test advances the virtual clock.
class PrescribingWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::addDemoAccounts(session);
        fake::addDemoPrescriptions(prescriptions);
        fake::addDemoMedicines(medicine);
        ASSERT_TRUE(service.listen());
        // The test's own stores and environment are registered after this call and before the
        // first get, so that what the container builds rests on them.
        registerServices(locator);
        auto preferences = std::make_shared<MemoryPreferenceStore>();
        auto tokens = std::make_shared<MemoryAuthLocalDataSource>();
        // The token is issued by the same FakeSession the prescription and medicine fakes were
        // given, so their requests belong to a user the service knows.
        tokens->accessToken = session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone)).accessToken;
        locator.registerLazySingleton<PreferenceStore>([preferences](ServiceLocator&) { return preferences; });
        locator.registerLazySingleton<AuthLocalDataSource>([tokens](ServiceLocator&) { return tokens; });
        // The one VirtualTime is passed twice, by raw pointer, so it has to outlive whatever the
        // container builds. The base URL is read inside the factory, which runs after listen().
        locator.registerLazySingleton<SessionEnvironment>([this](ServiceLocator&) {
            return std::make_shared<SessionEnvironment>(
                SessionEnvironment{HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, &time, &time});
        });
        // The clinic chosen here is the 11 in the request paths the second test expects.
        ASSERT_TRUE(locator.get<ClinicPreferencesService>()->saveClinic(ClinicSelection{.id = 11}));
    }

    // Answers still on their way arrive while the clock they time out on
    // exists: a request in flight keeps its client alive past the fixture.
    void TearDown() override { QTest::qWait(100); }

    // Members are destroyed in reverse order: the locator goes first, then the fakes and the
    // service, and the clock last. The fakes also take the service and session by reference, so
    // moving a line here can leave something pointing at a dead object.
    test::VirtualTime time;
    fake::FakeService service;
    fake::FakeSession session{service};
    fake::FakePrescriptions prescriptions{service, &session};
    fake::FakeMedicine medicine{service, &session};
    ServiceLocator locator;
};

TEST_F(PrescribingWiring, TheContainerReachesTheDemoPrescriptionsAndCatalogue)
{
    const auto found = test::await(locator.get<GetPatientPrescriptionsUseCase>()->call(1101));
    ASSERT_TRUE(found) << found.error().code.toStdString();
    // The size is asserted, not just expected, because at(0) and at(1) below need both entries to
    // exist.
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).status(), PrescriptionStatus::Signed);
    EXPECT_EQ(found->at(0).visitId, 11011); // the closed visit the patient data lists
    EXPECT_EQ(found->at(1).status(), PrescriptionStatus::Draft);
    EXPECT_EQ(found->at(1).visitId, 11010);

    // One search state holder per lookup, debounced on the environment's time.
    auto cubit = locator.get<MedicineSearchCubit>();
    // The first holder is still alive while the second is made, so different pointers do mean
    // different objects.
    EXPECT_NE(cubit, locator.get<MedicineSearchCubit>());
    cubit->queryChanged(QStringLiteral("warf"));
    // The one request so far is the prescription list fetched above. The query itself has sent
    // nothing and waits for the 300 ms below.
    EXPECT_EQ(service.requests().size(), 1);
    time.advance(300ms);
    // The clock has released the search, but its answer still comes over a real socket, hence a
    // wait in real time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<MedicineSearchResults>(cubit->state()); }, 5000));
    EXPECT_EQ(std::get<MedicineSearchResults>(cubit->state()).medicines.first().name, QStringLiteral("Warfarin"));
}

TEST_F(PrescribingWiring, ThePrescriptionHolderSavesSignsAmendsAndSendsThroughTheService)
{
    // Entry 1 is the draft, as the test above checks; the signed entry 0 is left alone.
    const auto found = test::await(locator.get<GetPatientPrescriptionsUseCase>()->call(1101));
    ASSERT_TRUE(found && found->size() == 2);
    const Prescription draft = found->at(1);
    ASSERT_EQ(draft.status(), PrescriptionStatus::Draft);

    auto bloc = locator.get<PrescriptionBloc>();
    EXPECT_NE(bloc, locator.get<PrescriptionBloc>());
    QList<Prescription> saved;
    QObject::connect(bloc.get(), &PrescriptionBloc::prescriptionSaved, [&](const Prescription& p) { saved << p; });
    // Waits for the running action to end, well or badly, so the outcome needs its own check
    // afterwards. It returns at once if nothing is in progress, so it counts on add() having moved
    // the state to inProgress already.
    const auto settle = [&] {
        return QTest::qWaitFor([&] { return bloc->state().actionStatus != PrescriptionActionStatus::inProgress; },
                               5000);
    };
    bloc->add(PrescriptionLoaded{draft});
    // Drops the list request above from the log, so that the comparison further down sees the
    // holder's requests alone.
    service.clearLog();

    QList<PrescriptionLineItem> lines = draft.lineItems;
    bloc->add(PrescriptionDraftSaved{1101, 11010, lines});
    ASSERT_TRUE(settle());
    bloc->add(PrescriptionSigned{1101, 11010, lines, 40, QStringLiteral("male")});
    ASSERT_TRUE(settle());
    ASSERT_EQ(bloc->state().status(), PrescriptionStatus::Signed) << bloc->state().actionError->code.toStdString();

    // The new line names its drug by free text only. The draft carries one line, so the amended
    // prescription must come back with two.
    PrescriptionLineItem added;
    added.drugNameOverride = QStringLiteral("Zinc drops");
    added.form = DrugForm::syrup;
    added.dose = QStringLiteral("5 ml");
    lines << added;
    bloc->add(PrescriptionAmendStarted{});
    bloc->add(PrescriptionAmended{1101, 11010, lines, 40, QStringLiteral("male")});
    ASSERT_TRUE(settle());
    // A copy, because the send below moves the holder's state on while the replacement's id and
    // content are still needed.
    const PrescriptionState amended = bloc->state();
    // Checking the operation as well as the status keeps a success left over from the signing from
    // passing for the amendment's.
    ASSERT_EQ(amended.lastOp, PrescriptionOp::amend);
    ASSERT_EQ(amended.actionStatus, PrescriptionActionStatus::success);
    ASSERT_EQ(amended.prescription->lineItems.size(), 2);
    bloc->add(PrescriptionSendRequested{1101, 11010, 40, QStringLiteral("male")});
    ASSERT_TRUE(settle());
    EXPECT_EQ(bloc->state().actionStatus, PrescriptionActionStatus::success);
    // Exact equality works because nothing has advanced the virtual clock in this test yet.
    EXPECT_EQ(bloc->state().lastSentAt, time.now());

    const QString visit = QStringLiteral("/api/11/patients/1101/visits/11010/prescriptions/");
    const QString first = visit + QString::number(draft.id) + QLatin1Char('/');
    const QString second = visit + QString::number(amended.prescription->id) + QLatin1Char('/');
    QStringList sent;
    for (const auto& r : service.requests())
        sent << r.method + QLatin1Char(' ') + r.path;
    // Four actions make seven requests. The draft is patched twice and signed; amending revokes
    // it, creates a replacement and signs that; the send then goes to the replacement's id, not
    // the draft's.
    const QStringList expected{u"PATCH "_s + first,          u"PATCH "_s + first,
                               u"POST "_s + first + u"sign/"_s, u"POST "_s + first + u"revoke/"_s,
                               u"POST "_s + visit,          u"POST "_s + second + u"sign/"_s,
                               u"POST "_s + second + u"send/"_s};
    EXPECT_EQ(sent.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // The page hears of every prescription the visit ends up with.
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved.last(), *amended.prescription);

    // Interaction checks wait on the environment's time.
    bloc->add(PrescriptionInteractionsRequested{{17, 18}});
    // 399 ms must send nothing, so the count stays at the seven requests above; one more
    // millisecond makes 400 and lets the check go.
    time.advance(399ms);
    EXPECT_EQ(service.requests().size(), sent.size());
    time.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bloc->state().ddiLoading; }, 5000));
    ASSERT_EQ(bloc->state().interactions.size(), 1);
    EXPECT_TRUE(bloc->state().interactions.first().isSevere());
}

} // namespace
} // namespace orv
