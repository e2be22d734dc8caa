/*
 * Tests the small building blocks the application rests on: timers, streams, shared runs, state
 * holders, the service locator, JSON reading, logging and results. Most timing is driven by a
 * virtual clock that moves only when a test advances it, so coroutines and timers finish inside
 * advance() and results can be checked on the next line. The fixture for the real Qt timers runs
 * an event loop instead, with a watchdog to end it. Callbacks write into local vectors and
 * counters, and the order and number of entries there is what the tests compare.
 */
#include "core/async/observable.h"
#include "core/async/single_flight.h"
#include "core/async/stream.h"
#include "core/bloc/bloc.h"
#include "core/di/service_locator.h"
#include "core/error/result.h"
#include "core/json/json_text.h"
#include "core/json/json_view.h"
#include "core/logging/logger.h"
#include "core/time/timer_source.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

using namespace orv;
using namespace std::chrono_literals;

// ---- virtual time ---------------------------------------------------------

TEST(VirtualTime, FiresDueTimersInDueThenSchedulingOrder)
{
    test::VirtualTime vt;
    std::vector<int> fired;
    // Started as 3, 1, 2 so that firing in plain start order would show. The two timers due at 100
    // ms tie, and the one started first goes first.
    vt.start(300ms, [&] { fired.push_back(3); });
    vt.start(100ms, [&] { fired.push_back(1); });
    vt.start(100ms, [&] { fired.push_back(2); });
    const auto cancelled = vt.start(200ms, [&] { fired.push_back(99); });
    vt.cancel(cancelled);

    vt.advance(150ms);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    // The clock stands at 150 ms, so this step ends exactly at 300 ms: a timer due at the very end
    // of an advance still fires.
    vt.advance(150ms);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(vt.monotonicMs(), 300);
}

TEST(VirtualTime, TimersScheduledByTimersFireWithinTheSameAdvanceAndSeeTheirOwnTime)
{
    test::VirtualTime vt;
    std::vector<qint64> at;
    vt.start(100ms, [&] {
        at.push_back(vt.monotonicMs());
        // The inner delay counts from the outer timer's due time, 100 ms, so it fires at 200 ms.
        // Counting from the end of the advance would put it at 1100 ms and leave it unfired.
        vt.start(100ms, [&] { at.push_back(vt.monotonicMs()); });
    });
    vt.advance(1000ms);
    EXPECT_EQ(at, (std::vector<qint64>{100, 200}));
}

TEST(VirtualTime, ScopedTimerReplacesAndCancelsOnDestruction)
{
    test::VirtualTime vt;
    int fired = 0;
    {
        ScopedTimer t(vt);
        t.start(100ms, [&] { fired += 1; });
        // Starting again replaces the pending callback. Had both stayed, the sum would be 11 and
        // not 10.
        t.start(100ms, [&] { fired += 10; });
        vt.advance(100ms);
        EXPECT_EQ(fired, 10);
        // Still pending when the block ends. The destructor must cancel it, or the advance below
        // would add 100 and call a lambda whose timer is gone.
        t.start(100ms, [&] { fired += 100; });
    }
    vt.advance(1s);
    EXPECT_EQ(fired, 10);
}

TEST(VirtualTime, ScopedTimerRestartMovesTheDeadlineAndKeepsItsOrderAsIfStartedAnew)
{
    test::VirtualTime vt;
    std::vector<int> fired;
    ScopedTimer moved(vt);
    EXPECT_FALSE(moved.restart(100ms)); // nothing pending
    moved.start(100ms, [&] { fired.push_back(1); });
    vt.advance(60ms);
    ScopedTimer later(vt);
    // Started at 60 ms, so it is due at 160 ms.
    later.start(100ms, [&] { fired.push_back(2); });
    EXPECT_TRUE(moved.restart(100ms)); // due at 160 ms, as `later` is
    // Brings the clock to 159 ms, past the first deadline of 100 ms, which must no longer fire
    // anything.
    vt.advance(99ms);
    EXPECT_TRUE(fired.empty());
    vt.advance(1ms);
    // Both are due at 160 ms, but the restart came after later was started, so the moved timer
    // goes second.
    EXPECT_EQ(fired, (std::vector<int>{2, 1}));
    EXPECT_FALSE(moved.active());
    EXPECT_FALSE(moved.restart(100ms)); // spent
    vt.advance(1s);
    EXPECT_EQ(fired.size(), 2u);
}

TEST(VirtualTime, SleepResumesOnlyWhenTimeAdvances)
{
    test::VirtualTime vt;
    bool done = false;
    // The coroutine reaches its captures through this lambda object, so sleeper has to outlive the
    // run. A temporary lambda would leave it with dangling references after the suspension.
    auto sleeper = [&]() -> QCoro::Task<> {
        co_await vt.sleep(5s);
        done = true;
    };
    // A QCoro task starts running when called, so the sleep is already registered at time zero
    // before the clock moves.
    auto task = sleeper();
    vt.advance(4999ms);
    EXPECT_FALSE(done);
    vt.advance(1ms);
    EXPECT_TRUE(done);
}

// The real source runs on the event loop: zero delays, no waiting.
class QtTimers : public ::testing::Test {
protected:
    QtTimers()
    {
        // Ends a loop that no callback quits, so a lost timer gives a failed test and not a hang.
        // Tests check isActive() afterwards, because a single-shot timer that has fired is no
        // longer active.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(5s);
    }

    QtTimerSource timers;
    QEventLoop loop;
    // Declared after the loop it quits, so it is destroyed first and cannot fire into a loop that
    // is gone.
    QTimer watchdog;
};

TEST_F(QtTimers, OneShotsFireOnceAndCancelledOrSpentIdsTouchNoOtherTimer)
{
    std::vector<QString> fired;
    // Declared ahead because the callback of a uses both by reference. No callback runs before
    // loop.exec(), so c has its real id by then.
    TimerId c = 0;
    TimerId d = 0;
    const TimerId a = timers.start(0ms, [&] {
        fired.push_back(QStringLiteral("a"));
        // c is already due when a runs, so this shows that cancelling from inside a callback stops
        // a timer later in the same round.
        timers.cancel(c);
        d = timers.start(0ms, [&] {
            fired.push_back(QStringLiteral("d"));
            loop.quit();
        });
    });
    const TimerId b = timers.start(0ms, [&] { fired.push_back(QStringLiteral("b")); });
    c = timers.start(0ms, [&] { fired.push_back(QStringLiteral("c")); });
    // A negative delay is refused: the callback must not run, and the id returned must be harmless
    // to cancel.
    const TimerId never = timers.start(-1ms, [&] { fired.push_back(QStringLiteral("negative")); });
    timers.cancel(b);
    loop.exec();

    // Spent, cancelled and refused ids are forgotten; a later timer still fires.
    timers.cancel(a);
    timers.cancel(d);
    timers.cancel(never);
    // Ids are not handed out again at once. If d had taken the spent id of a, cancelling a late
    // would hit the wrong timer.
    EXPECT_NE(a, d);
    timers.start(0ms, [&] {
        fired.push_back(QStringLiteral("e"));
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(watchdog.isActive());
    EXPECT_EQ(fired, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")}));
}

TEST_F(QtTimers, AMoveToALaterDeadlineOutlastsTheFirstAndAnEarlierOneComesAtOnce)
{
    std::vector<QString> fired;
    const TimerId moved = timers.start(0ms, [&] {
        fired.push_back(QStringLiteral("moved"));
        loop.quit();
    });
    // The move has to happen before the loop runs, while the zero delay is still pending.
    ASSERT_TRUE(timers.restart(moved, 1h));
    // Its first deadline comes first and passes without firing it.
    timers.start(0ms, [&] {
        fired.push_back(QStringLiteral("next"));
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(fired, (std::vector<QString>{QStringLiteral("next")}));

    // The timer survived its first deadline with its callback, so pulling it in from one hour to
    // zero makes it fire now.
    ASSERT_TRUE(timers.restart(moved, 0ms));
    loop.exec();
    EXPECT_TRUE(watchdog.isActive());
    EXPECT_EQ(fired, (std::vector<QString>{QStringLiteral("next"), QStringLiteral("moved")}));
    EXPECT_FALSE(timers.restart(moved, 0ms)); // spent
}

TEST_F(QtTimers, RestartMovesAPendingTimerWithItsCallbackAndRefusesOthers)
{
    std::vector<QString> fired;
    const TimerId slow = timers.start(1h, [&] {
        fired.push_back(QStringLiteral("slow"));
        loop.quit();
    });
    const TimerId cancelled = timers.start(1h, [&] { fired.push_back(QStringLiteral("cancelled")); });
    const TimerId other = timers.start(1h, [&] { fired.push_back(QStringLiteral("other")); });
    timers.cancel(cancelled);
    // A cancelled id cannot be brought back by a restart.
    EXPECT_FALSE(timers.restart(cancelled, 0ms));
    // Moved twice: the first deadline is gone with the first move.
    ASSERT_TRUE(timers.restart(slow, 0ms));
    ASSERT_TRUE(timers.restart(slow, 0ms));
    loop.exec();
    EXPECT_FALSE(timers.restart(slow, 0ms)); // spent

    // The untouched timer is still pending and still answers to its id.
    ASSERT_TRUE(timers.restart(other, 0ms));
    // Started after the restart of other, so other gets its turn before the loop quits. If it were
    // lost, the loop would still end here and the comparison would fail.
    timers.start(0ms, [&] { loop.quit(); });
    loop.exec();
    EXPECT_TRUE(watchdog.isActive());
    EXPECT_EQ(fired, (std::vector<QString>{QStringLiteral("slow"), QStringLiteral("other")}));
}

// ---- streams --------------------------------------------------------------

TEST(Stream, ErrorsAreDeliveredWithoutClosingAndCancelledListenersStop)
{
    StreamController<int> c;
    std::vector<int> got;
    int errors = 0;
    auto sub = c.stream().listen([&](int v) { got.push_back(v); },
                                 [&](std::exception_ptr) { ++errors; });
    c.add(1);
    c.addError(std::make_exception_ptr(std::runtime_error("x")));
    c.add(2);
    // Only values sent before this point arrive. The error between 1 and 2 did not end the
    // subscription, so 2 is still delivered.
    sub.cancel();
    c.add(3);
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(c.hasListeners());
}

TEST(Stream, ListenerCancelledDuringDeliveryIsNotCalledLaterInThatRound)
{
    StreamController<int> c;
    int second = 0;
    // Declared before the first listener, which captures it by reference, and assigned after it.
    // The first listener is called first and so cancels the second while the value 1 is still
    // being delivered.
    Subscription b;
    auto a = c.stream().listen([&](int) { b.cancel(); });
    b = c.stream().listen([&](int) { ++second; });
    c.add(1);
    EXPECT_EQ(second, 0);
}

TEST(Stream, CloseEndsEveryListenerOnceThroughMapsAndLaterListenersEndAtOnce)
{
    std::vector<int> got;
    int ends = 0;
    {
        StreamController<int> c;
        auto direct = c.stream().listen([&](int v) { got.push_back(v); }, {}, [&] { ++ends; });
        // The end has to travel through both map and distinct to reach this listener. The value 1
        // arrives here as 10.
        auto mapped = c.stream().map([](int v) { return v * 10; }).distinct().listen(
            [&](int v) { got.push_back(v); }, {}, [&] { ++ends; });
        c.add(1);
        c.close();
        // A second close must not end the listeners again, and values or errors added afterwards
        // are dropped: ends stays at 2 and got at two entries.
        c.close();
        c.add(2);
        c.addError(std::make_exception_ptr(std::runtime_error("x")));
        EXPECT_EQ(ends, 2);
        EXPECT_FALSE(c.hasListeners());
        auto late = c.stream().listen([&](int v) { got.push_back(v); }, {}, [&] { ++ends; });
        // The late listener gets its end during the call to listen, with no further event from the
        // controller.
        EXPECT_EQ(ends, 3);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 10}));

    // A stream whose controller is gone has ended too.
    auto gone = std::make_unique<StreamController<int>>();
    // The stream can outlive its controller. Listening to it then reports the end at once and must
    // not touch the destroyed object.
    auto stream = gone->stream();
    gone.reset();
    auto after = stream.listen([&](int) {}, {}, [&] { ++ends; });
    EXPECT_EQ(ends, 4);
}

TEST(Observable, ValueStreamStartsWithCurrentAndSkipsEqualSets)
{
    Observable<bool> flag(false);
    std::vector<bool> seen;
    auto sub = flag.valueStream().listen([&](bool v) { seen.push_back(v); });
    // Equal to the value already held, so nothing is published. The false in the result is the one
    // sent on listening.
    flag.set(false);
    flag.set(true);
    flag.set(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    std::vector<int> mapped;
    Observable<int> counter(1);
    // The current value also passes through the map, so 10 comes before the 20 caused by set(2).
    auto s2 = counter.valueStream().map([](int v) { return v * 10; }).listen([&](int v) { mapped.push_back(v); });
    counter.set(2);
    EXPECT_EQ(mapped, (std::vector<int>{10, 20}));
}

TEST(SingleFlight, ConcurrentCallersShareOneRun)
{
    test::VirtualTime vt;
    SingleFlight<int> flight;
    int runs = 0;
    auto start = [&]() -> QCoro::Task<int> {
        ++runs;
        co_await vt.sleep(10ms);
        co_return 42;
    };
    auto f1 = flight.run(start);
    // The first run is asleep for 10 ms, so this call joins it and start is not called again.
    auto f2 = flight.run(start);
    EXPECT_TRUE(flight.running());
    vt.advance(10ms);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f1.result(), 42);
    EXPECT_EQ(f2.result(), 42);
    EXPECT_FALSE(flight.running());
    // A finished run is not kept as a cache: with nothing in flight, the next call starts a second
    // one.
    auto f3 = flight.run(start);
    vt.advance(10ms);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(f3.result(), 42);
}

// ---- state holders --------------------------------------------------------

namespace {

// The equality lets the state holder recognise an unchanged state and skip publishing it.
struct CounterState {
    int value = 0;
    friend bool operator==(const CounterState&, const CounterState&) = default;
};

struct Load { int id; std::chrono::milliseconds delay; };
struct Append { int id; std::chrono::milliseconds delay; };
using CounterEvent = std::variant<Load, Append>;

// Offers one handler for each of two policies: Load replaces a run in progress, Append queues
// behind it. Both wait on the given timer source, so a test decides when they resume. The timers
// and the log are held by reference and must outlive the bloc.
class CounterBloc : public Bloc<CounterEvent, CounterState> {
public:
    CounterBloc(TimerSource& timers, std::vector<int>& log) : Bloc(CounterState{}), timers_(timers), log_(log)
    {
        on<Load>([this](const Load& e, Emitter emit) -> QCoro::Task<> {
            co_await timers_.sleep(e.delay);
            // While this run slept, a newer Load or close() may have ended it, so the check must
            // come after the wait and before the emit.
            if (emit.isDone())
                co_return;
            emit(CounterState{e.id});
        }, EventHandling::Restartable);
        on<Append>([this](const Append& e, Emitter emit) -> QCoro::Task<> {
            // Writes the id at the start and its negative at the end, so overlapping runs show as
            // interleaved numbers.
            log_.push_back(e.id);
            co_await timers_.sleep(e.delay);
            if (emit.isDone())
                co_return;
            log_.push_back(-e.id);
            // Reads the state after the wait, so a queued run builds on the result of the one
            // before it: 0 + 1, then 1 + 2.
            emit(CounterState{emit.state().value + e.id});
        }, EventHandling::Sequential);
    }

private:
    TimerSource& timers_;
    std::vector<int>& log_;
};

} // namespace

TEST(Bloc, RestartableDropsTheSupersededRunsResult)
{
    test::VirtualTime vt;
    std::vector<int> log;
    CounterBloc bloc(vt, log);
    std::vector<int> states;
    QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] { states.push_back(bloc.state().value); });
    bloc.add(Load{1, 100ms});
    vt.advance(50ms);
    // Arrives at 50 ms, while the first load would finish at 100 ms. The second ends at 150 ms,
    // and only its value is published.
    bloc.add(Load{2, 100ms});
    vt.advance(1s);
    EXPECT_EQ(states, (std::vector<int>{2}));
}

TEST(Bloc, SequentialRunsOneAtATimeInArrivalOrder)
{
    test::VirtualTime vt;
    std::vector<int> log;
    CounterBloc bloc(vt, log);
    bloc.add(Append{1, 100ms});
    // Shorter than the first on purpose: run side by side, the two would log 1, 2, -2, -1.
    bloc.add(Append{2, 10ms});
    vt.advance(1s);
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2}));
    EXPECT_EQ(bloc.state().value, 3);
}

TEST(Bloc, NothingIsEmittedAfterCloseAndEqualStatesAreDropped)
{
    test::VirtualTime vt;
    std::vector<int> log;
    CounterBloc bloc(vt, log);
    int changes = 0;
    QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] { ++changes; });
    bloc.add(Load{0, 10ms}); // equal to the initial state
    vt.advance(10ms);
    EXPECT_EQ(changes, 0);
    bloc.add(Load{5, 10ms});
    // Closes while the handler for 5 is still asleep. When the clock moves on, that run must end
    // without emitting, and the later event must have no effect either.
    bloc.close();
    vt.advance(1s);
    bloc.add(Load{6, 10ms});
    vt.advance(1s);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bloc.state().value, 0);
}

namespace {
// No equality: every change is published.
struct RowsState {
    // QList shares its data between copies until one is written to, which is what lets an in-place
    // update coexist with states kept elsewhere.
    QList<QString> rows;
};
class RowsCubit : public Cubit<RowsState> {
public:
    RowsCubit() : Cubit(RowsState{{QStringLiteral("a"), QStringLiteral("b")}}) {}
    void rename(qsizetype at, QString name)
    {
        // The non-const index detaches the list first if a copy still shares it, so earlier states
        // stay intact. The index must be within the list, since nothing here checks it.
        updateState([&](RowsState& s) { s.rows[at] = std::move(name); });
    }
};
} // namespace

TEST(Cubit, AnUpdateInPlaceIsPublishedAndLeavesCopiesOthersKeptAsTheyWere)
{
    RowsCubit cubit;
    std::vector<QList<QString>> seen;
    auto sub = cubit.stateStream().listen([&](const RowsState& s) { seen.push_back(s.rows); });
    int changes = 0;
    QObject::connect(&cubit, &StateHolderBase::stateChanged, [&] { ++changes; });
    cubit.rename(1, QStringLiteral("c"));
    cubit.rename(1, QStringLiteral("c")); // the same value is published again
    // The stream also delivers the current state on listening, so it has one entry more than the
    // two change signals.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(seen[1], (QList<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(changes, 2);
    cubit.close();
    // After close the change is not merely unannounced but not applied: the first row stays a.
    cubit.rename(0, QStringLiteral("z"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(cubit.state().rows.first(), QStringLiteral("a"));
}

// ---- service locator ------------------------------------------------------

namespace {
struct Port { virtual ~Port() = default; virtual int id() const = 0; };
struct Impl : Port { int id() const override { return 7; } };
// Keeps the resolved port, so a test can see which instance was injected.
struct Dependent { std::shared_ptr<Port> port; };
struct Flaky { };
} // namespace

TEST(ServiceLocator, LifetimesAliasesAndErrors)
{
    ServiceLocator s;
    s.registerLazySingleton<Impl>([](ServiceLocator&) { return std::make_shared<Impl>(); });
    // The alias leads to the singleton of Impl and does not build another, which the pointer
    // comparison below shows.
    s.registerAlias<Port, Impl>();
    // A factory runs for every get, so d1 and d2 differ. It resolves its dependency through the
    // locator passed in, and so gets the shared Impl.
    s.registerFactory<Dependent>([](ServiceLocator& l) { return std::make_shared<Dependent>(Dependent{l.get<Port>()}); });

    auto impl = s.get<Impl>();
    EXPECT_EQ(s.get<Port>().get(), impl.get());
    EXPECT_EQ(s.get<Port>()->id(), 7);
    auto d1 = s.get<Dependent>();
    auto d2 = s.get<Dependent>();
    EXPECT_NE(d1.get(), d2.get());
    EXPECT_EQ(d1->port.get(), impl.get());
    EXPECT_TRUE(s.isRegistered<Port>());
    EXPECT_FALSE(s.isRegistered<Flaky>());
    EXPECT_THROW(s.get<Flaky>(), std::logic_error);
}

TEST(ServiceLocator, SingletonWhoseConstructorThrewIsBuiltAgain)
{
    ServiceLocator s;
    int attempts = 0;
    s.registerLazySingleton<Flaky>([&](ServiceLocator&) -> std::shared_ptr<Flaky> {
        // Only the first attempt throws. The failure must not be remembered as the instance, so
        // the second get builds it and the third returns the same object: two attempts in all.
        if (++attempts == 1)
            throw std::runtime_error("first start fails");
        return std::make_shared<Flaky>();
    });
    EXPECT_THROW(s.get<Flaky>(), std::runtime_error);
    auto a = s.get<Flaky>();
    EXPECT_EQ(s.get<Flaky>().get(), a.get());
    EXPECT_EQ(attempts, 2);
}

// ---- JSON -----------------------------------------------------------------

TEST(JsonView, StrictReadersNameThePathOfTheFault)
{
    // The id is 2^53 + 1, which would lose its last digit in a double. 70 and 70.0 are equal as
    // numbers but differ in kind, and integer reads accept only the first.
    const auto j = Json::parse(R"({"id": 9007199254740993, "w": 70, "h": 70.0,
        "items": [{"dose": "x"}], "name": null})");
    JsonView v(j);
    EXPECT_EQ(v["id"].int64(), 9007199254740993LL);
    EXPECT_TRUE(isJsonInteger(v["w"].raw()));
    EXPECT_FALSE(isJsonInteger(v["h"].raw()));
    EXPECT_DOUBLE_EQ(v["w"].number(), 70.0);
    EXPECT_EQ(v["name"].optString(), std::nullopt);
    // The optional readers treat null and an absent key alike as no value. A value of the wrong
    // type is still an error, as the case for w shows.
    EXPECT_EQ(v["absent"].optInt64(), std::nullopt);

    // Looking up an absent key does not throw by itself: the path grows until a value is read,
    // giving missing.deep. Stepping into a value that is not an object names that value, here id,
    // and not the key below it.
    const struct { std::function<void()> read; const char* message; } cases[] = {
        {[&] { (void)v["items"].at(0)["dose"].int64(); }, "items[0].dose: expected integer, got string"},
        {[&] { (void)v["missing"]["deep"].string(); }, "missing.deep: missing"},
        {[&] { (void)v["h"].int64(); }, "h: expected integer, got number"},
        {[&] { (void)v["name"].string(); }, "name: expected string, got null"},
        {[&] { (void)v["w"].optString(); }, "w: expected string, got integer"},
        {[&] { (void)v["id"]["x"].string(); }, "id: expected object, got integer"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            // Reached only when the read did not throw. The failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const JsonFormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// ---- logging and results --------------------------------------------------

TEST(JsonText, RefusesWhatIsNotJsonOrNestsPastTheLimit)
{
    // Builds matched brackets, so nested(2) gives [[]] and only the depth can make the text
    // unacceptable.
    const auto nested = [](int depth, std::string inner = {}) {
        return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
    };
    // The limit itself still parses and one level more does not. The other refused texts have a
    // mismatched bracket, no content at all, or the byte FF, which never occurs in UTF-8.
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {R"({"id": 7, "notes": ["a", {"b": null}]})", true},
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth + 1), false},
        {nested(100'000), false},
        // Brackets inside texts, escaped quotes included, are not nesting.
        {"[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]", true},
        {"{\"a\": [1, 2}", false},
        {"", false},
        {"{\"a\": \"\xFF\"}", false},
    };
    for (const auto& c : cases) {
        const Json value = parseJsonText(c.text);
        // A refused text comes back as a discarded value. The message is cut to 60 characters
        // because the deepest case is 200,000 long.
        EXPECT_EQ(!value.is_discarded(), c.parses) << c.text.substr(0, 60);
    }
}

TEST(Logger, RecordsReachTheHubInOrderWithTheirLoggerName)
{
    std::vector<LogRecord> got;
    // The hub is shared by the whole process, so a record logged by other code during this test
    // would also be counted.
    auto sub = LogHub::instance().records().listen([&](const LogRecord& r) { got.push_back(r); });
    Logger(QStringLiteral("HTTP")).info(QStringLiteral("one"));
    Logger(QStringLiteral("Auth")).severe(QStringLiteral("two"), QStringLiteral("boom"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].loggerName, QStringLiteral("HTTP"));
    EXPECT_EQ(got[1].level, LogLevel::Severe);
    EXPECT_EQ(got[1].error, QStringLiteral("boom"));
    // Sequence numbers come from the hub's common order and rise across loggers with different
    // names.
    EXPECT_LT(got[0].sequence, got[1].sequence);
}

TEST(Result, CarriesEitherValueOrFailure)
{
    // A plain value converts to a success, while a failure has to be wrapped in fail() to become
    // the error side.
    Result<int> ok = 3;
    Result<int> bad = fail(Failure::noClinicSelected());
    EXPECT_EQ(*ok, 3);
    EXPECT_EQ(bad.error().code, QStringLiteral("NO_CLINIC_SELECTED"));
    EXPECT_EQ(bad.error().kindName(), QStringLiteral("UnexpectedFailure"));
}
