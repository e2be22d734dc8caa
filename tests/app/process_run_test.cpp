#include "client_run.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real executable, run as the installer would run it.
TEST(ProcessRun, InstallerHookExitsAtOnceWithoutALogFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* hook : {"--veloapp-install", "--veloapp-updated", "--veloapp-obsolete", "--veloapp-uninstall"}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORV_APP_BINARY), {QStringLiteral("--flag"), QString::fromLatin1(hook)});
        ASSERT_TRUE(p.waitForFinished(10000)) << hook;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << hook;
    }
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("data"))).exists());
}

// A keychain that cannot be reached counts as no stored session: once the
// store has answered, sign-in comes first.
TEST(ProcessRun, AnUnreachableKeychainOpensSignIn)
{
    QTemporaryDir nowhere;
    ASSERT_TRUE(nowhere.isValid());
    const QString log =
        orv::test::sessionLogUntilFirstPage(QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
    ASSERT_FALSE(log.isEmpty());
    const auto failed = log.indexOf(QStringLiteral("[SecureStore] read of auth_token failed"));
    const auto launched = log.indexOf(QStringLiteral("[App] startup complete, launching UI ("));
    EXPECT_NE(failed, -1) << log.toStdString();
    EXPECT_LT(failed, launched) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[Nav] push /auth (from -)"))) << log.toStdString();
}
