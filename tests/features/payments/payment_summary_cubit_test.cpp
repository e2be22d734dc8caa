/*
 * Checks which day the payment summary cubit asks for, and whether it loads in full or refreshes
 * quietly behind the summary already shown. Requests land in a scripted source that answers only
 * when told to, so a test can look at the state while a load is open or answer overlapping loads
 * in either order. Virtual time and a fixed time zone let the day change without waiting. A full
 * load has status `loading`; a quiet one stays `loaded` with `isRefreshing` set.
 */
#include "features/payments/presentation/state/payment_summary_cubit.h"

#include "scripted_summaries.h"
#include "support/scoped_time_zone.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

namespace {

using Status = PaymentSummaryStatus;

// 23:58 on 10 March in Baghdad (UTC+3).
const QDateTime kStart(QDate(2026, 3, 10), QTime(20, 58), Qt::UTC);

// The order of the members matters: the zone is set before anything reads local time, and the
// cubit comes last because it is built from `summaries` and `time`.
class PaymentSummaryCubitTest : public ::testing::Test {
public:
    test::ScopedTimeZone zone{"Asia/Baghdad"};
    test::VirtualTime time{kStart};
    std::shared_ptr<test::ScriptedSummaries> summaries = std::make_shared<test::ScriptedSummaries>();
    PaymentSummaryCubit cubit{summaries, time};

    // The days asked for so far, oldest first, including those of loads that were never answered.
    QStringList days() const
    {
        QStringList out;
        for (const auto& c : summaries->calls)
            out << c.day;
        return out;
    }
    // The first entry, answered.
    void loaded(qint64 net)
    {
        // The answer arrives within answerLast(), so the state can be asserted on the next line
        // without running an event loop.
        cubit.onTabEntered();
        summaries->answerLast(test::summaryOf(net));
        ASSERT_EQ(cubit.state().status, Status::loaded);
    }
};

TEST_F(PaymentSummaryCubitTest, CreatingLoadsNothingAndTheFirstEntryLoadsTodayInFull)
{
    EXPECT_TRUE(summaries->calls.isEmpty());
    EXPECT_EQ(cubit.state(), PaymentSummaryState::initial(time.now().toLocalTime()));
    EXPECT_EQ(cubit.state().selectedDate.date(), QDate(2026, 3, 10));

    // The day goes out in Latin digits whatever the language.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Iraq));
    cubit.onTabEntered();
    // The default locale belongs to the whole process, so it is put back before the checks and
    // does not leak into later tests.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(days(), QStringList{QStringLiteral("2026-03-10")});
    EXPECT_EQ(cubit.state().status, Status::loading);
    EXPECT_FALSE(cubit.state().isRefreshing);

    summaries->answerLast(test::summaryOf(25000));
    EXPECT_EQ(cubit.state().status, Status::loaded);
    EXPECT_EQ(cubit.state().summary, test::summaryOf(25000));
    EXPECT_TRUE(cubit.state().followsToday);

    // Entering again refreshes quietly: the summary stays until the answer.
    cubit.onTabEntered();
    // The status does not go back to `loading` here, which is what lets the old summary stay in
    // view.
    EXPECT_EQ(cubit.state().status, Status::loaded);
    EXPECT_TRUE(cubit.state().isRefreshing);
    EXPECT_EQ(cubit.state().summary, test::summaryOf(25000));
    summaries->answerLast(test::summaryOf(30000));
    EXPECT_FALSE(cubit.state().isRefreshing);
    EXPECT_EQ(cubit.state().summary, test::summaryOf(30000));
}

TEST_F(PaymentSummaryCubitTest, OnlyTheNewestOfOverlappingLoadsApplies)
{
    struct Case {
        const char* name;
        bool earlierFirst;
        bool earlierFails;
    };
    // All four combinations of order and outcome for the earlier load. In each one the later load,
    // for 2 March, must win with summary 2.
    for (const Case c : {Case{"earlier answers first", true, false}, Case{"earlier answers last", false, false},
                         Case{"earlier fails first", true, true}, Case{"earlier fails last", false, true}}) {
        auto scripted = std::make_shared<test::ScriptedSummaries>();
        // A new holder and source for each case, so that indexes 0 and 1 are always the entry's
        // load and the date change's load.
        PaymentSummaryCubit holder(scripted, time);
        holder.onTabEntered();
        holder.changeDate(QDate(2026, 3, 2));
        ASSERT_EQ(scripted->calls.size(), 2) << c.name;
        const Result<PaymentSummary> earlier =
            c.earlierFails ? Result<PaymentSummary>(fail(Failure::network())) : test::summaryOf(1);
        if (c.earlierFirst)
            scripted->answer(0, earlier);
        // Holds for both orders: the earlier answer was either dropped or has not come yet. Even
        // an earlier failure must not end the loading of the newer request.
        EXPECT_EQ(holder.state().status, Status::loading) << c.name;
        scripted->answer(1, test::summaryOf(2));
        if (!c.earlierFirst)
            scripted->answer(0, earlier);
        EXPECT_EQ(holder.state().status, Status::loaded) << c.name;
        EXPECT_EQ(holder.state().summary, test::summaryOf(2)) << c.name;
        EXPECT_EQ(holder.state().failure, std::nullopt) << c.name;
        EXPECT_EQ(holder.state().selectedDate.date(), QDate(2026, 3, 2)) << c.name;
    }
}

TEST_F(PaymentSummaryCubitTest, AnAnswerAfterCloseChangesNothing)
{
    cubit.onTabEntered();
    // Taken while the load is open, so the state that has to survive is `loading`, not a finished
    // one.
    const PaymentSummaryState before = cubit.state();
    cubit.close();
    summaries->answerLast(test::summaryOf(25000));
    EXPECT_EQ(cubit.state(), before);
    cubit.onTabEntered();
    // Still the one call from before close(): entering a closed holder sends nothing.
    EXPECT_EQ(summaries->calls.size(), 1);
}

TEST_F(PaymentSummaryCubitTest, FollowingTodayMovesToTheNewDayAfterMidnightWithAFullLoad)
{
    loaded(25000);
    // From 23:58 to 00:01 on the 11th in Baghdad, while UTC is only at 21:01 on the 10th. A day
    // taken from UTC would not change here.
    time.advance(3min);
    cubit.onTabEntered();
    EXPECT_EQ(days(), (QStringList{QStringLiteral("2026-03-10"), QStringLiteral("2026-03-11")}));
    EXPECT_EQ(cubit.state().selectedDate.date(), QDate(2026, 3, 11));
    // The summary at hand belongs to the 10th, so it may not stay in view as if it were the
    // 11th's.
    EXPECT_EQ(cubit.state().status, Status::loading);
    EXPECT_FALSE(cubit.state().isRefreshing);
    EXPECT_TRUE(cubit.state().followsToday);
}

TEST_F(PaymentSummaryCubitTest, APickedPastDayIsKeptAndRefreshedQuietlyUntilTodayIsPickedAgain)
{
    loaded(25000);
    cubit.changeDate(QDate(2026, 3, 2));
    EXPECT_FALSE(cubit.state().followsToday);
    EXPECT_EQ(cubit.state().status, Status::loading);
    summaries->answerLast(test::summaryOf(9000));

    // It is now 23:58 on the 12th. The picked day does not move with the calendar, so its summary
    // is still the right one and a quiet refresh is enough.
    time.advance(48h);
    cubit.onTabEntered();
    EXPECT_EQ(days().last(), QStringLiteral("2026-03-02"));
    EXPECT_TRUE(cubit.state().isRefreshing);
    EXPECT_EQ(cubit.state().status, Status::loaded);
    summaries->answerLast(test::summaryOf(9500));

    // Today (the 12th now) follows the calendar again.
    cubit.changeDate(QDate(2026, 3, 12));
    EXPECT_TRUE(cubit.state().followsToday);
    summaries->answerLast(test::summaryOf(100));
    // Now the 13th. Because picking the 12th turned following on again, the entry moves on a day
    // and loads in full.
    time.advance(24h);
    cubit.onTabEntered();
    EXPECT_EQ(days().last(), QStringLiteral("2026-03-13"));
    EXPECT_EQ(cubit.state().status, Status::loading);
}

TEST_F(PaymentSummaryCubitTest, AFailedQuietRefreshKeepsTheSummaryAndReportsOnce)
{
    loaded(25000);
    cubit.onTabEntered();
    summaries->answerLast(fail(Failure::network()));
    EXPECT_EQ(cubit.state().status, Status::loaded);
    EXPECT_EQ(cubit.state().summary, test::summaryOf(25000));
    EXPECT_FALSE(cubit.state().isRefreshing);
    // A quiet failure has its own field. `failure` goes with the `error` status, which would take
    // the summary away.
    EXPECT_EQ(cubit.state().refreshFailure, Failure::network());
    EXPECT_EQ(cubit.state().failure, std::nullopt);

    // The next state clears it.
    cubit.onTabEntered();
    EXPECT_TRUE(cubit.state().isRefreshing);
    EXPECT_EQ(cubit.state().refreshFailure, std::nullopt);
}

TEST_F(PaymentSummaryCubitTest, AFailedFullLoadIsAnErrorAndTheNextEntryLoadsInFull)
{
    loaded(25000);
    // A direct fetch loads in full even though a summary for this day is present, unlike entering
    // the tab again.
    cubit.fetchSummary();
    EXPECT_EQ(cubit.state().status, Status::loading);
    summaries->answerLast(fail(Failure::invalidResponse()));
    EXPECT_EQ(cubit.state().status, Status::error);
    EXPECT_EQ(cubit.state().failure, Failure::invalidResponse());
    // This is why the next entry does not refresh quietly: after an error there is no summary to
    // keep on show.
    EXPECT_FALSE(cubit.canRefreshQuietly());

    cubit.onTabEntered();
    EXPECT_EQ(cubit.state().status, Status::loading);
    EXPECT_EQ(cubit.state().failure, std::nullopt);
    EXPECT_FALSE(cubit.state().isRefreshing);
}

} // namespace
