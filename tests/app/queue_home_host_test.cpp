// The home shell rebuilt around the Queue tab: the access dialog stays over
// the rebuild, and after a clinic switch the new clinic's queue stays live.
#include "app/app_router.h"

#include "features/queue/queue_bloc_doubles.h"
#include "features/queue/queue_service_fixture.h"
#include "features/queue/domain/usecases/queue_disconnect_gate.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/pages/queue_page_body_v2.h"
#include "features/queue/presentation/pages/queue_windows_page_v2.h"

#include "core/theme/motion.h"
#include "core/widgets/responsive_modal.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {
namespace {

// Hosts the Queue tab in a real HomeHost and takes it through two rebuilds: one when the clinic is
// withdrawn, one when another clinic is chosen. Each rebuild calls buildShell, which makes a new
// page and bloc factory over the one repository the fixture holds, so an old page's disconnect and
// a new page's watch meet in the same store. The page pointer follows the newest shell, and
// names() reads the cards from there. The test flushes client time while it polls and forces
// pending deletions at chosen points, so that the old shell goes after the new one is up.
class QueueHomeHostTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        QueueServiceFixture::SetUp();
        // A static switch that outlasts the test, so TearDown turns it on again for whichever test
        // runs next.
        Motion::setEnabled(false);
        store = makeStore();
    }
    void TearDown() override { Motion::setEnabled(true); }

    // One shell: the Queue tab over the one store, its holder's disconnect
    // from the gate as the container gives it.
    QWidget* buildShell()
    {
        auto repo = std::static_pointer_cast<QueueRepository>(store);
        auto patientsRepo = std::make_shared<test::ScriptedPatients>();
        QueuePageDeps d;
        // The factory holds the repositories by shared pointer but reaches the gate and the clock
        // through the fixture, so the fixture must outlive every page. gate.next() runs once per
        // bloc built, in the order the blocs are built.
        d.bloc = [this, repo, patientsRepo] {
            return std::make_shared<QueueV2Bloc>(
                std::make_shared<WatchQueueUseCase>(repo), std::make_shared<LoadMoreQueueUseCase>(repo),
                gate.next(repo), std::make_shared<PayQueueEntryUseCase>(repo),
                std::make_shared<RefundQueueEntryUseCase>(repo), std::make_shared<CallQueueEntryUseCase>(repo),
                std::make_shared<CompleteQueueEntryUseCase>(repo), std::make_shared<RemoveQueueEntryUseCase>(repo),
                std::make_shared<ReorderQueueEntryUseCase>(repo), std::make_shared<SearchPatientsUseCase>(patientsRepo),
                std::make_shared<ArriveQueueEntryUseCase>(repo), std::make_shared<AssignReservationPatientUseCase>(repo),
                std::make_shared<CreateReservationUseCase>(std::make_shared<test::ScriptedBookings>()),
                std::make_shared<CreatePatientUseCase>(patientsRepo), std::make_shared<test::CapturingAnalytics>(),
                clientTime, clientTime, test::moneyKeyRandom());
        };
        d.preferences = preferences;
        // The deleter does nothing because the clock is a member of the fixture; an ordinary
        // shared_ptr would try to delete it.
        d.clock = std::shared_ptr<const Clock>(&clientTime, [](const Clock*) {});
        d.timers = &clientTime;
        d.navigation.go = [this](const QString& location) { went << location; };
        auto* shell = new QWidget;
        auto* column = new QVBoxLayout(shell);
        // Overwrites the pointer to the previous page, which may still be alive at this moment.
        // Being a QPointer, it turns null if the page is destroyed.
        page = new QueueWindowsPageV2(false, std::move(d), shell);
        column->addWidget(page);
        return shell;
    }
    // Gives an empty list while there is no page, so a poll during a rebuild simply tries again.
    QStringList names() const
    {
        QStringList out;
        if (page)
            for (QueueCardV2* card : page->body()->cards())
                out << card->entry().fullName;
        return out;
    }

    std::shared_ptr<QueueRepositoryImpl> store;
    QueueDisconnectGate gate;
    QPointer<QueueWindowsPageV2> page;
    QStringList went;
};

TEST_F(QueueHomeHostTest, TheAccessDialogOutlivesTheRebuildAndTheNextClinicStaysLive)
{
    addEntry("waiting", "Zainab Ali");
    QWidget window;
    window.resize(1200, 800);
    auto* home = new HomeHost(&preferences->revision(), [this](QWidget*) { return buildShell(); }, &window);
    home->setGeometry(window.rect());
    window.show();
    clientTime.flush();
    waitUntil([&] { return names() == QStringList{QStringLiteral("Zainab Ali")}; });
    // The withdrawal has to hit a live connection, so this waits for both ends: one socket at the
    // service and a connected state in the bloc. The page can be dereferenced here because the
    // wait before it already found a card.
    waitUntil([&] {
        clientTime.flush();
        const auto* s = std::get_if<QueueV2Loaded>(&page->bloc().state());
        return queue.sockets(11).size() == 1 && s && s->connectionStatus == QueueConnectionStatus::connected;
    });

    // The clinic is withdrawn: the store clears it, the shell is built again.
    const QString firstKey = home->shellKey();
    queue.withdrawClinic(11);
    // The shell key changes when the host builds another shell, which makes it the sign that the
    // withdrawal has gone through.
    waitUntil([&] {
        clientTime.flush();
        return home->shellKey() != firstKey;
    });
    // Carries out the deleteLater calls now, without waiting for the event loop to get to them.
    // With them done, a dialog that is still found has survived the deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResponsiveModal* dialog = ResponsiveModal::current(&window);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("QueueClinicForbiddenDialog")));

    // Another clinic is chosen: a new shell again, and the shell the access
    // dialog came up under goes after the new page started watching.
    fake::FakeBooking b;
    b.clinic = 22;
    b.doctor = 502;
    b.date = queue.today();
    b.fullName = QStringLiteral("Omar Faisal");
    b.phone = QStringLiteral("+9647802020202");
    b.state = QStringLiteral("waiting");
    b.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
    // The booking is moved into the fake, so its id is kept here to find the stored one again
    // later.
    const qint64 id = bookings.add(std::move(b)).id;
    ClinicSelection next;
    next.id = 22;
    ASSERT_TRUE(preferences->saveClinic(next));
    // The list must match exactly: a card left over from the first clinic would keep this waiting.
    waitUntil([&] {
        clientTime.flush();
        return names() == QStringList{QStringLiteral("Omar Faisal")};
    });
    // This is the critical moment: pending deletions run with the new page already watching. If a
    // departing page's disconnect closed the shared store's new watch, the change made below would
    // never reach the card.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();

    // Still live: a later change reaches the new page's card.
    fake::FakeBooking* stored = bookings.find(22, id);
    stored->fullName = QStringLiteral("Omar Faisal Hadi");
    bookings.changed(*stored);
    waitUntil([&] { return names() == QStringList{QStringLiteral("Omar Faisal Hadi")}; });
    // The dialog is expected to outlast both rebuilds, so it is taken down by hand while the
    // window still exists.
    delete dialog;
}

} // namespace
} // namespace orv
