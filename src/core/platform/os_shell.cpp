/*
 * Shows folders in the desktop's file manager and puts files on the clipboard. The Windows shell
 * derives Explorer's path from the SystemRoot variable and goes through the process launcher,
 * while the portable one hands a file URL to the URL launcher. Either launcher's failure is
 * replaced by the common reveal failure.
 */
#include "core/platform/os_shell.h"

#include "core/platform/process_launcher.h"
#include "core/platform/url_launcher.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace orv {

Result<void> putFileOnClipboard(const QString& file)
{
    const QFileInfo info(file);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !info.isFile())
        return fail(OsShell::copyFailed());
    // Created without a parent because setMimeData takes ownership; it must not be deleted here.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(info.absoluteFilePath())});
    clipboard->setMimeData(data);
    return {};
}

QString WindowsOsShell::explorerPath(const QString& systemRoot)
{
    // Only a drive or network path: anything else would be searched for.
    const bool drive = systemRoot.size() >= 3 && systemRoot[0].isLetter() && systemRoot[1] == QLatin1Char(':')
                    && (systemRoot[2] == QLatin1Char('\\') || systemRoot[2] == QLatin1Char('/'));
    if (!drive && !systemRoot.startsWith(QLatin1String("\\\\")))
        return {};
    QString root = systemRoot;
    // "C:\Windows\" and "C:\Windows" both end up as "C:\Windows\explorer.exe".
    while (root.endsWith(QLatin1Char('\\')) || root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("\\explorer.exe");
}

Result<void> WindowsOsShell::revealFolder(const QString& folder)
{
    const QString explorer = explorerPath(qEnvironmentVariable("SystemRoot"));
    if (explorer.isEmpty())
        return fail(revealFailed());
    // Explorer expects backslashes, while Qt paths use forward slashes.
    const Result<void> started = launcher_->startDetached(explorer, {QDir::toNativeSeparators(folder)});
    if (!started)
        return fail(revealFailed());
    return {};
}

Result<void> PortableOsShell::revealFolder(const QString& folder)
{
    if (!launcher_->open(QUrl::fromLocalFile(folder)))
        return fail(revealFailed());
    return {};
}

} // namespace orv
