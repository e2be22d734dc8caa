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

// A keychain that cannot be reached says nothing about the stored session:
// it is asked twice, then the start fails where the user sees it, and no
// page (sign-in included, which would replace the stored tokens) is shown.
TEST(ProcessRun, AnUnreachableKeychainIsAFailedStartNotASignedOutOne)
{
    QTemporaryDir nowhere;
    ASSERT_TRUE(nowhere.isValid());
    const QString log = orv::test::sessionLogUntil(QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")),
                                                   QStringLiteral("[Zone] zone-level uncaught"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("[SecureStore] read of auth_token failed")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("token store unreadable"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("[Nav] push"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("startup complete"))) << log.toStdString();
}
