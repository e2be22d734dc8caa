/*
 * Checks the medicine search's debounce and its treatment of late answers in virtual time, without
 * waiting on a real clock. An edit of three or more characters after trimming shows loading at
 * once, and the request goes out 300 ms after the last edit. The repository and the cubit share
 * one VirtualTime, so advancing it moves both the debounce and the answers.
 */
#include "features/medicine/domain/usecases/medicine_use_cases.h"
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

#include "support/virtual_time.h"

#include <gtest/gtest.h>

#include <map>

using namespace orv;
using namespace std::chrono_literals;

namespace {

// Answers each query with one drug named after it, after the query's delay
// in virtual time, or with the scripted failure.
class ScriptedMedicineRepository final : public MedicineRepository {
public:
    // Only a pointer is kept, so the clock must outlive the repository and the searches still
    // asleep on it.
    explicit ScriptedMedicineRepository(test::VirtualTime& time) : time_(&time) {}

    // Filled when a search starts, before its delay, so a query counts here even while its answer
    // is pending.
    QStringList queries;
    std::map<QString, std::chrono::milliseconds> delays;
    std::optional<Failure> failure;

    // The query is taken by value because the coroutine still needs it after the sleep, when the
    // caller's string may be gone.
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString query) override
    {
        queries << query;
        const auto it = delays.find(query);
        co_await time_->sleep(it == delays.end() ? 0ms : it->second);
        // Read after the sleep, so the failure set at the moment of answering decides, not the one
        // set when the query was sent.
        if (failure)
            co_return fail(*failure);
        co_return QList<Medicine>{Medicine{.id = 1, .name = query}};
    }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64>) override
    {
        co_return QList<DrugInteraction>{};
    }

private:
    test::VirtualTime* time_;
};

MedicineSearchState results(const char* query)
{
    const QString q = QString::fromUtf8(query);
    return MedicineSearchResults{q, {Medicine{.id = 1, .name = q}}};
}

// The members are public because the case table's lambdas reach them through a reference to this
// class, which protected access would not allow from a derived test.
class MedicineSearchCubitTest : public ::testing::Test {
public:
    // Declared first and so destroyed last, since the repository and the cubit both use it.
    test::VirtualTime time;
    std::shared_ptr<ScriptedMedicineRepository> repository = std::make_shared<ScriptedMedicineRepository>(time);
    MedicineSearchCubit cubit{std::make_shared<SearchMedicinesUseCase>(repository), time};
};

TEST_F(MedicineSearchCubitTest, ShortOrPaddedTextStaysIdleWithoutARequest)
{
    // The length is counted after trimming: "  ab  " has six characters but counts as two.
    for (const char* text : {"ab", "  ab  ", "", "   ", "\ta\n"}) {
        cubit.queryChanged(QString::fromUtf8(text));
        EXPECT_EQ(cubit.state(), MedicineSearchState{MedicineSearchIdle{}}) << text;
        time.advance(1s);
    }
    EXPECT_TRUE(repository->queries.isEmpty());
    // No timer may be left behind either, not just no request.
    EXPECT_EQ(time.pendingCount(), 0u);
}

TEST_F(MedicineSearchCubitTest, ABurstOfEditsSearchesOnceForTheLastTrimmedText)
{
    for (const char* text : {"amo", "amox", " amoxi", "amoxic "}) {
        cubit.queryChanged(QString::fromUtf8(text));
        EXPECT_EQ(cubit.state(), MedicineSearchState{MedicineSearchLoading{}});
        // Each edit restarts the wait. Four edits 299 ms apart take 1196 ms, yet nothing is sent
        // until the last one has stood for 300 ms.
        time.advance(299ms);
    }
    EXPECT_TRUE(repository->queries.isEmpty());
    time.advance(1ms);
    EXPECT_EQ(repository->queries, QStringList{QStringLiteral("amoxic")});
    // The query is logged before its answer comes, so the answer still has to be let through.
    time.flush();
    EXPECT_EQ(cubit.state(), results("amoxic"));
}

TEST_F(MedicineSearchCubitTest, AnAnswerShowsOnlyWhileItsQueryIsTheLatest)
{
    const struct {
        const char* what;
        std::function<void(MedicineSearchCubitTest&)> then;
        MedicineSearchState expected;
    } cases[] = {
        {"a newer query answered first", [](MedicineSearchCubitTest& t) { t.cubit.queryChanged(QStringLiteral("warf")); },
         results("warf")},
        {"a newer query still in its debounce",
         [](MedicineSearchCubitTest& t) {
             // "amox" went out at 300 ms and is due at 1300. This moves to 1100, where "warf" is
             // typed, and the next step to 1350: the old answer has come and must be dropped,
             // while the new query waits until 1400.
             t.time.advance(800ms);
             t.cubit.queryChanged(QStringLiteral("warf"));
             t.time.advance(250ms);
             EXPECT_EQ(t.repository->queries.last(), QStringLiteral("amox"));
             EXPECT_EQ(t.cubit.state(), MedicineSearchState{MedicineSearchLoading{}});
         },
         results("warf")},
        {"a too short text", [](MedicineSearchCubitTest& t) { t.cubit.queryChanged(QStringLiteral("am")); },
         MedicineSearchIdle{}},
        {"clear", [](MedicineSearchCubitTest& t) { t.cubit.clear(); }, MedicineSearchIdle{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the cubit but not the repository's log, which is why the cases look at the last
        // query only.
        cubit.clear();
        repository->delays = {{QStringLiteral("amox"), 1s}};
        cubit.queryChanged(QStringLiteral("amox"));
        time.advance(300ms);
        ASSERT_EQ(repository->queries.last(), QStringLiteral("amox"));
        c.then(*this);
        time.advance(350ms);
        // The step before covers the 300 ms debounce of "warf". This one runs past the moment the
        // slow "amox" answer is due, so a late overwrite would show.
        time.advance(1s);
        EXPECT_EQ(cubit.state(), c.expected);
    }
}

TEST_F(MedicineSearchCubitTest, AFailureShowsAsAnErrorAndNothingArrivesAfterClose)
{
    repository->failure = Failure::network();
    cubit.queryChanged(QStringLiteral("amox"));
    time.advance(300ms);
    EXPECT_EQ(cubit.state(), MedicineSearchState{MedicineSearchError{}});

    repository->failure.reset();
    repository->delays = {{QStringLiteral("ibup"), 1s}};
    cubit.queryChanged(QStringLiteral("ibup"));
    time.advance(300ms);
    // Closed while "ibup" is still on its way. The answer arrives in the next second but changes
    // nothing, so the state stays at loading.
    cubit.close();
    time.advance(1s);
    EXPECT_EQ(cubit.state(), MedicineSearchState{MedicineSearchLoading{}});
    // An edit after close() starts no search, so "para" never reaches the log.
    cubit.queryChanged(QStringLiteral("para"));
    time.advance(1s);
    EXPECT_EQ(repository->queries, (QStringList{QStringLiteral("amox"), QStringLiteral("ibup")}));
}

TEST(MedicineSearchCubitLifetime, ACubitDestroyedMidSearchIsNotTouched)
{
    test::VirtualTime time;
    auto repository = std::make_shared<ScriptedMedicineRepository>(time);
    repository->delays = {{QStringLiteral("amox"), 1s}};
    {
        MedicineSearchCubit cubit(std::make_shared<SearchMedicinesUseCase>(repository), time);
        cubit.queryChanged(QStringLiteral("amox"));
        time.advance(300ms);
        // The cubit now has both kinds of work open as the block ends: "amox" waits for its answer
        // and "ibup" for its debounce.
        cubit.queryChanged(QStringLiteral("ibup"));
    }
    // Long enough for both to come due. The pending debounce must have ended with the cubit, so
    // "ibup" is not sent.
    time.advance(2s);
    EXPECT_EQ(repository->queries, QStringList{QStringLiteral("amox")});
}

} // namespace
