/*
 * Checks that showing a folder and copying a file hand the path on as plain data, so that spaces,
 * quotes, shell characters or Arabic letters in it change nothing. The shells run against
 * recording launchers, which keep what they were asked to start or open and can be told to fail.
 * The Windows shell also depends on SystemRoot, a variable of the whole process, so a scoped
 * helper swaps it and puts it back. The clipboard test uses a real file and the application's
 * clipboard.
 */
#include "core/platform/os_shell.h"
#include "core/platform/process_launcher.h"
#include "core/platform/url_launcher.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Restores the variable the Windows shell reads.
struct ScopedSystemRoot {
    // Both members are initialised before the constructor body runs, so they hold the state from
    // before the change.
    QByteArray before = qgetenv("SystemRoot");
    bool had = qEnvironmentVariableIsSet("SystemRoot");
    explicit ScopedSystemRoot(const QByteArray& value)
    {
        // QByteArray() is null and removes the variable, while QByteArray("") is empty but not
        // null and takes the qputenv branch.
        if (value.isNull())
            qunsetenv("SystemRoot");
        else
            qputenv("SystemRoot", value);
    }
    ~ScopedSystemRoot()
    {
        if (had)
            qputenv("SystemRoot", before);
        else
            qunsetenv("SystemRoot");
    }
};

// A command line joined from strings would split the first path at its space and could run the
// commands inside the second and third.
const QString kAwkwardFolders[] = {
    QStringLiteral("/home/Dr Layla/AppData/Orvessa/logs"),
    QStringLiteral("/home/o\"brien/$(whoami)/`id`/logs"),
    QStringLiteral("/home/$HOME;rm -rf/logs"),
    QStringLiteral("/home/ليلى/سجلات"),
};

TEST(OsShellTest, WindowsRevealStartsTheAbsoluteExplorerWithTheFolderAsOneArgument)
{
    ScopedSystemRoot root("C:\\Windows");
    RecordingProcessLauncher launcher;
    WindowsOsShell shell(launcher);
    for (const QString& folder : kAwkwardFolders) {
        launcher.calls.clear();
        ASSERT_TRUE(shell.revealFolder(folder)) << folder.toStdString();
        ASSERT_EQ(launcher.calls.size(), 1);
        EXPECT_EQ(launcher.calls[0].program, QStringLiteral("C:\\Windows\\explorer.exe"));
        // Off Windows toNativeSeparators returns the path unchanged, so the expectation holds on
        // either platform.
        EXPECT_EQ(launcher.calls[0].arguments, QStringList{QDir::toNativeSeparators(folder)});
        EXPECT_TRUE(launcher.calls[0].detached);
    }
}

TEST(OsShellTest, WindowsRevealFailsWithoutAStartOrAKnownSystemFolder)
{
    RecordingProcessLauncher launcher;
    WindowsOsShell shell(launcher);
    {
        ScopedSystemRoot root("C:\\Windows");
        launcher.outcome = fail(ProcessLauncher::startFailed());
        const auto r = shell.revealFolder(QStringLiteral("C:\\logs"));
        ASSERT_FALSE(r);
        // The caller sees the shell's own error, not the launcher's startFailed.
        EXPECT_EQ(r.error(), OsShell::revealFailed());
    }
    // Drops anything the failed start recorded, so the last check covers these three values alone:
    // unset, empty and relative.
    launcher.calls.clear();
    for (const QByteArray& value : {QByteArray(), QByteArray(""), QByteArray("Windows")}) {
        ScopedSystemRoot root(value);
        EXPECT_FALSE(shell.revealFolder(QStringLiteral("C:\\logs")));
    }
    // A relative or unknown system folder never names a program to search for.
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST(OsShellTest, PortableRevealOpensTheFolderAsAFileUrl)
{
    RecordingUrlLauncher launcher;
    PortableOsShell shell(launcher);
    for (const QString& folder : kAwkwardFolders) {
        launcher.opened.clear();
        ASSERT_TRUE(shell.revealFolder(folder));
        ASSERT_EQ(launcher.opened.size(), 1);
        EXPECT_TRUE(launcher.opened[0].isLocalFile());
        EXPECT_EQ(launcher.opened[0].toLocalFile(), folder);
    }
    launcher.handled = false;
    EXPECT_FALSE(shell.revealFolder(kAwkwardFolders[0]));
}

TEST(OsShellTest, TheClipboardGetsTheFileItselfWhateverItsPathHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Dr \"O'Brien\" $(id) `x`"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/session-2025-03-07_10-15-30.log");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("log");
    f.close();

    ASSERT_TRUE(putFileOnClipboard(file));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().front(), QUrl::fromLocalFile(file));
    EXPECT_EQ(data->urls().front().toLocalFile(), file);

    // The folder exists and only the file is absent, so the failure comes from the file.
    const auto missing = putFileOnClipboard(folder + QStringLiteral("/gone.log"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), OsShell::copyFailed());
    EXPECT_FALSE(putFileOnClipboard(folder)) << "a folder is not a file";
}

} // namespace
} // namespace orv
