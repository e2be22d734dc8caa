#pragma once
// The real client, started as a user starts it, with a home of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace orv::test {

// The client's session log up to the first line holding `until`, on the
// given session bus (where the keychain is looked for); the client is
// stopped then. Empty when no such line came.
inline QString sessionLogUntil(const QString& sessionBus, const QString& until)
{
    QTemporaryDir home;
    if (!home.isValid())
        return {};
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(ORV_APP_BINARY), {});
    if (!client.waitForStarted(10000))
        return {};
    const QDir logs(home.filePath(QStringLiteral("data/Orvessa/Orvessa/logs")));
    QString log;
    const bool navigated = QTest::qWaitFor(
        [&] {
            const auto files = logs.entryList({QStringLiteral("session-*.log")}, QDir::Files);
            if (files.isEmpty())
                return false;
            QFile file(logs.filePath(files.first()));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            log = QString::fromUtf8(file.readAll());
            return log.contains(until);
        },
        30000);
    client.kill();
    client.waitForFinished(5000);
    return navigated ? log : QString();
}

// The log up to the client's first navigation.
inline QString sessionLogUntilFirstPage(const QString& sessionBus)
{
    return sessionLogUntil(sessionBus, QStringLiteral("[Nav] push "));
}

} // namespace orv::test
