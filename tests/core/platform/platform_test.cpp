/*
 * Exercises the platform services against the real system: settings written to a temporary folder,
 * programs started by path, and the locale and folders the machine reports. Expected failures come
 * back as error values that the tests compare, not as exceptions. Process runs are asynchronous,
 * so their tasks go through awaitOrThrow before the outcome is read, while a detached start
 * answers directly.
 */
#include "core/db/await_or_throw.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/platform_info.h"
#include "core/platform/preference_store.h"
#include "core/platform/process_launcher.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

TEST(SettingsPreferenceStore, ValuesSurviveReopeningWithTheirTypes)
{
    QTemporaryDir dir;
    // Nothing here creates the prefs folder, so the store has to make it before its first write
    // can succeed.
    const auto file = dir.filePath(QStringLiteral("prefs/preferences.ini"));
    {
        // This store is destroyed at the end of the block, so the values read below come from the
        // file and not from its memory.
        SettingsPreferenceStore store(file);
        ASSERT_TRUE(store.setBool(QStringLiteral("isDark"), true));
        // This is 2^53 + 1, which a double cannot hold: a detour through one would give back
        // 9007199254740992.
        ASSERT_TRUE(store.setInt(QStringLiteral("clinicId"), 9007199254740993LL));
        ASSERT_TRUE(store.setDouble(QStringLiteral("fee"), 0.1));
        // Commas and quotes have a meaning in INI syntax and a leading @ marks an encoded value in
        // QSettings, so this text shows whether they are escaped.
        ASSERT_TRUE(store.setString(QStringLiteral("clinicName"), QStringLiteral("عيادة, \"one\" @x")));
        // The three lists cover the shapes that are easily confused: one item with a comma could
        // split in two, no items could read as absent, and an empty middle item could be lost.
        ASSERT_TRUE(store.setStringList(QStringLiteral("one"), {QStringLiteral("a,b")}));
        ASSERT_TRUE(store.setStringList(QStringLiteral("none"), {}));
        ASSERT_TRUE(store.setStringList(QStringLiteral("many"), {QStringLiteral("x"), QString(), QStringLiteral("y")}));
        ASSERT_TRUE(store.setString(QStringLiteral("gone"), QStringLiteral("v")));
        ASSERT_TRUE(store.remove(QStringLiteral("gone")));
    }
    SettingsPreferenceStore store(file);
    EXPECT_EQ(store.getBool(QStringLiteral("isDark")), true);
    EXPECT_EQ(store.getInt(QStringLiteral("clinicId")), 9007199254740993LL);
    EXPECT_EQ(store.getDouble(QStringLiteral("fee")), 0.1);
    EXPECT_EQ(store.getString(QStringLiteral("clinicName")), QStringLiteral("عيادة, \"one\" @x"));
    EXPECT_EQ(store.getStringList(QStringLiteral("one")), QStringList{QStringLiteral("a,b")});
    EXPECT_EQ(store.getStringList(QStringLiteral("none")), QStringList{});
    EXPECT_EQ(store.getStringList(QStringLiteral("many")),
              (QStringList{QStringLiteral("x"), QString(), QStringLiteral("y")}));
    EXPECT_FALSE(store.contains(QStringLiteral("gone")));
    // A value read as another type is absent, not converted.
    EXPECT_EQ(store.getInt(QStringLiteral("isDark")), std::nullopt);
    EXPECT_EQ(store.getString(QStringLiteral("clinicId")), std::nullopt);
    EXPECT_EQ(store.getBool(QStringLiteral("missing")), std::nullopt);
}

TEST(SettingsPreferenceStore, WriteThatCannotReachTheFileIsReportedAsFailure)
{
    QTemporaryDir dir;
    const auto file = dir.filePath(QStringLiteral("preferences.ini"));
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    SettingsPreferenceStore store(file);
    const auto result = store.setString(QStringLiteral("locale"), QStringLiteral("ar"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), PreferenceStore::writeFailed());
}

TEST(QtProcessLauncher, ArgumentsReachTheProgramUninterpretedAndRelativeProgramsAreRefused)
{
    QtProcessLauncher launcher;
    // A shell would run the substitutions and the pipe. Passed as one argument, the text comes
    // back from echo as it is, with only a newline added.
    const QStringList args{QStringLiteral("$(echo hi); `x` | y")};
    auto outcome = test::awaitOrThrow(launcher.run(QStringLiteral("/bin/echo"), args, 10s));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitCode, 0);
    EXPECT_EQ(outcome->standardOutput, QByteArray("$(echo hi); `x` | y\n"));

    auto relative = test::awaitOrThrow(launcher.run(QStringLiteral("echo"), args, 10s));
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error(), ProcessLauncher::notAbsolute());
    EXPECT_EQ(launcher.startDetached(QStringLiteral("sh"), {}).error(), ProcessLauncher::notAbsolute());

    // An absolute path passes the check that refused echo, so this failure comes from the start
    // itself.
    auto missing = test::awaitOrThrow(launcher.run(QStringLiteral("/nonexistent/tool"), {}, 10s));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ProcessLauncher::startFailed());
}

TEST(QtAppLifecycle, ApplicationStatesMapToLifecycleNames)
{
    const std::vector<std::pair<Qt::ApplicationState, QString>> cases{
        {Qt::ApplicationActive, QStringLiteral("resumed")},
        {Qt::ApplicationInactive, QStringLiteral("inactive")},
        {Qt::ApplicationHidden, QStringLiteral("hidden")},
        {Qt::ApplicationSuspended, QStringLiteral("paused")},
    };
    for (const auto& [state, name] : cases)
        EXPECT_EQ(appLifecycleStateName(QtAppLifecycle::fromApplicationState(state)), name);
    // No Qt application state in the table leads to Detached, so its name is checked directly.
    EXPECT_EQ(appLifecycleStateName(AppLifecycleState::Detached), QStringLiteral("detached"));
}

TEST(SystemPlatformInfo, LocaleIsALanguageTagAndFoldersAreKnown)
{
    SystemPlatformInfo info;
    // QLocale::name() writes en_US where a language tag writes en-US, so an underscore would mean
    // the wrong form was returned.
    EXPECT_FALSE(info.localeTag().contains(u'_'));
    EXPECT_FALSE(info.appSupportDir().isEmpty());
    EXPECT_FALSE(info.cacheDir().isEmpty());
    EXPECT_NE(info.appSupportDir(), info.cacheDir());
}
