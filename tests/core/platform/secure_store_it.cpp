#include "core/db/await_or_throw.h"
#include "core/platform/secure_store.h"

#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace orv;

// Runs against a real Secret Service (see scripts/test).
TEST(KeychainSecureStore, WritesReadsAndDeletesAgainstTheRealKeychain)
{
    KeychainSecureStore store(QStringLiteral("orvessa-it-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto key = QStringLiteral("auth_token");

    auto empty = test::awaitOrThrow(store.read(key));
    ASSERT_TRUE(empty) << empty.error().code.toStdString();
    EXPECT_EQ(*empty, std::nullopt);

    ASSERT_TRUE(test::awaitOrThrow(store.write(key, QStringLiteral("t0k3n-ü"))));
    ASSERT_TRUE(test::awaitOrThrow(store.write(key, QStringLiteral("second"))));
    EXPECT_EQ(*test::awaitOrThrow(store.read(key)), QStringLiteral("second"));

    ASSERT_TRUE(test::awaitOrThrow(store.remove(key)));
    EXPECT_EQ(*test::awaitOrThrow(store.read(key)), std::nullopt);
    EXPECT_TRUE(test::awaitOrThrow(store.remove(key)));
}

// QtKeychain releases each job on the thread its first job ran on: a store
// made after another is gone, on a fresh thread of its own, would never get
// past its first job.
TEST(KeychainSecureStore, AStoreMadeAfterAnotherIsGoneStillAnswers)
{
    const QString service = QStringLiteral("orvessa-it-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto key = QStringLiteral("auth_token");
    {
        KeychainSecureStore first(service);
        ASSERT_TRUE(test::awaitOrThrow(first.read(key)));
    }
    KeychainSecureStore second(service);
    ASSERT_TRUE(test::awaitOrThrow(second.write(key, QStringLiteral("second"))));
    EXPECT_EQ(*test::awaitOrThrow(second.read(key)), QStringLiteral("second"));
    ASSERT_TRUE(test::awaitOrThrow(second.remove(key)));
    EXPECT_EQ(*test::awaitOrThrow(second.read(key)), std::nullopt);
}

// Calls begun together run one at a time in the order they were made, and
// each resumes on the thread that made it.
TEST(KeychainSecureStore, CallsBegunTogetherAnswerInOrderOnTheCallersThread)
{
    KeychainSecureStore store(QStringLiteral("orvessa-it-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto key = QStringLiteral("refresh_token");
    QList<QThread*> resumedOn;
    auto noted = [&resumedOn](auto task) -> QCoro::Task<typename decltype(task)::value_type> {
        auto value = co_await std::move(task);
        resumedOn.append(QThread::currentThread());
        co_return value;
    };
    auto before = noted(store.read(key));
    auto written = noted(store.write(key, QStringLiteral("r3fr3sh")));
    auto after = noted(store.read(key));
    auto removed = noted(store.remove(key));

    // All four end before any check: one that returned early would leave
    // the others to resume into this test's locals after it is gone.
    const auto beforeValue = test::awaitOrThrow(std::move(before));
    const auto writtenValue = test::awaitOrThrow(std::move(written));
    const auto afterValue = test::awaitOrThrow(std::move(after));
    const auto removedValue = test::awaitOrThrow(std::move(removed));
    ASSERT_TRUE(beforeValue);
    EXPECT_EQ(*beforeValue, std::nullopt);
    EXPECT_TRUE(writtenValue);
    ASSERT_TRUE(afterValue);
    EXPECT_EQ(*afterValue, QStringLiteral("r3fr3sh"));
    EXPECT_TRUE(removedValue);
    ASSERT_EQ(resumedOn.size(), 4);
    for (auto* thread : resumedOn)
        EXPECT_EQ(thread, QThread::currentThread());
}
