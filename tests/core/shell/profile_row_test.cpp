/*
 * Tests the clinic row against reads that finish only when a test answers them. The row starts one
 * read when it is built and another on each revision change, and PendingReads stores a promise for
 * each in starting order. The tests can therefore overlap reads and answer them late or out of
 * order. An answer reaches the row through the event loop, so events must be processed before the
 * row is checked.
 */
#include "core/theme/motion.h"
#include "core/widgets/windows/sidebar_parts.h"
#include "core/shell/shell_harness.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace orv {
namespace {

using sidebar_detail::ProfileRow;
using test::pumpUntil;

// Clinic reads that stay pending until the test answers them.
struct PendingReads {
    Observable<int> revision{0};
    // The shared pointers keep a promise usable after the row that asked for it is gone.
    std::deque<std::shared_ptr<QPromise<Result<ShellClinicDisplay>>>> promises;

    ShellClinicSource source()
    {
        // The lambda captures this, and the source also holds the address of revision, so
        // PendingReads must stay in place as long as the row uses it.
        return {[this]() -> QCoro::Task<Result<ShellClinicDisplay>> {
                    auto promise = std::make_shared<QPromise<Result<ShellClinicDisplay>>>();
                    promise->start();
                    // Stored before the coroutine suspends, so the promise is already in the queue
                    // when the row's call returns.
                    promises.push_back(promise);
                    co_return co_await promise->future();
                },
                &revision};
    }

    void answer(std::size_t index, Result<ShellClinicDisplay> value)
    {
        // at() throws if no read with this index was started. The result is added before finish()
        // because a finished promise takes no more results.
        promises.at(index)->addResult(std::move(value));
        promises.at(index)->finish();
    }
};

// With the defaults there is a name but no role text in either language.
ShellClinicDisplay display(std::optional<QString> name, QString ar = {}, std::optional<QString> en = {})
{
    return {std::move(name), std::move(ar), std::move(en)};
}

class ProfileRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        row = std::make_unique<ProfileRow>(reads.source(), [this] { ++switches; });
        row->setLocale(QLocale(QLocale::English));
        row->resize(220, 60);
        row->show();
    }
    void TearDown() override { Motion::setEnabled(true); }

    // Answers the read at index and waits for the row to take it.
    void answer(std::size_t index, Result<ShellClinicDisplay> value, const QString& expectedAvatar)
    {
        reads.answer(index, std::move(value));
        // Waits for the avatar only. If the old and new names share a first letter, this returns
        // at once, before the new values have arrived.
        pumpUntil([&] { return row->avatarText() == expectedAvatar; });
    }

    // Declared before the row, so the row is destroyed first.
    PendingReads reads;
    int switches = 0;
    std::unique_ptr<ProfileRow> row;
};

TEST_F(ProfileRowTest, ShowsAQuestionMarkAndNoTextsUntilTheReadAnswers)
{
    ASSERT_EQ(reads.promises.size(), 1u);
    EXPECT_EQ(row->avatarText(), QStringLiteral("?"));
    EXPECT_EQ(row->nameText(), std::nullopt);
    EXPECT_EQ(row->roleText(), QString());

    answer(0, display(QStringLiteral("Nile Clinic"), QStringLiteral("طبيب"), QStringLiteral("Doctor")),
           QStringLiteral("N"));
    EXPECT_EQ(row->nameText(), QStringLiteral("Nile Clinic"));
    EXPECT_EQ(row->roleText(), QStringLiteral("Doctor"));
    row->setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(row->roleText(), QStringLiteral("طبيب"));
}

TEST_F(ProfileRowTest, TheAvatarIsTheFirstCharacterOfTheName)
{
    struct Case {
        std::optional<QString> name;
        QString avatar;
    };
    // The third name starts with two code units, e and a combining accent, which must stay
    // together as one visible character. A null name and a missing name both give the question
    // mark.
    const std::vector<Case> cases = {
        {QStringLiteral("Nile"), QStringLiteral("N")},
        {QStringLiteral("ع"), QStringLiteral("ع")},
        {QString::fromUtf8("e\u0301clat"), QString::fromUtf8("e\u0301")}, // a letter with its accent
        {QString(), QStringLiteral("?")},
        {std::nullopt, QStringLiteral("?")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Read 0 was started by the row's construction. Later cases need a new revision to start
        // read i, which keeps the case and promise indexes equal.
        if (i > 0)
            reads.revision.set(int(i));
        answer(i, display(cases[i].name), cases[i].avatar);
        EXPECT_EQ(row->avatarText(), cases[i].avatar) << i;
    }
}

TEST_F(ProfileRowTest, AnEmptyRoleLeavesTheNameAlone)
{
    answer(0, display(QStringLiteral("Nile Clinic")), QStringLiteral("N"));
    EXPECT_EQ(row->roleText(), QString());
    const int nameOnly = row->height();
    reads.revision.set(1);
    answer(1, display(QStringLiteral("Nile Clinic"), QStringLiteral("طبيب")), QStringLiteral("N"));
    // The avatar is "N" before and after, so the wait inside answer() ends at once. The role text
    // is what shows that the second read has arrived.
    pumpUntil([&] { return !row->roleText().isEmpty(); });
    // No English name: the Arabic one stands in.
    EXPECT_EQ(row->roleText(), QStringLiteral("طبيب"));
    EXPECT_GE(row->height(), nameOnly);
}

TEST_F(ProfileRowTest, AFailedReadLooksLikeNoClinic)
{
    answer(0, display(QStringLiteral("Nile")), QStringLiteral("N"));
    reads.revision.set(1);
    answer(1, fail(Failure::unexpected()), QStringLiteral("?"));
    EXPECT_EQ(row->nameText(), std::nullopt);
    EXPECT_EQ(row->roleText(), QString());
}

TEST_F(ProfileRowTest, AReReadKeepsTheOldValuesUntilTheNewestAnswers)
{
    answer(0, display(QStringLiteral("Nile")), QStringLiteral("N"));
    reads.revision.set(1);
    reads.revision.set(2);
    // Both changes start a read without waiting for the one before, so reads 1 and 2 are pending
    // together while the old name stays.
    ASSERT_EQ(reads.promises.size(), 3u);
    EXPECT_EQ(row->nameText(), QStringLiteral("Nile"));

    answer(2, display(QStringLiteral("Delta")), QStringLiteral("D"));
    // The older read answering late does not overwrite the newer one.
    reads.answer(1, display(QStringLiteral("Old")));
    // A condition that never holds uses up all the pump rounds, which gives the late answer its
    // chance to arrive.
    pumpUntil([] { return false; });
    EXPECT_EQ(row->nameText(), QStringLiteral("Delta"));
}

TEST_F(ProfileRowTest, AnAnswerAfterTheRowEndedIsDropped)
{
    row.reset();
    // The test passes if completing the read and processing events after the row's end does not
    // crash.
    reads.answer(0, display(QStringLiteral("Nile")));
    pumpUntil([] { return false; });
    SUCCEED();
}

TEST_F(ProfileRowTest, ATapSwitchesClinic)
{
    QTest::mouseClick(row->box(), Qt::LeftButton, {}, row->box()->rect().center());
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(row->box()->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace orv
