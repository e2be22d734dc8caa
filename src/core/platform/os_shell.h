#pragma once
#include "core/error/result.h"

#include <QList>
#include <QString>

namespace orv {

class ProcessLauncher;
class UrlLauncher;

// The desktop's own handling of files: showing a folder in the file manager
// and putting a file itself on the clipboard, so it can be pasted as a file.
// Paths are passed as one value each; nothing is ever run through a shell.
class OsShell {
public:
    virtual ~OsShell() = default;
    virtual Result<void> revealFolder(const QString& folder) = 0;
    virtual Result<void> copyFileToClipboard(const QString& file) = 0;

    static Failure revealFailed() { return {FailureKind::Unexpected, QStringLiteral("reveal_failed")}; }
    static Failure copyFailed() { return {FailureKind::Unexpected, QStringLiteral("clipboard_failed")}; }
};

// The file as the clipboard's one file URL, which Windows receives as a
// file drop list; fails for a path that is not an existing file.
Result<void> putFileOnClipboard(const QString& file);

// Windows: the folder opens in %SystemRoot%\explorer.exe, given as one argument.
class WindowsOsShell final : public OsShell {
public:
    explicit WindowsOsShell(ProcessLauncher& launcher) : launcher_(&launcher) {}
    Result<void> revealFolder(const QString& folder) override;
    Result<void> copyFileToClipboard(const QString& file) override { return putFileOnClipboard(file); }

    // The explorer's absolute path for a system folder; empty when unknown.
    static QString explorerPath(const QString& systemRoot);

private:
    ProcessLauncher* launcher_;
};

// Elsewhere: the folder opens through its file URL in the desktop's handler.
class PortableOsShell final : public OsShell {
public:
    explicit PortableOsShell(UrlLauncher& launcher) : launcher_(&launcher) {}
    Result<void> revealFolder(const QString& folder) override;
    Result<void> copyFileToClipboard(const QString& file) override { return putFileOnClipboard(file); }

private:
    UrlLauncher* launcher_;
};

// Test double: records every request and answers with the set results.
class RecordingOsShell final : public OsShell {
public:
    QList<QString> revealed;
    QList<QString> copied;
    Result<void> revealResult;
    Result<void> copyResult;

    Result<void> revealFolder(const QString& folder) override
    {
        revealed.push_back(folder);
        return revealResult;
    }
    Result<void> copyFileToClipboard(const QString& file) override
    {
        copied.push_back(file);
        return copyResult;
    }
};

} // namespace orv
