/*
 * Tests what the user sees of notifications: the bell's badge, the page with its rows and header,
 * the toasts, and the shell that opens the page as a panel. One NotificationsBloc feeds all of
 * these widgets, so a tap in one place is checked by its effect in another. signIn() starts the
 * live list and push() delivers an arrival, each waiting until the bloc has taken it in. Toast
 * lifetimes, ages and held answers run on the fixture's virtual time, with motion switched off.
 * Toaster, motion setting and root window are process-wide, so SetUp and TearDown set and restore
 * them.
 */
#include "features/notifications/presentation/state/notifications_bloc.h"
#include "features/notifications/presentation/widgets/notification_bell.h"
#include "features/notifications/presentation/widgets/notification_row.h"
#include "features/notifications/presentation/widgets/notification_toaster.h"
#include "features/notifications/presentation/widgets/notification_visuals.h"
#include "features/notifications/presentation/pages/notifications_page.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/shell/shell_harness.h"
#include "core/theme/motion.h"
#include "core/widgets/navigator.h"
#include "core/widgets/text_button.h"
#include "core/widgets/windows/app_sidebar.h"
#include "core/widgets/windows/app_sidebar_v2.h"
#include "notifications_fixture.h"
#include "support/accessibility_sweep.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"

#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/windows/sidebar_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QEnterEvent>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

const QLocale kEnglish(QLocale::English);
const QLocale kArabic(QLocale::Arabic);

// The text without the marks that keep Arabic digits in order.
QString plain(QString text)
{
    return text.remove(QChar(0x200E));
}

// A null point stands for the centre of the widget. QPoint(0, 0) is null as well, so the top left
// corner itself cannot be tapped this way.
void tap(QWidget* w, QPoint at = {})
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

TEST(NotificationVisualsTest, TheTypePicksTheFirstMatchingIconAndACancellationIsRed)
{
    // "referral_checked_in" would fit two icons and gets the plane, so the referral is looked at
    // before the check-in. The red colour is decided apart from the icon: "visit_cancelled" has
    // the fallback bell and is still red. Matching is case-sensitive, which sends
    // "Appointment_booked" to the bell.
    const struct {
        const char* type;
        NotificationTypeIcon icon;
        bool red;
    } cases[] = {
        {"appointment_cancelled", NotificationTypeIcon::calendar, true},
        {"appointment_booked", NotificationTypeIcon::calendar, false},
        {"referral_checked_in", NotificationTypeIcon::paperPlane, false},
        {"patient_checked_in", NotificationTypeIcon::group, false},
        {"visit_cancelled", NotificationTypeIcon::bell, true},
        {"Appointment_booked", NotificationTypeIcon::bell, false},
        {"", NotificationTypeIcon::bell, false},
    };
    for (const auto& c : cases) {
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(notificationTypeIcon(type), c.icon) << c.type;
        EXPECT_EQ(notificationTypeIsCancel(type), c.red) << c.type;
    }
}

class NotificationViewsTest : public test::NotificationsFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, as the bloc below is built on the repository it prepares.
        test::NotificationsFixture::SetUp();
        Motion::setEnabled(false);
        // The toaster is a singleton that outlives the test, so it gets this fixture's clock here
        // and has to give it back in TearDown.
        NotificationToaster::instance().setTimerSource(&time);
        bloc = std::make_unique<NotificationsBloc>(std::make_shared<GetNotificationsUseCase>(repository),
                                                   std::make_shared<MarkNotificationReadUseCase>(repository),
                                                   std::make_shared<WatchNotificationsUseCase>(repository),
                                                   std::make_shared<StopNotificationsUseCase>(repository), statusPtr,
                                                   time);
    }

    void TearDown() override
    {
        // Taken down from the outside in: the navigator forgets the window before it is deleted,
        // and the window with its toast host goes before the bloc it refers to is closed. The last
        // steps advance time and run the event loop, so that leftover timers and requests finish
        // while the fixture still exists.
        RootNavigator::set(nullptr, nullptr);
        window.reset();
        NotificationToaster::instance().setTimerSource(nullptr);
        Motion::setEnabled(true);
        bloc->close();
        time.advance(60s);
        roundTrip();
        QTest::qWait(20);
    }

    void signIn(int expected)
    {
        // The items come over the live channel and not from a list request, so listRequests()
        // still reads 0 afterwards. The expected number is the user's five demo notifications plus
        // those a test has added.
        statusPtr->setAuthenticated();
        ASSERT_TRUE(waitFor([&] { return bloc->state().items.size() == expected; }));
    }

    // Returns the page once the bloc reports a finished load. The page refers to the bloc and to
    // the fixture's time, so it must be gone before TearDown; as a local of the test it is.
    std::unique_ptr<NotificationsPage> openPage(const QLocale& locale = kEnglish)
    {
        auto page = std::make_unique<NotificationsPage>(*bloc, time);
        page->setLocale(locale);
        page->setLayoutDirection(locale.textDirection());
        page->resize(900, 700);
        page->show();
        const int loads = listRequests();
        EXPECT_TRUE(waitFor([&] { return bloc->state().status == NotificationsStatus::loaded; }));
        EXPECT_GE(listRequests(), loads);
        return page;
    }

    // The bell is never shown: the tests read its badge text and tooltip directly.
    std::unique_ptr<NotificationBell> makeBell(const QLocale& locale, bool compact = false)
    {
        auto bell = std::make_unique<NotificationBell>(NotificationBellSettings{.compact = compact}, *bloc);
        bell->setLocale(locale);
        bell->resize(200, 44);
        return bell;
    }

    // The age counts back from the virtual time, so groups and texts such as "1m ago" do not
    // depend on the real date. A null read_at is what makes the entry unread.
    Json unread(const QString& title, qint64 minutesAgo = 1) const
    {
        return Json{{"title", toStd(title)},
                    {"body", "Body"},
                    {"notification_type", "appointment_booked"},
                    {"created_at", toStd(time.now().addSecs(-60 * minutesAgo).toString(Qt::ISODate))},
                    {"read_at", nullptr}};
    }

    // The local service's answer to a mark waits until time moves.
    void holdMarks()
    {
        // With .times = 0 the script goes on applying, so the several requests of a mark-all are
        // held as well as a single one.
        service.script(QStringLiteral("POST"), QStringLiteral("/notifications/{id}/read"),
                       FakeScript{.delay = 1s, .times = 0});
    }

    int marks() const
    {
        // Counts requests as they reach the service, answered or not, which lets a test see a mark
        // while its answer is still held.
        int n = 0;
        for (const auto& r : service.requests())
            n += r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/read"));
        return n;
    }

    // A window as the root view builds it: the toast host around the content.
    QWidget* makeWindow(QWidget* content, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        // Assigning a new window deletes the previous one along with its toast host, so a test may
        // call this more than once.
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(direction);
        window->setLocale(direction == Qt::RightToLeft ? kArabic : kEnglish);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new NotificationToastHost(content ? content : new QWidget, *bloc, time));
        window->resize(1280, 800);
        window->show();
        // Toasts need a root window to appear in, so arrivals before this call get none.
        RootNavigator::set(nullptr, window.get());
        return window.get();
    }

    // Ids run from the oldest toast to the newest; without a stack the list is empty.
    QList<qint64> toastIds() const
    {
        QList<qint64> ids;
        if (auto* stack = NotificationToaster::instance().stack())
            for (auto* t : stack->toasts())
                ids << t->notification().id;
        return ids;
    }

    // Waits for the arrival counter to go up by one, so on return the bloc has handled the push
    // and the widgets can be checked at once. Passing an id that exists already sends a second
    // arrival of the same notification. The stored entry is returned because the service assigns
    // the id when none is given.
    Json push(const QString& title, std::optional<qint64> id = std::nullopt)
    {
        Json n = unread(title, 0);
        if (id)
            n["id"] = *id;
        const int before = bloc->state().arrivedTick;
        Json stored = notifications.push(fake::kDemoOneClinicUserId, n);
        EXPECT_TRUE(waitFor([&] { return bloc->state().arrivedTick == before + 1; }));
        return stored;
    }

    // The real shell with the real bell, panel and signal.
    AppSidebarV2Deps shellDeps(test::ShellHarness& h)
    {
        // The factories capture the fixture and its bloc, and the signal is the process-wide one
        // that an opened toast raises, so shell, page and toaster are joined here as in the
        // running program.
        AppSidebarV2Deps deps = h.deps();
        deps.widgets.notificationBell = [this](const NotificationBellSettings& s) {
            return new NotificationBell(s, *bloc);
        };
        deps.widgets.notificationsPage = [this] { return new NotificationsPage(*bloc, time); };
        deps.notificationOpenSignal = &notificationOpenSignal();
        return deps;
    }

    // Shared with the bloc: changing the status here is how a test signs the user in or out.
    std::shared_ptr<AuthStatusNotifier> statusPtr = std::make_shared<AuthStatusNotifier>();
    std::unique_ptr<NotificationsBloc> bloc;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(NotificationViewsTest, BadgeAndHeaderCountAroundNinetyNineInBothLanguages)
{
    // The one-clinic user's three unread, then 97 more: 100.
    for (int i = 0; i < 97; ++i)
        notifications.add(fake::kDemoOneClinicUserId, unread(QStringLiteral("Extra %1").arg(i), 60 + i));
    // 97 added entries plus the five demo ones, three of them unread, make 102 items and 100
    // unread.
    signIn(102);
    auto bell = makeBell(kEnglish);
    auto arabicBell = makeBell(kArabic, true);
    auto page = openPage();
    auto arabicPage = openPage(kArabic);
    // Above 99 the badge reads "99+" in both languages with Western digits, while at 99 the Arabic
    // badge switches to Arabic digits. The header has no such cap and writes out 100.
    const struct {
        int unread;
        const char* badge;
        const char* arabicBadge;
        const char* count;
        const char* arabicCount;
    } expected[] = {
        {100, "99+", "99+", "100 unread", "١٠٠ غير مقروء"},
        {99, "99", "٩٩", "99 unread", "٩٩ غير مقروء"},
    };
    // The first round checks 100 and reads one row, the second checks 99 and reads another, which
    // leaves the 98 asserted after the loop.
    for (const auto& e : expected) {
        ASSERT_EQ(bloc->state().unreadCount(), e.unread);
        EXPECT_EQ(bell->badgeText(), QString::fromUtf8(e.badge));
        EXPECT_EQ(plain(arabicBell->badgeText()), QString::fromUtf8(e.arabicBadge));
        EXPECT_EQ(page->header()->countText(), QString::fromUtf8(e.count));
        EXPECT_EQ(plain(arabicPage->header()->countText()), QString::fromUtf8(e.arabicCount));
        EXPECT_TRUE(page->header()->showsMarkAll());
        // One row read: 99.
        for (NotificationRow* row : page->rows()) {
            if (row->notification().isUnread()) {
                tap(row);
                // Leaves at once: the tap changes the state the rows are built from, so the rows
                // after this one are no longer to be relied on.
                break;
            }
        }
    }
    ASSERT_EQ(bloc->state().unreadCount(), 98);

    // A reload that changes no count leaves the badge as it was.
    ASSERT_TRUE(waitFor([&] { return marks() == 2; }));
    // Lets the answers to both marks settle first, so that a badge rebuild they might cause is not
    // blamed on the reload.
    roundTrip();
    const int builds = bell->badgeBuilds();
    bloc->add(NotificationsLoadRequested{});
    ASSERT_TRUE(waitFor([&] { return bloc->state().status == NotificationsStatus::loaded; }));
    EXPECT_EQ(bell->badgeBuilds(), builds);

    // All read: no count, no mark-all, no badge.
    tap(page->header()->markAllButton());
    // Waits for the busy flag as well as the count, since the rows turn read before the service
    // has answered.
    ASSERT_TRUE(waitFor([&] { return !bloc->state().isMarkingAll && bloc->state().unreadCount() == 0; }));
    EXPECT_EQ(page->header()->countText(), QString());
    EXPECT_FALSE(page->header()->showsMarkAll());
    EXPECT_EQ(bell->badgeText(), QString());

    // One arrives: the singular forms.
    push(QStringLiteral("One more"));
    EXPECT_EQ(page->header()->countText(), QStringLiteral("1 unread"));
    // The Arabic singular is spelled as a word without a digit, so it cannot come from the pattern
    // used for 99 or 100.
    EXPECT_EQ(plain(arabicPage->header()->countText()), QStringLiteral("غير مقروء واحد"));
    EXPECT_EQ(plain(arabicBell->badgeText()), QStringLiteral("١"));
    // The compact bell carries its label as a tooltip; the full one has none.
    EXPECT_EQ(arabicBell->toolTip(), QStringLiteral("الإشعارات"));
    EXPECT_EQ(bell->toolTip(), QString());
}

TEST_F(NotificationViewsTest, TodayIsTheLocalCalendarDay)
{
    // 09:00 UTC is midnight here: a minute before belongs to yesterday.
    test::ScopedTimeZone zone("America/Anchorage");
    notifications.add(fake::kDemoOneClinicUserId, unread(QStringLiteral("A minute before midnight"), 1));
    notifications.add(fake::kDemoOneClinicUserId, unread(QStringLiteral("At midnight"), 0));
    signIn(7);
    auto page = openPage();
    EXPECT_EQ(page->body(), NotificationsPage::Body::list);
    // The two entries are one minute apart and still fall into different groups, because grouping
    // follows the calendar day and not the age.
    EXPECT_EQ(page->groupCaptions(), (QStringList{QStringLiteral("TODAY"), QStringLiteral("EARLIER")}));
    const auto rows = page->rows();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0]->notification().title, QStringLiteral("At midnight"));
    EXPECT_EQ(rows[1]->notification().title, QStringLiteral("A minute before midnight"));
    // The age text follows elapsed time, so a row under EARLIER can still read "1m ago".
    EXPECT_EQ(rows[1]->timeText()->text(), QStringLiteral("1m ago"));
}

// Each notification is grouped and dated by the local day of its instant,
// never the UTC day, over the shared table of the day's edges.
TEST_F(NotificationViewsTest, RowsAreGroupedAndDatedByTheLocalDayOfTheirInstant)
{
    test::ScopedTimeZone zone(test::kLocalDayZone);
    const auto& edges = test::localDayEdges();
    for (const auto& edge : edges)
        notifications.add(fake::kDemoOneClinicUserId,
                          Json{{"title", edge.wire}, {"body", "Body"}, {"notification_type", "appointment_booked"},
                               {"created_at", edge.wire}, {"read_at", nullptr}});
    // The five demo notifications and the table's.
    signIn(5 + int(edges.size()));
    // The title of a table entry is its own timestamp text, which serves as the key to find its
    // row again. Gives nullptr when no row matches.
    const auto rowOf = [](NotificationsPage& page, const char* wire) -> NotificationRow* {
        for (NotificationRow* row : page.rows())
            if (row->notification().title == QString::fromLatin1(wire))
                return row;
        return nullptr;
    };
    // Weeks later every row shows its date.
    test::VirtualTime later(QDateTime(QDate(2026, 2, 20), QTime(12, 0)));
    // Built on a clock of its own, declared before the page because the page keeps using it. The
    // bloc and its items stay the same; just the page's idea of "now" differs.
    NotificationsPage dated(*bloc, later);
    dated.setLocale(kEnglish);
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge.wire);
        NotificationRow* row = rowOf(dated, edge.wire);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->timeText()->text(), QLocale(kEnglish).toString(edge.day, QStringLiteral("MMM d")));
    }
    // On each day of the table, "today" holds exactly the instants of that local day.
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge.wire);
        // Noon keeps "now" well inside the day, away from the edges under test.
        test::VirtualTime noon(QDateTime(edge.day, QTime(12, 0)));
        NotificationsPage page(*bloc, noon);
        page.setLocale(kEnglish);
        QStringList today;
        QString caption;
        // findChildren visits children in the order they were added, so a caption comes before the
        // rows of its group. Remembering the last caption seen is enough to tell which group a row
        // belongs to.
        for (QWidget* w : page.findChildren<QWidget*>()) {
            if (w->objectName() == QLatin1String("notificationsGroupCaption"))
                caption = static_cast<QLabel*>(w)->text();
            else if (auto* row = qobject_cast<NotificationRow*>(w); row && caption == QLatin1String("TODAY"))
                today << row->notification().title;
        }
        // Runs over the whole table for each day, so an instant wrongly placed under TODAY fails
        // just as one missing from it does.
        for (const auto& e : edges)
            EXPECT_EQ(today.contains(QString::fromLatin1(e.wire)), e.day == edge.day) << e.wire;
    }
}

TEST_F(NotificationViewsTest, AnUnreadRowIsReadAtOnceWhenTappedAndAReadRowIsInert)
{
    signIn(5);
    auto bell = makeBell(kEnglish);
    auto page = openPage();
    ASSERT_EQ(bell->badgeText(), QStringLiteral("3"));
    const auto rows = page->rows();
    ASSERT_EQ(rows.size(), 5);
    NotificationRow* read = rows.last();
    ASSERT_FALSE(read->notification().isUnread());
    EXPECT_EQ(read->titleWeight(), weight::semibold);
    EXPECT_FALSE(read->showsDot());
    tap(read);
    // Gives a request time to reach the service, without which a count of 0 would prove nothing.
    roundTrip();
    EXPECT_EQ(marks(), 0);

    // With the answers held, whatever changes after the tap comes from the bloc's own immediate
    // update.
    holdMarks();
    NotificationRow* first = rows.first();
    const qint64 id = first->notification().id;
    EXPECT_EQ(first->borderColor(), QColor::fromRgba(brand::primary));
    EXPECT_EQ(first->titleWeight(), weight::bold);
    EXPECT_TRUE(first->showsDot());
    tap(first);
    // Before the service answers.
    NotificationRow* now = page->rows().first();
    EXPECT_EQ(now->notification().id, id);
    EXPECT_FALSE(now->notification().isUnread());
    EXPECT_FALSE(now->showsDot());
    EXPECT_EQ(now->titleWeight(), weight::semibold);
    EXPECT_EQ(bell->badgeText(), QStringLiteral("2"));

    // Mark all: busy and inert until the answers come.
    ASSERT_TRUE(waitFor([&] { return marks() == 1; }));
    tap(page->header()->markAllButton());
    EXPECT_TRUE(page->header()->markAllBusy());
    // The second tap must do nothing. One mark is out already and two unread rows remain, so the
    // total must stop at 3; a repeated mark-all would push it higher.
    tap(page->header()->markAllButton());
    ASSERT_TRUE(waitFor([&] { return marks() == 3; }));
    time.advance(1s);
    ASSERT_TRUE(waitFor([&] { return !bloc->state().isMarkingAll; }));
    roundTrip();
    EXPECT_EQ(marks(), 3);
    EXPECT_FALSE(page->header()->showsMarkAll());
}

TEST_F(NotificationViewsTest, TheBodyShowsTheSpinnerTheErrorTheListOrTheEmptyView)
{
    // The first load fails: the error with its retry.
    service.script(QStringLiteral("GET"), QStringLiteral("/notifications/"),
                   FakeScript{.status = 500, .body = Json::object()});
    // Nobody is signed in yet, so this list can come only from the page's own load, which meets
    // the failing script.
    auto page = std::make_unique<NotificationsPage>(*bloc, time);
    page->show();
    EXPECT_EQ(page->body(), NotificationsPage::Body::spinner);
    ASSERT_TRUE(waitFor([&] { return page->body() == NotificationsPage::Body::error; }));
    EXPECT_EQ(page->errorText(), QStringLiteral("An unexpected error occurred."));
    test::expectEveryControlFound(*page, QStringLiteral("notifications, error"));
    // The live list arrives: rows, whatever the failed load said.
    statusPtr->setAuthenticated();
    ASSERT_TRUE(waitFor([&] { return bloc->state().items.size() == 5; }));
    EXPECT_EQ(page->body(), NotificationsPage::Body::list);
    EXPECT_FALSE(page->loadingStrip()->isActive());
    test::expectEveryControlFound(*page, QStringLiteral("notifications, list"));
    for (auto* row : page->findChildren<NotificationRow*>())
        EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->role(), QAccessible::ListItem);

    // A reload over the list shows only the strip.
    service.script(QStringLiteral("GET"), QStringLiteral("/notifications/"), FakeScript{.delay = 1s});
    tap(page->header()->refreshButton());
    EXPECT_TRUE(page->loadingStrip()->isActive());
    EXPECT_EQ(page->body(), NotificationsPage::Body::list);
    // The second list request: the first was the failed load. It has arrived but is not answered
    // until time advances, so the strip was checked during the reload.
    ASSERT_TRUE(waitFor([&] { return listRequests() == 2; }));
    time.advance(1s);
    ASSERT_TRUE(waitFor([&] { return !page->loadingStrip()->isActive(); }));

    // A failed reload leaves the list.
    service.script(QStringLiteral("GET"), QStringLiteral("/notifications/"),
                   FakeScript{.status = 500, .body = Json::object()});
    tap(page->header()->refreshButton());
    // The bloc does go into its error state, yet the page prefers the items it still holds over
    // the error view.
    ASSERT_TRUE(waitFor([&] { return bloc->state().status == NotificationsStatus::error; }));
    EXPECT_EQ(page->body(), NotificationsPage::Body::list);

    // Signed out: nothing to show.
    statusPtr->setUnauthenticated();
    ASSERT_TRUE(waitFor([&] { return bloc->state().items.isEmpty(); }));
    EXPECT_EQ(page->body(), NotificationsPage::Body::empty);
}

TEST_F(NotificationViewsTest, TheShellOpensThePanelFromTheBellAndTheSignalAndATabClosesIt)
{
    signIn(5);
    test::ShellHarness h;
    AppSidebarV2Deps deps = shellDeps(h);
    AppSidebarV2 shell(std::move(deps));
    shell.resize(1200, 800);
    shell.show();
    auto* bell = shell.findChild<NotificationBell*>();
    ASSERT_TRUE(bell);
    EXPECT_FALSE(bell->settings().active);
    EXPECT_EQ(bell->badgeText(), QStringLiteral("3"));

    tap(bell);
    ASSERT_TRUE(shell.notificationsOpen());
    // The first list request of this test, made by the panel when it opens.
    ASSERT_TRUE(waitFor([&] { return listRequests() == 1; }));
    auto* panel = qobject_cast<NotificationsPage*>(shell.notificationsPanel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), shell.pageStack()->geometry());
    // Opening the panel replaces the bell by a new one with "active" set. The old bell is deleted
    // later, so pending deletions run first and the search below cannot find it.
    test::flushDeletes();
    bell = shell.findChild<NotificationBell*>();
    ASSERT_TRUE(bell);
    EXPECT_TRUE(bell->settings().active);

    tap(shell.sidebar()->tabTile(2));
    test::flushDeletes();
    EXPECT_FALSE(shell.notificationsOpen());
    EXPECT_EQ(shell.findChild<NotificationsPage*>(), nullptr);

    // An opened toast raises the signal: a new panel, loaded again; a second
    // raise keeps it and does not load.
    auto& signal = notificationOpenSignal();
    // The signal carries a counter, so adding one is what raises it. The shell reacts during the
    // call, which is why the panel is checked without waiting.
    signal.set(signal.value() + 1);
    ASSERT_TRUE(shell.notificationsOpen());
    ASSERT_TRUE(waitFor([&] { return listRequests() == 2; }));
    QWidget* opened = shell.notificationsPanel();
    signal.set(signal.value() + 1);
    roundTrip();
    // Still 2 after a round trip: one load for the bell's panel and one for the panel the signal
    // opened.
    EXPECT_EQ(listRequests(), 2);
    EXPECT_EQ(shell.notificationsPanel(), opened);
}

TEST_F(NotificationViewsTest, NoToastBeforeTheRootWindowExists)
{
    signIn(5);
    // A toast host outside makeWindow(), so RootNavigator has no window to show toasts in.
    auto host = std::make_unique<NotificationToastHost>(new QWidget, *bloc, time);
    push(QStringLiteral("Too early"));
    EXPECT_EQ(NotificationToaster::instance().stack(), nullptr);
    // The first after the window exists gets its toast.
    host.reset();
    makeWindow(nullptr);
    push(QStringLiteral("First"));
    // Exactly one: the earlier arrival was dropped, not kept back for later.
    EXPECT_EQ(toastIds().size(), 1);
}

TEST_F(NotificationViewsTest, QuickArrivalsKeepTheNewestThreeAtTheSamePlacesInBothLanguages)
{
    signIn(5);
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The second pass replaces the window, and its toasts must hold the new ids alone, with
        // none left over from the first.
        QWidget* root = makeWindow(nullptr, direction);
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids << push(QStringLiteral("Arrival %1").arg(i))["id"].get<qint64>();
        test::flushDeletes();
        // Four arrivals with room for three: the oldest makes way.
        EXPECT_EQ(toastIds(), ids.mid(1));
        const auto toasts = NotificationToaster::instance().stack()->toasts();
        for (qsizetype i = 0; i < toasts.size(); ++i) {
            // cardRect() is in the toast's own coordinates, so it is moved by the toast's position
            // before it is compared with the window.
            const QRect card = toasts[i]->cardRect().translated(toasts[i]->pos()).toRect();
            // Counts the toasts that came later, which decides the height. Of three, the oldest (i
            // = 0) has two newer ones and sits 20 + 94 * 2 = 208 above the lower edge, while the
            // newest sits 20 above it.
            const qsizetype newer = toasts.size() - 1 - i;
            // QRect::right() is the last pixel inside the rectangle, hence the extra 1. The margin
            // is taken from the right edge in both directions, so the toasts are not mirrored for
            // Arabic.
            EXPECT_EQ(root->width() - card.right() - 1, 20) << i;
            EXPECT_EQ(root->height() - card.bottom() - 1, 20 + 94 * newer) << i;
        }
        // Outside the toasts the window takes the input.
        auto* layer = NotificationToaster::instance().stack();
        EXPECT_FALSE(layer->mask().contains(QPoint(10, 10)));
        EXPECT_TRUE(layer->mask().contains(toasts.last()->geometry().center()));
    }
}

TEST_F(NotificationViewsTest, AHoveredToastStaysAndLeavesSixSecondsAfterTheMouse)
{
    signIn(5);
    makeWindow(nullptr);
    push(QStringLiteral("Hovered"));
    auto* toast = NotificationToaster::instance().stack()->toasts().first();
    // The event is sent by hand, since no real mouse pointer moves over the window.
    QEnterEvent enter(QPointF(30, 30), QPointF(30, 30), QPointF(30, 30));
    QApplication::sendEvent(toast, &enter);
    time.advance(20s);
    EXPECT_EQ(toastIds().size(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toast, &leave);
    // The full six seconds start anew when the mouse leaves, whatever time went by before: the
    // toast is there at 5.9 s and gone at 6.1 s.
    time.advance(5900ms);
    EXPECT_EQ(toastIds().size(), 1);
    time.advance(200ms);
    EXPECT_TRUE(toastIds().isEmpty());
}

TEST_F(NotificationViewsTest, SigningOutClearsTheToastsAndTheNextUserStartsWithNone)
{
    signIn(5);
    makeWindow(nullptr);
    push(QStringLiteral("For the first user"));
    push(QStringLiteral("Also for them"));
    ASSERT_EQ(toastIds().size(), 2);
    statusPtr->setUnauthenticated();
    test::flushDeletes();
    EXPECT_TRUE(toastIds().isEmpty());
    EXPECT_FALSE(NotificationToaster::instance().stack()->isVisible());

    // The two pushes were stored by the service, so the next snapshot holds 5 + 2 = 7 items. They
    // come as a list and not as arrivals, and so raise no toasts.
    signIn(7);
    time.advance(10s);
    test::flushDeletes();
    EXPECT_TRUE(toastIds().isEmpty()) << "a new snapshot is no arrival";
    push(QStringLiteral("After signing in again"));
    EXPECT_EQ(toastIds().size(), 1);
}

TEST_F(NotificationViewsTest, ASecondArrivalOfTheSameNotificationRenewsItsToast)
{
    signIn(5);
    makeWindow(nullptr);
    const qint64 id = push(QStringLiteral("Twice"))["id"].get<qint64>();
    time.advance(5s);
    // The same id replaces the toast's content and starts its six seconds again. Ten seconds after
    // the first arrival it is still there; 6.1 s after the second it is gone.
    push(QStringLiteral("Twice, updated"), id);
    ASSERT_EQ(toastIds(), (QList<qint64>{id}));
    EXPECT_EQ(NotificationToaster::instance().stack()->toasts().first()->notification().title,
              QStringLiteral("Twice, updated"));
    time.advance(5s);
    EXPECT_EQ(toastIds(), (QList<qint64>{id}));
    time.advance(1100ms);
    EXPECT_TRUE(toastIds().isEmpty());
}

TEST_F(NotificationViewsTest, OpeningAToastMarksItReadAndOpensThePanelOnce)
{
    signIn(5);
    test::ShellHarness h;
    AppSidebarV2Deps deps = shellDeps(h);
    auto* shell = new AppSidebarV2(std::move(deps));
    // The window takes over the shell through the toast host's content, which is why it was
    // created with plain new.
    makeWindow(shell);
    const qint64 first = push(QStringLiteral("First"))["id"].get<qint64>();
    push(QStringLiteral("Second"));
    const int unread = bloc->state().unreadCount();

    auto* toast = NotificationToaster::instance().stack()->toasts().first();
    ASSERT_EQ(toast->notification().id, first);
    tap(toast, toast->cardRect().center().toPoint());
    // Opening one toast takes that one away and leaves the other.
    EXPECT_EQ(toastIds().size(), 1);
    // Checked without waiting: the unread count drops before the service has answered the mark.
    EXPECT_EQ(bloc->state().unreadCount(), unread - 1);
    ASSERT_TRUE(shell->notificationsOpen());
    ASSERT_TRUE(waitFor([&] { return listRequests() == 1 && marks() == 1; }));
    QWidget* panel = shell->notificationsPanel();

    // The second through its View pill: the panel stays as it is.
    toast = NotificationToaster::instance().stack()->toasts().first();
    tap(toast, toast->viewRect().center().toPoint());
    EXPECT_TRUE(toastIds().isEmpty());
    ASSERT_TRUE(waitFor([&] { return marks() == 2; }));
    // The second toast raises the signal again, but with the panel open it causes neither a new
    // load nor a new panel.
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(shell->notificationsPanel(), panel);

    // The cross closes without opening anything.
    push(QStringLiteral("Third"));
    toast = NotificationToaster::instance().stack()->toasts().first();
    tap(toast, toast->closeRect().center().toPoint());
    EXPECT_TRUE(toastIds().isEmpty());
    roundTrip();
    // Closing by the cross sends no mark, so the count stays at the two opened toasts.
    EXPECT_EQ(marks(), 2);
}
