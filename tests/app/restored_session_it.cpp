#include "client_run.h"

#include "core/db/await_or_throw.h"
#include "core/platform/secure_store.h"

#include <gtest/gtest.h>

using namespace orv;

// Runs against a real Secret Service (see scripts/test): the token a previous
// run stored decides the first page, however late the keychain answers.
TEST(RestoredSession, AStoredTokenOpensTheAccountLoader)
{
    KeychainSecureStore store(QStringLiteral("Orvessa"));
    const auto key = QStringLiteral("auth_token");
    ASSERT_TRUE(test::awaitOrThrow(store.write(key, QStringLiteral("stored-session"))));
    const QString log = test::sessionLogUntilFirstPage(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_TRUE(test::awaitOrThrow(store.remove(key)));

    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[Nav] push /account (from -)"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("push /auth"))) << log.toStdString();
}

// An empty stored token is no session: sign-in comes first.
TEST(RestoredSession, AnEmptyStoredTokenOpensSignIn)
{
    KeychainSecureStore store(QStringLiteral("Orvessa"));
    const auto key = QStringLiteral("auth_token");
    ASSERT_TRUE(test::awaitOrThrow(store.write(key, QString())));
    const QString log = test::sessionLogUntilFirstPage(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_TRUE(test::awaitOrThrow(store.remove(key)));

    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[Nav] push /auth"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("push /account"))) << log.toStdString();
}
