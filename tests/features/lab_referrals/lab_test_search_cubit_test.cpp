/*
 * Drives the lab test search holder with virtual time for the typing pause and a repository that
 * holds its calls. The tests change the query, advance the clock to let a request out, answer it
 * under its "search <text>" name and check the state. The repository's log tells which requests
 * went out, while the recorded emissions tell what a listener saw.
 */
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"

#include "features/lab_referrals/hand_repository.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class LabTestSearchCubitTest : public ::testing::Test {
public:
    std::shared_ptr<test::HandRepository> repo = std::make_shared<test::HandRepository>();
    test::VirtualTime time;
    // Takes both members above, so it has to be declared after them.
    LabTestSearchCubit cubit{std::make_shared<SearchLabTestsUseCase>(repo), time};
    QStringList seen;
    // Connected after the cubit is built, so the starting Idle is not in the list. A result is
    // noted with its row count.
    QMetaObject::Connection recording = QObject::connect(&cubit, &StateHolderBase::stateChanged, [this] {
        const auto& v = cubit.state().value;
        if (const auto* r = std::get_if<LabTestSearchResults>(&v))
            seen << u"results %1"_s.arg(r->tests.size());
        else
            seen << QString::fromLatin1(std::holds_alternative<LabTestSearchIdle>(v)      ? "idle"
                                        : std::holds_alternative<LabTestSearchLoading>(v) ? "loading"
                                                                                          : "error");
    });
};

TEST_F(LabTestSearchCubitTest, OneRequestPerPauseForTextsOfTwoOrMore)
{
    // The length counts after trimming: "  c  " leaves one character and stays silent, "  cb "
    // leaves two. The emoji is a single sign but two UTF-16 units in a QString, and it does
    // search.
    const struct {
        const char* text;
        bool searches;
    } texts[] = {{"c", false}, {"  c  ", false}, {"", false}, {"  cb ", true}, {"فا", true}, {"🧪", true}};
    for (const auto& t : texts) {
        repo->log.clear();
        cubit.queryChanged(QString::fromUtf8(t.text));
        time.advance(300ms);
        EXPECT_EQ(!repo->log.isEmpty(), t.searches) << t.text;
        cubit.clear();
    }
    // The log was emptied at the start of each pass, so just the last row's request is left in it.
    EXPECT_EQ(repo->log, QStringList{u"search 🧪"_s});

    repo->log.clear();
    seen.clear();
    cubit.queryChanged(u"c"_s);
    cubit.queryChanged(u"cb"_s);
    time.advance(200ms);
    // Typing again restarts the pause. "cb" would have been due at 300 ms, but "cbc" at 200 ms
    // moves that to 500 ms, so nothing has gone out at 499 ms.
    cubit.queryChanged(u"cbc"_s);
    time.advance(299ms);
    EXPECT_TRUE(repo->log.isEmpty());
    time.advance(1ms);
    EXPECT_EQ(repo->log, QStringList{u"search cbc"_s});
    EXPECT_EQ(seen, (QStringList{u"loading"_s, u"loading"_s})) << "Idle over Idle emits nothing";
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search cbc"_s, QList<LabTest>{}));
    EXPECT_EQ(seen.last(), u"results 0"_s) << "nothing found is still a result";

    // No cache: the same text asks again.
    cubit.queryChanged(u"cbc "_s);
    time.advance(300ms);
    // The trailing space is trimmed, so both requests are logged under one name.
    EXPECT_EQ(repo->log.count(u"search cbc"_s), 2);
}

TEST_F(LabTestSearchCubitTest, OnlyTheNewestAnswerIsShown)
{
    cubit.queryChanged(u"fer"_s);
    time.advance(300ms);
    cubit.queryChanged(u"ferr"_s);
    time.advance(300ms);
    // Both calls are still open and are answered in reverse order. The older, empty "fer" answer
    // comes last and must not replace the one row found for "ferr".
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search ferr"_s, QList<LabTest>{LabTest{1, u"Ferritin"_s, {}}}));
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search fer"_s, QList<LabTest>{}));
    ASSERT_TRUE(cubit.state().is<LabTestSearchResults>());
    EXPECT_EQ(std::get<LabTestSearchResults>(cubit.state().value).tests.size(), 1);

    // A stale answer after a too-short text, and after a clear, leaves Idle.
    cubit.queryChanged(u"vit"_s);
    time.advance(300ms);
    // Too short to search, so the state is Idle at once, without any time passing.
    cubit.queryChanged(u"v"_s);
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search vit"_s, QList<LabTest>{LabTest{2, u"Vitamin D"_s, {}}}));
    EXPECT_TRUE(cubit.state().is<LabTestSearchIdle>());
    cubit.queryChanged(u"zinc"_s);
    time.advance(300ms);
    cubit.clear();
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search zinc"_s, QList<LabTest>{}));
    EXPECT_TRUE(cubit.state().is<LabTestSearchIdle>());
}

TEST_F(LabTestSearchCubitTest, AFailureShowsUntilTheNextChange)
{
    cubit.queryChanged(u"hb"_s);
    time.advance(300ms);
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search hb"_s, fail(Failure::network())));
    EXPECT_TRUE(cubit.state().is<LabTestSearchError>());
    time.advance(5s);
    EXPECT_TRUE(cubit.state().is<LabTestSearchError>());
    // Loading appears with the change itself, before the pause has run.
    cubit.queryChanged(u"hba"_s);
    EXPECT_TRUE(cubit.state().is<LabTestSearchLoading>());
}

TEST_F(LabTestSearchCubitTest, CloseStopsThePendingPauseAndDropsAnswers)
{
    cubit.queryChanged(u"tsh"_s);
    time.advance(300ms);
    // Still in its pause when the cubit closes, so it never reaches the repository.
    cubit.queryChanged(u"tsh3"_s);
    cubit.close();
    time.advance(1s);
    EXPECT_EQ(repo->log, QStringList{u"search tsh"_s});
    EXPECT_EQ(time.pendingCount(), 0u);
    // Counted after the close, so an emission caused by the late answer would show as growth.
    const qsizetype before = seen.size();
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search tsh"_s, QList<LabTest>{}));
    EXPECT_EQ(seen.size(), before);
}

} // namespace
} // namespace orv
