#include "core/db/await_or_throw.h"
#include "core/platform/secure_store.h"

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
