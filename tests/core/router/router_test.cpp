/*
 * Drives the router with a small route table and checks what it shows, returns and reports. The
 * fixture supplies the table, a sign-in flag that its redirect reads, and lists that record
 * observer events, built page states and error pages. A test usually sets the flag, takes a fresh
 * config, changes what it needs and only then creates the router, because the first location is
 * resolved as the router starts. It then navigates and compares the stack, the current page or the
 * recorded lists. Checks on page lifetime first deliver the pending deletes, since removed pages
 * are not destroyed on the spot.
 */
#include "core/router/app_router.h"
#include "core/router/nav_log_observer.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoroFuture>
#include <QCoroTask>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Writes each event as verb, route, then the other route, with "-" where there is none. A replace
// lists the old route before the new one, the reverse of its argument order, and a remove leaves
// out the route below.
struct Recorder final : NavigatorObserver {
    QStringList events;
    static QString n(const NavRoute* r) { return r ? r->name.value_or(r->typeName) : QStringLiteral("-"); }
    void didPush(const NavRoute& r, const NavRoute* p) override { events << u"push "_s + n(&r) + u" "_s + n(p); }
    void didPop(const NavRoute& r, const NavRoute* p) override { events << u"pop "_s + n(&r) + u" "_s + n(p); }
    void didRemove(const NavRoute& r, const NavRoute*) override { events << u"remove "_s + n(&r); }
    void didReplace(const NavRoute* a, const NavRoute* b) override { events << u"replace "_s + n(b) + u" "_s + n(a); }
};

// The route name becomes both the text and the object name, so a page can be recognised by either.
QWidget* labelPage(const RouteState& s, QWidget* parent)
{
    auto* l = new QLabel(s.name, parent);
    l->setObjectName(s.name);
    return l;
}

// Delivers only the pending deferred deletes, to all receivers, without running an event loop. A
// QPointer checked afterwards tells a page that was kept from one that was merely waiting to be
// deleted.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A small table shaped like the application's: a session flag decides which
// locations are reachable.
class RouterTest : public ::testing::Test {
protected:
    // Read by the redirect and also watched by the router, so setting it while a router is alive
    // makes the router check its stack again. Setting it before the router exists only affects the
    // start location.
    Observable<bool> signedIn{false};
    Recorder recorder;
    // States in the order their pages were built. The editor route and the error pages add nothing
    // here.
    std::vector<RouteState> built;
    QStringList errorPages;

    // The lambdas capture the fixture, and the config points at its flag and recorder, so a router
    // made from it must not outlive the test body. Each call gives an independent config that a
    // test may alter.
    RouterConfig config()
    {
        RouterConfig c;
        auto page = [this](const RouteState& s, QWidget* parent) {
            built.push_back(s);
            return labelPage(s, parent);
        };
        for (const char* name : {"auth", "account", "diagnostics", "contacts"})
            c.routes.push_back({QStringLiteral("/") + QLatin1String(name), QLatin1String(name), page});
        // The colon marks a captured segment: "/active-visit/42" gives queueEntryId the value
        // "42".
        c.routes.push_back({QStringLiteral("/active-visit/:queueEntryId"), QStringLiteral("active-visit"), page});
        // A line edit holds typed text, which shows whether a page was kept or built anew.
        c.routes.push_back({QStringLiteral("/editor"), QStringLiteral("editor"),
                            [](const RouteState&, QWidget* parent) { return new QLineEdit(parent); }});
        c.routes.push_back({QStringLiteral("/"), QStringLiteral("home"), page});
        c.initialLocation = QStringLiteral("/account");
        // Signed out, only /auth and /diagnostics stand and the rest leads to /auth. Signed in,
        // /auth leads to /account. Each target is itself accepted under the same flag value, so
        // this rule cannot loop.
        c.redirect = [this](const RouteState& s) -> std::optional<QString> {
            // The path without its query. Comparing the full location would make
            // "/auth?next=%2Fcontacts" differ from "/auth" and redirect it, losing the query.
            const QString& at = s.matchedLocation;
            if (!signedIn.value() && at != u"/auth" && at != u"/diagnostics")
                return QStringLiteral("/auth");
            if (signedIn.value() && at == u"/auth")
                return QStringLiteral("/account");
            return std::nullopt;
        };
        c.refreshListenable = &signedIn;
        c.errorBuilder = [this](const RouteState& s, QWidget* parent) {
            errorPages << s.location + u" | "_s + s.error;
            auto* l = new QLabel(s.error, parent);
            l->setObjectName(QStringLiteral("error"));
            return l;
        };
        c.observers = {&recorder};
        // Without fades a page change is complete when the call returns, so most tests have no
        // animation to drive.
        c.transitions = false;
        return c;
    }
};

TEST_F(RouterTest, RedirectsOnStartNavigationAndRefreshComparingThePathOnly)
{
    // The configured start is /account, but the flag is still false, so the stack begins at /auth.
    AppRouter router(config());
    EXPECT_EQ(router.stackLocations(), QStringList{u"/auth"_s});

    router.go(QStringLiteral("/contacts"));
    EXPECT_EQ(router.location(), u"/auth"_s);

    // The query does not hide the sign-in path from the redirect.
    router.go(QStringLiteral("/auth?next=%2Fcontacts"));
    EXPECT_EQ(router.state().name, u"auth"_s);
    EXPECT_EQ(router.state().queryParameter(QStringLiteral("next")), u"/contacts"_s);

    // /diagnostics is open while signed out, so it goes on top, and the page below keeps its full
    // location with the query still encoded.
    router.push(QStringLiteral("/diagnostics"));
    EXPECT_EQ(router.stackLocations(), (QStringList{u"/auth?next=%2Fcontacts"_s, u"/diagnostics"_s}));
    router.pop();
    EXPECT_EQ(router.location(), u"/auth?next=%2Fcontacts"_s);

    signedIn.set(true); // refresh: the sign-in route now leads to the account loader
    EXPECT_EQ(router.stackLocations(), QStringList{u"/account"_s});

    // Builds a stack of two pages, so the sign-out below shows that both go and not just the top
    // one.
    router.go(QStringLiteral("/"));
    router.push(QStringLiteral("/contacts"));
    signedIn.set(false); // forced sign-out replaces the whole stack
    EXPECT_EQ(router.stackLocations(), QStringList{u"/auth"_s});
    EXPECT_TRUE(errorPages.isEmpty());
}

TEST_F(RouterTest, FollowsFiveRedirectsAndShowsTheErrorPageOnTheSixthOrOnALoop)
{
    auto c = config();
    // Takes the place of the sign-in rule. No route matches /hop, /ping or /pong, so the test also
    // shows that redirects are followed before a missing route counts as an error.
    c.redirect = [](const RouteState& s) -> std::optional<QString> {
        const QString at = s.matchedLocation;
        if (at.startsWith(u"/hop/")) {
            // Skips the five characters of "/hop/" to read the number. "/hop/3" leads to "/hop/2",
            // and "/hop/0" leads to /contacts, so a start at n takes n + 1 redirects.
            const int left = at.mid(5).toInt();
            return left == 0 ? QStringLiteral("/contacts") : QStringLiteral("/hop/%1").arg(left - 1);
        }
        // These two point at each other. Returning to /ping is reported as a loop, with a
        // different message from the one for passing the limit.
        if (at == u"/ping")
            return QStringLiteral("/pong");
        if (at == u"/pong")
            return QStringLiteral("/ping");
        return std::nullopt;
    };
    c.initialLocation = QStringLiteral("/contacts");
    AppRouter router(std::move(c));

    router.go(QStringLiteral("/hop/3")); // hop/3 → 2 → 1 → 0 → contacts: 4 redirects
    EXPECT_EQ(router.state().name, u"contacts"_s);
    router.go(QStringLiteral("/hop/4")); // 5 redirects
    EXPECT_EQ(router.state().name, u"contacts"_s);
    EXPECT_TRUE(errorPages.isEmpty());

    router.go(QStringLiteral("/hop/5")); // a sixth is needed
    // An error page has no matching route, so its state carries no name.
    EXPECT_TRUE(router.state().name.isEmpty());
    EXPECT_EQ(router.currentPage()->objectName(), u"error"_s);
    // Must stop the test on failure, because the next line indexes the list.
    ASSERT_EQ(errorPages.size(), 1);
    EXPECT_TRUE(errorPages[0].contains(u"too many redirects")) << errorPages[0].toStdString();

    router.go(QStringLiteral("/ping"));
    ASSERT_EQ(errorPages.size(), 2);
    EXPECT_TRUE(errorPages[1].contains(u"redirect loop")) << errorPages[1].toStdString();
}

TEST_F(RouterTest, UnknownPathShowsTheErrorPageWithItsLocation)
{
    // Signed out, the unknown path would be redirected to /auth and never reach the error page.
    signedIn.set(true);
    AppRouter router(config());
    router.push(QStringLiteral("/no/such/page?x=1"));
    EXPECT_EQ(errorPages, QStringList{u"/no/such/page?x=1 | no route for /no/such/page?x=1"_s});
    // The error page is an ordinary entry on the stack, so popping it returns to /account.
    EXPECT_TRUE(router.canPop());
    router.pop();
    EXPECT_EQ(router.state().name, u"account"_s);

    // Without a hook a plain page shows the location as plain text.
    auto c = config();
    c.errorBuilder = {};
    // Looks like markup on purpose: a label left to detect its format would render it as rich text
    // instead of showing the location as it was given.
    c.initialLocation = QStringLiteral("/<b>x</b>");
    AppRouter plain(std::move(c));
    auto* label = qobject_cast<QLabel*>(plain.currentPage());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(RouterTest, BuildersGetDecodedParametersAndThePassedObject)
{
    signedIn.set(true);
    AppRouter router(config());
    // The passed object travels in a std::any, so a builder has to cast to exactly this type to
    // get it back.
    struct Seed {
        int patientId;
    };
    router.push(QStringLiteral("/active-visit/42?tab=notes"), Seed{7});
    // Refers into the vector, so it holds only until another page is built. The navigation further
    // down may move the elements.
    const RouteState& s = built.back();
    EXPECT_EQ(s.name, u"active-visit"_s);
    EXPECT_EQ(s.pathParameters.value(QStringLiteral("queueEntryId")), u"42"_s);
    EXPECT_EQ(s.queryParameter(QStringLiteral("tab")), u"notes"_s);
    // The pointer form gives null for a wrong type where the value form throws, so this stops the
    // test before the cast below.
    ASSERT_NE(std::any_cast<Seed>(&s.extra), nullptr);
    EXPECT_EQ(std::any_cast<Seed>(s.extra).patientId, 7);

    // Named locations encode their parameters as one segment each.
    const auto named = router.namedLocation(QStringLiteral("active-visit"), {{u"queueEntryId"_s, u"a/b c"_s}},
                                            {{u"q"_s, u"x&y+z"_s}});
    // The slash becomes %2F, as a bare one would split the value into two segments and miss the
    // route. In the query, & and + are encoded so that they are not read as a separator or a
    // space. Going to the result must give the original values back.
    EXPECT_EQ(named, u"/active-visit/a%2Fb%20c?q=x%26y%2Bz"_s);
    router.go(*named);
    EXPECT_EQ(built.back().pathParameters.value(QStringLiteral("queueEntryId")), u"a/b c"_s);
    EXPECT_EQ(built.back().queryParameter(QStringLiteral("q")), u"x&y+z"_s);

    // The route needs queueEntryId, so without it there is no location to give.
    EXPECT_FALSE(router.namedLocation(QStringLiteral("active-visit")).has_value());
    router.goNamed(QStringLiteral("nowhere"));
    EXPECT_TRUE(errorPages.last().contains(u"no route named nowhere"));
}

TEST_F(RouterTest, PushYieldsThePopResultAndRemovedPagesYieldNothing)
{
    signedIn.set(true);
    AppRouter router(config());
    // The last page cannot be popped: pop returns false and its result goes nowhere.
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop(QStringLiteral("ignored")));

    // The future belongs to the pushed page and finishes with whatever that page is popped with,
    // here the string "clinic-3".
    auto picked = router.push(QStringLiteral("/contacts"));
    EXPECT_TRUE(router.canPop());
    EXPECT_FALSE(picked.isFinished());
    EXPECT_TRUE(router.pop(QStringLiteral("clinic-3")));
    ASSERT_TRUE(picked.isFinished());
    EXPECT_EQ(std::any_cast<QString>(picked.result()), u"clinic-3"_s);

    // Awaited from a coroutine, as callers do.
    QString got;
    // Captures by reference, so the lambda, the router and the string must all live until the task
    // has finished.
    auto awaitPush = [&]() -> QCoro::Task<> {
        const std::any r = co_await router.push(QStringLiteral("/diagnostics"));
        got = std::any_cast<QString>(r);
    };
    // The task runs at once up to its first suspension, so /diagnostics is already pushed when
    // this returns and the pop below closes that page.
    auto waiter = awaitPush();
    router.pop(QStringLiteral("done"));
    // Resuming the coroutine needs the event loop, which this runs until the task ends.
    QCoro::waitFor(std::move(waiter));
    EXPECT_EQ(got, u"done"_s);

    // Going elsewhere drops the page without a result. Its future still finishes, with an empty
    // std::any, so a caller awaiting it is not left hanging.
    auto dropped = router.push(QStringLiteral("/contacts"));
    router.go(QStringLiteral("/"));
    ASSERT_TRUE(dropped.isFinished());
    EXPECT_FALSE(dropped.result().has_value());
}

TEST_F(RouterTest, ObserversSeePushPopAndRemoveWithTheRoutesBelow)
{
    signedIn.set(true);
    AppRouter router(config());
    router.go(QStringLiteral("/"));
    router.push(QStringLiteral("/contacts"));
    router.push(QStringLiteral("/diagnostics"));
    router.pop();
    router.go(QStringLiteral("/auth")); // redirected to the account loader
    // A go announces the new bottom page first, with nothing below it, and then removes the old
    // pages from the top down: /contacts before /.
    EXPECT_EQ(recorder.events, (QStringList{
                                   u"push /account -"_s,
                                   u"push / -"_s,
                                   u"remove /account"_s,
                                   u"push /contacts /"_s,
                                   u"push /diagnostics /contacts"_s,
                                   u"pop /diagnostics /contacts"_s,
                                   u"push /account -"_s,
                                   u"remove /contacts"_s,
                                   u"remove /"_s,
                               }));
    // Nine events were recorded so far, and the push after this must not add a tenth.
    router.removeObserver(&recorder);
    router.push(QStringLiteral("/contacts"));
    EXPECT_EQ(recorder.events.size(), 9);
}

TEST_F(RouterTest, CoveredPageKeepsItsStateAndGoingToTheBottomLocationKeepsThatPage)
{
    signedIn.set(true);
    auto c = config();
    c.initialLocation = QStringLiteral("/editor");
    AppRouter router(std::move(c));
    // A widget counts as visible only when its ancestors are shown, so the checks below need the
    // host on screen.
    router.host()->resize(400, 300);
    router.host()->show();

    // A QPointer turns null when the page is destroyed, which a plain pointer would not reveal.
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(router.currentPage());
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("half-typed note"));

    router.push(QStringLiteral("/contacts"));
    QPointer<QWidget> contacts = router.currentPage();
    EXPECT_FALSE(editor->isVisible());
    router.push(QStringLiteral("/diagnostics"));
    router.pop();
    router.pop();
    // Comes before the checks so that a delete wrongly queued for the editor takes effect, and the
    // popped pages are really gone.
    flushDeletes();
    ASSERT_TRUE(editor);
    EXPECT_EQ(router.currentPage(), editor.data());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), u"half-typed note"_s);
    EXPECT_FALSE(contacts); // popped pages are gone

    // The target is already the bottom page, so the pages above it are dropped and the same editor
    // returns with its text.
    router.push(QStringLiteral("/contacts"));
    router.go(QStringLiteral("/editor"));
    flushDeletes();
    ASSERT_TRUE(editor);
    EXPECT_EQ(router.currentPage(), editor.data());
    EXPECT_EQ(editor->text(), u"half-typed note"_s);
    EXPECT_EQ(router.stackLocations(), QStringList{u"/editor"_s});
}

TEST_F(RouterTest, PagesFadeInOverThreeHundredAndOutOverTwoHundredFiftyMilliseconds)
{
    signedIn.set(true);
    auto c = config();
    c.transitions = true;
    AppRouter router(std::move(c));
    router.host()->resize(400, 300);
    router.host()->show();
    // A plain pointer is enough, since this page stays at the bottom of the stack for the whole
    // test.
    QWidget* below = router.currentPage();

    router.push(QStringLiteral("/contacts"));
    QAbstractAnimation* in = router.host()->transition();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 300);
    EXPECT_TRUE(below->isVisible()); // shows through while the new page fades in
    // Jumping to the end finishes the fade without waiting. The host then has no transition and
    // hides the covered page.
    in->setCurrentTime(in->duration());
    EXPECT_EQ(router.host()->transition(), nullptr);
    EXPECT_FALSE(below->isVisible());

    QPointer<QWidget> leaving = router.currentPage();
    router.pop();
    QAbstractAnimation* out = router.host()->transition();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->duration(), 250);
    EXPECT_TRUE(below->isVisible());
    EXPECT_TRUE(leaving->isVisible());
    // The leaving page fades as a picture: an effect on the page itself would
    // nest with its widgets' own effects, which Qt cannot paint.
    EXPECT_EQ(leaving->graphicsEffect(), nullptr);
    EXPECT_NE(router.host()->findChild<QWidget*>(QStringLiteral("leavingPage")), nullptr);

    // A navigation during a fade completes the fade at once.
    router.push(QStringLiteral("/diagnostics"));
    flushDeletes();
    EXPECT_FALSE(leaving);
    // The running animation is the new page's fade in, not what was left of the 250 ms fade out.
    EXPECT_EQ(router.host()->transition()->duration(), 300);
}

// Counts restyles reaching a widget's tree.
struct StyleChangeCounter final : QObject {
    // The filter sits on the application and sees events for every widget, so this narrows the
    // count to one page. While it is null nothing is counted.
    QPointer<QWidget> root;
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isAncestorOf is false for the widget itself, so the root is compared separately.
        if (event->type() == QEvent::StyleChange && root)
            if (auto* w = qobject_cast<QWidget*>(watched); w && (w == root || root->isAncestorOf(w)))
                ++count;
        return false;
    }
};

TEST_F(RouterTest, PagesAreBuiltInTheHostInItsPlaceAndFirstShownAtItsSizeWithoutARestyle)
{
    signedIn.set(true);
    // The style sheet belongs to the whole application, so it is kept here and put back at the end
    // for the tests that follow.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(u"QLabel { padding: 1px; }"_s);
    // Declared before the router so that it is destroyed after it. As the host's parent it would
    // otherwise delete the host while the router still exists.
    QWidget place;
    place.resize(640, 480);
    QWidget* builtIn = nullptr;
    auto c = config();
    c.hostParent = &place;
    // Content that fits the place but not a page's size while it is built.
    c.routes.push_back({u"/scroll"_s, u"scroll"_s, [&](const RouteState&, QWidget* parent) -> QWidget* {
                            builtIn = parent;
                            auto* page = new QWidget(parent);
                            auto* area = new QScrollArea(page);
                            area->setWidgetResizable(true);
                            (new QVBoxLayout(page))->addWidget(area);
                            auto* content = new QWidget;
                            auto* column = new QVBoxLayout(content);
                            for (int i = 0; i < 6; ++i)
                                column->addWidget(new QLabel(u"row"_s));
                            // Fits the 480 pixel height of the place but is taller than a new
                            // child widget's default size, so a page first laid out at that size
                            // would show its scroll bar.
                            content->setMinimumHeight(300);
                            area->setWidget(content);
                            return page;
                        }});
    c.initialLocation = u"/diagnostics"_s;
    AppRouter router(std::move(c));
    EXPECT_EQ(router.host()->parentWidget(), &place);
    EXPECT_EQ(router.host()->size(), place.size());

    router.push(u"/scroll"_s);
    QWidget* page = router.currentPage();
    // Built straight into the host, the page needs no later change of parent, which could restyle
    // it under a style sheet.
    EXPECT_EQ(builtIn, router.host());
    EXPECT_EQ(page->size(), place.size());
    StyleChangeCounter restyles;
    restyles.root = page;
    qApp->installEventFilter(&restyles);
    place.show();
    // Before the event loop turns, as the first frame is painted.
    EXPECT_FALSE(page->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    EXPECT_EQ(restyles.count, 0);
    // Taken off before the old sheet is put back, as that restyles the widgets again.
    qApp->removeEventFilter(&restyles);
    qApp->setStyleSheet(sheet);
}

TEST_F(RouterTest, NavigationLogNamesRoutesWithoutTheirQuery)
{
    QStringList lines;
    // The hub is shared by the whole process, so records are filtered by logger name.
    auto sub = LogHub::instance().records().listen([&](const LogRecord& r) {
        if (r.loggerName == u"Nav")
            lines << r.message;
    });
    NavLogObserver navLog;
    signedIn.set(true);
    auto c = config();
    c.observers = {&navLog};
    AppRouter router(std::move(c));
    router.push(u"/contacts?phone=0770"_s);
    router.pop();
    router.go(u"/"_s);
    // Called directly to cover the log's fallbacks: a missing route is written as "-", and a route
    // without a name by its type name.
    navLog.didReplace(nullptr, nullptr);
    const NavRoute unnamed{std::nullopt, u"QLabel"_s};
    navLog.didReplace(&unnamed, nullptr);
    // The query is cut to "?…", so "/contacts?phone=0770" is logged without the number. A replace
    // reads from old to new.
    EXPECT_EQ(lines, (QStringList{
                         u"push /account (from -)"_s,
                         u"push /contacts?\u2026 (from /account)"_s,
                         u"pop /contacts?\u2026 \u2192 /account"_s,
                         u"push / (from -)"_s,
                         u"remove /account"_s,
                         u"replace - \u2192 -"_s,
                         u"replace - \u2192 QLabel"_s,
                     }));
}

} // namespace
