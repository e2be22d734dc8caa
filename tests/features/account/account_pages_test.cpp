/*
 * Runs the account loading page and the clinic picker against a real bloc and real preferences,
 * over an in-memory store and a scripted repository. Pages navigate through callbacks that write
 * to visits, so a test reads where the user would end up from that list. The usual order is to
 * store a clinic and queue answers, build the page, send keys or clicks, then advance virtual time
 * past the confirmation delay. Checks then cover the visits, the saved preferences and the
 * recorded analytics calls.
 */
#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/widgets/clinic_views.h"
#include "features/account/presentation/pages/account_loading_page.h"
#include "features/account/presentation/pages/clinic_picker_page.h"

#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/qv2_palette.h"

#include "features/account/account_fakes.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Stands for a failure that is not an offline one, so a stored clinic must not hide it.
const Failure kServerError{FailureKind::Server, QStringLiteral("SERVER_ERROR")};

// Members are built in the order declared, and each later one uses those above it. The page
// callbacks capture this, so pages must not outlive the fixture; the tests keep them as locals.
class AccountPagesTest : public ::testing::Test {
protected:
    // Going back is logged as "pop" in the same list as the locations, so a single comparison
    // covers both kinds of navigation and their order.
    PageNavigation navigation(bool canPop = false)
    {
        return PageNavigation{[this](const QString& location, std::any extra) {
                                  visits << location;
                                  lastExtra = std::move(extra);
                              },
                              [canPop] { return canPop; }, [this] { visits << QStringLiteral("pop"); }};
    }
    // The page starts its fetch without further calls, so the answer must be queued before this is
    // called.
    std::unique_ptr<AccountLoadingPage> loader()
    {
        auto page = std::make_unique<AccountLoadingPage>(bloc, prefs, analytics, navigation());
        page->show();
        return page;
    }
    std::unique_ptr<ClinicPickerPage> picker(QList<Clinic> clinics = {}, bool canPop = false)
    {
        // The same virtual time fills both of the last two parameters, so one advance moves
        // everything the page measures or waits for.
        auto page = std::make_unique<ClinicPickerPage>(bloc, prefs, analytics, navigation(canPop),
                                                       std::move(clinics), time, time);
        page->resize(480, 720);
        page->show();
        // Lets queued work run before the test looks at the page, such as the decision whether to
        // offer the way back.
        QCoreApplication::processEvents();
        return page;
    }
    void storeClinic(qint64 id)
    {
        ClinicSelection s;
        s.id = id;
        s.name = QStringLiteral("Stored");
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(prefs->saveClinic(s));
        // Setup must not show up in the analytics calls a test counts; loaded clears them for the
        // same reason.
        analytics->calls.clear();
    }
    void loaded(QList<Clinic> clinics)
    {
        repo->answers.push_back({test::account(std::move(clinics))});
        // The answer has no delay, so the bloc is already loaded when this returns and a picker
        // opened next has its clinics.
        bloc->add(FetchAccount{});
        analytics->calls.clear();
    }
    void key(ClinicPickerPage& page, Qt::Key k) { QTest::keyClick(page.keyTarget(), k); }

    test::VirtualTime time;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> prefs = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<test::ScriptedAccountRepository> repo = std::make_shared<test::ScriptedAccountRepository>(time);
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    std::shared_ptr<AccountBloc> bloc =
        std::make_shared<AccountBloc>(std::make_shared<GetAccountUseCase>(repo), analytics);
    QStringList visits;
    std::any lastExtra;
};

TEST_F(AccountPagesTest, TheLoaderChoosesTheOnlyClinicThenTheStoredOneElseThePicker)
{
    struct Case {
        const char* name;
        QList<qint64> clinics;
        std::optional<qint64> stored;
        QString location;
        std::optional<qint64> opened;
    };
    // With only clinic 7 listed, 7 opens even though 3 is stored. When 3 is stored but 1 and 5 are
    // listed, the picker opens and the stored id stays 3 until the user chooses.
    const Case cases[] = {
        {"only clinic beats the stored one", {7}, 3, QStringLiteral("/"), 7},
        {"stored clinic among several", {1, 3, 5}, 3, QStringLiteral("/"), 3},
        {"stored clinic no longer listed", {1, 5}, 3, QStringLiteral("/clinic-picker"), 3},
        {"nothing stored", {1, 5}, std::nullopt, QStringLiteral("/clinic-picker"), std::nullopt},
        {"no clinics", {}, std::nullopt, QStringLiteral("/clinic-picker"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all the cases, so the stored clinic and the visits of the
        // previous round have to go first.
        prefs->clear();
        visits.clear();
        if (c.stored)
            storeClinic(*c.stored);
        // Needed also when nothing was stored: storeClinic is skipped then, and the calls of the
        // previous round would still be there.
        analytics->calls.clear();
        QList<Clinic> clinics;
        for (qint64 id : c.clinics)
            clinics << test::clinic(id);
        repo->answers.push_back({test::account(clinics)});
        auto page = loader();
        EXPECT_EQ(visits, QStringList{c.location});
        EXPECT_EQ(prefs->getClinicId(), c.opened);
        // The doctor's name is saved in every case, also when the picker is still to come.
        EXPECT_EQ(prefs->getDoctorName(), QStringLiteral("Dr. Layla"));
        if (c.location == QLatin1String("/")) {
            // The first call is the identify from the load and is skipped. The clinic group and
            // the selection event must follow in this order.
            EXPECT_EQ(analytics->calls.mid(1), (QStringList{QStringLiteral("group clinic %1").arg(*c.opened),
                                                            QStringLiteral(R"(capture clinic_selected {"clinic_id":%1,"role":"doctor"})")
                                                                .arg(*c.opened)}));
        } else {
            ASSERT_TRUE(lastExtra.has_value());
            // any_cast throws on any other type, so the page has to pass the clinics as exactly a
            // QList<Clinic>.
            EXPECT_EQ(std::any_cast<QList<Clinic>>(lastExtra), clinics);
        }
    }
}

TEST_F(AccountPagesTest, TheLoaderFetchesOnceAndAgainOnlyOnRetry)
{
    repo->answers.push_back({fail(kServerError)});
    auto page = loader();
    // Repainting, resizing and handling events are occasions for a page to update itself; none of
    // them may start another fetch.
    page->repaint();
    page->resize(600, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(repo->fetches, 1);
    repo->answers.push_back({test::account({test::clinic(1), test::clinic(2)})});
    page->retry();
    EXPECT_EQ(repo->fetches, 2);
    EXPECT_EQ(visits, QStringList{QStringLiteral("/clinic-picker")});
}

TEST_F(AccountPagesTest, OnlyAnOfflineLoadFallsBackToTheStoredClinic)
{
    struct Case {
        Failure failure;
        bool stored;
        bool home;
    };
    // Only the network failure with a stored clinic leads home. The same failure without one, or
    // another failure with one, stays on the error view and visits nothing.
    const Case cases[] = {
        {Failure::network(), true, true},
        {Failure::network(), false, false},
        {kServerError, true, false},
        {Failure::invalidResponse(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.code.toStdString());
        prefs->clear();
        visits.clear();
        if (c.stored)
            storeClinic(4);
        repo->answers.push_back({fail(c.failure)});
        auto page = loader();
        EXPECT_EQ(visits, c.home ? QStringList{QStringLiteral("/")} : QStringList{});
        if (!c.home) {
            EXPECT_TRUE(page->showsError());
            EXPECT_FALSE(page->errorMessage().isEmpty());
        }
    }
    // Each failure shows its own message.
    repo->answers.push_back({fail(kServerError)});
    const QString serverMessage = loader()->errorMessage();
    repo->answers.push_back({fail(Failure::network())});
    EXPECT_NE(loader()->errorMessage(), serverMessage);
}

TEST_F(AccountPagesTest, PickerArrowsWrapAndEnterConfirmsAfterAtLeast450Ms)
{
    loaded({test::clinic(1), test::clinic(2), test::clinic(3)});
    auto page = picker();
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_FALSE(page->isSelectEnabled());
    // Nothing is selected yet, so Return has nothing to confirm.
    key(*page, Qt::Key_Return);
    EXPECT_FALSE(page->isConfirming());

    // With no selection Up starts at the last row, 3. Down then wraps to 1, and Up wraps back to
    // 3.
    key(*page, Qt::Key_Up);
    EXPECT_EQ(page->selectedId(), 3);
    key(*page, Qt::Key_Down);
    EXPECT_EQ(page->selectedId(), 1);
    key(*page, Qt::Key_Up);
    EXPECT_EQ(page->selectedId(), 3);
    EXPECT_TRUE(page->isSelectEnabled());
    EXPECT_EQ(page->eyebrowText(), QStringLiteral("YOUR CLINICS · 3"));

    // The clinic is saved at once, but the page leaves only after the delay: still there at 449
    // ms, gone at 450. Both Enter and Return confirm.
    key(*page, Qt::Key_Enter);
    EXPECT_TRUE(page->isConfirming());
    EXPECT_EQ(prefs->getClinicId(), 3);
    key(*page, Qt::Key_Down); // ignored while confirming
    EXPECT_EQ(page->selectedId(), 3);
    time.advance(449ms);
    EXPECT_TRUE(visits.isEmpty());
    time.advance(1ms);
    EXPECT_EQ(visits, QStringList{QStringLiteral("/")});
}

TEST_F(AccountPagesTest, ChoosingTheStoredClinicSavesNothingButIsStillRecorded)
{
    loaded({test::clinic(1), test::clinic(2)});
    storeClinic(2);
    // The revision is read after the setup has saved clinic 2, so a further save would show as a
    // different number.
    const int revision = prefs->revision().value();
    auto page = picker();
    // Has to land on clinic 2, the last row, so that the choice confirmed is the one already
    // stored.
    key(*page, Qt::Key_Up);
    key(*page, Qt::Key_Return);
    time.advance(450ms);
    EXPECT_EQ(prefs->revision().value(), revision);
    // The setup calls were cleared, so both calls come from this confirmation, with the selection
    // event last.
    EXPECT_EQ(analytics->calls.size(), 2);
    EXPECT_TRUE(analytics->calls.last().startsWith(QStringLiteral("capture clinic_selected")));
    EXPECT_EQ(visits, QStringList{QStringLiteral("/")});
}

TEST_F(AccountPagesTest, AClinicPickedAfterAccessWasWithdrawnTakesTheUsersKeysAgain)
{
    loaded({test::clinic(1), test::clinic(2)});
    // A 4003 cleared the clinic and the user with it; the picker follows.
    ASSERT_TRUE(prefs->clear());
    auto page = picker();
    key(*page, Qt::Key_Down);
    ASSERT_EQ(page->selectedId(), 1);
    key(*page, Qt::Key_Return);
    time.advance(450ms);
    EXPECT_EQ(prefs->getClinicId(), 1);
    // The preferences were emptied, so the user's id, name and physician flag must come from the
    // account the bloc still holds.
    EXPECT_EQ(prefs->getDoctorId(), 101);
    EXPECT_EQ(prefs->getDoctorName(), QStringLiteral("Dr. Layla"));
    EXPECT_TRUE(prefs->getCapabilities().isPhysician());
}

TEST_F(AccountPagesTest, ADoubleClickOnARowConfirms)
{
    loaded({test::clinic(1), test::clinic(2)});
    auto page = picker();
    ClinicRow* row = page->rowFor(2);
    ASSERT_NE(row, nullptr);
    // A single click only selects. The next one comes 321 ms later and counts as a first click
    // again; the third follows it by 100 ms, makes a double click and confirms.
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(page->selectedId(), 2);
    EXPECT_FALSE(page->isConfirming());
    time.advance(321ms);
    QTest::mouseClick(row, Qt::LeftButton); // too late: a first click again
    EXPECT_FALSE(page->isConfirming());
    time.advance(100ms);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(page->isConfirming());
    time.advance(450ms);
    EXPECT_EQ(visits, QStringList{QStringLiteral("/")});
}

TEST(ClinicRowTest, RoleBadgeIsASmallChipNotStretchedToTheRow)
{
    test::VirtualTime clock;
    ClinicRow row(test::clinic(1), clock);
    // Only the width changes; the row keeps its own height, against which the badge is measured.
    row.resize(420, row.height());
    row.show();
    const auto* badge = row.findChild<ClinicRoleBadge*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->height(), badge->sizeHint().height());
    // The badge must be more than 20 pixels lower than the row, which a badge stretched to the
    // row's height would not be.
    EXPECT_LT(badge->height(), row.height() - 20);
}

TEST_F(AccountPagesTest, PickerErrorShowsTheFailureAndRetryPreselectsTheStoredClinic)
{
    storeClinic(2);
    repo->answers.push_back({fail(kServerError)});
    bloc->add(FetchAccount{});
    // A clinic is handed to the picker here, yet the bloc's failure decides the view: the error
    // shows, and the Down key below cannot select clinic 9.
    auto page = picker({test::clinic(9)});
    EXPECT_FALSE(page->errorMessage().isEmpty());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("clinicPickerSelect"))->isVisible());
    key(*page, Qt::Key_Down); // keys are off in the error view
    EXPECT_EQ(page->selectedId(), std::nullopt);

    // The delay keeps the page in its loading state long enough to check that selecting is off
    // before the answer arrives.
    repo->answers.push_back({test::account({test::clinic(1), test::clinic(2)}), 200ms});
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("clinicPickerRetry")), Qt::LeftButton);
    EXPECT_FALSE(page->isSelectEnabled()); // loading
    time.advance(200ms);
    EXPECT_EQ(page->selectedId(), 2);
    EXPECT_TRUE(page->isSelectEnabled());
    // One fetch from the setup and one from the retry: opening the picker on a failed bloc adds
    // none.
    EXPECT_EQ(repo->fetches, 2);
}

TEST_F(AccountPagesTest, AnEmptyPickerCountsZeroAndIgnoresKeys)
{
    // The load succeeds with an empty list, which gives a picker with a count of 0 and not the
    // error view.
    loaded({});
    auto page = picker({}, true);
    EXPECT_EQ(page->eyebrowText(), QStringLiteral("YOUR CLINICS · 0"));
    key(*page, Qt::Key_Down);
    key(*page, Qt::Key_Return);
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_FALSE(page->isSelectEnabled());
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("clinicPickerBack")), Qt::LeftButton);
    EXPECT_EQ(visits, QStringList{QStringLiteral("pop")});
}

// Below the rows the list shows the card, not a panel of its own colour.
TEST_F(AccountPagesTest, PickerListStandsOnTheCard)
{
    loaded({test::clinic(1)});
    auto page = picker();
    auto* card = page->findChild<QWidget*>(QStringLiteral("clinicPickerCard"));
    auto* list = page->findChild<QScrollArea*>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(list, nullptr);
    // The list must be clearly taller than its single row, or the point sampled 8 pixels above its
    // bottom edge could fall on the row.
    ASSERT_GT(list->height(), 120);
    const QImage shot = page->grab().toImage();
    const QPoint belowRows = list->mapTo(page.get(), QPoint(list->width() / 2, list->height() - 8));
    EXPECT_EQ(QColor(shot.pixel(belowRows)), Qv2Palette::of(page.get()).card());
}

// The router shows a pushed page before the page is on its stack: the way
// back is offered once the push has finished, not decided at construction.
TEST_F(AccountPagesTest, PickerPushedOverTheShellOffersBack)
{
    loaded({test::clinic(1)});
    bool pushed = false;
    PageNavigation nav = navigation();
    // Captures the flag by reference, so the answer can change after the page is built; the
    // callback from navigation() holds a fixed copy.
    nav.canPop = [&pushed] { return pushed; };
    // Built directly, since picker() would process events before the flag could be set.
    ClinicPickerPage page(bloc, prefs, analytics, nav, {}, time, time);
    page.resize(480, 720);
    page.show();
    // Set after show but before the events run, as when a push finishes late. A page that asked
    // only in its constructor would keep Back hidden.
    pushed = true;
    QCoreApplication::processEvents();
    auto* back = page.findChild<QWidget*>(QStringLiteral("clinicPickerBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(visits, QStringList{QStringLiteral("pop")});
}

} // namespace
} // namespace orv
