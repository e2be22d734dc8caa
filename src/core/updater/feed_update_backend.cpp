/*
 * Drives a self-update from feed to running installer. The backend downloads and parses the feed,
 * compares versions, then downloads the package, verifies it and hands the bytes to the installer,
 * which writes them to the cache folder, starts them and asks the application to quit. Each step
 * returns an UpdateError on failure and the later steps are then skipped. The HTTP client, process
 * launcher and installer are held as plain pointers and must outlive these objects.
 */
#include "core/updater/feed_update_backend.h"

#include "core/network/plain_http_client.h"
#include "core/platform/process_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orv {

namespace {

UpdateError notInstalled() { return {QStringLiteral("UpdateNotInstalledError"), update_errors::notInstalledText()}; }

UpdateError transportError(const QString& what, const HttpError& e)
{
    return {QStringLiteral("UpdateNetworkError"), what + QStringLiteral(": ") + httpErrorKindName(e.kind)};
}

} // namespace

SystemPackageInstaller::SystemPackageInstaller(ProcessLauncher& processes, QString appDir, QString cacheDir,
                                               std::function<void()> quitApp)
    : processes_(&processes), appDir_(std::move(appDir)), cacheDir_(std::move(cacheDir)), quitApp_(std::move(quitApp))
{
}

bool SystemPackageInstaller::isInstalledCopy() const
{
#ifdef Q_OS_WIN
    return QFileInfo::exists(QDir(appDir_).filePath(markerFileName()));
#else
    return false;
#endif
}

UpdateResult<void> SystemPackageInstaller::install(const QByteArray& package, const QVersionNumber& version)
{
    // Checked here as well as in the backend, so a direct call on a copy without the marker writes
    // and starts nothing.
    if (!isInstalledCopy())
        return std::unexpected(notInstalled());
    const QString type = QStringLiteral("UpdateInstallError");
    QDir dir(cacheDir_);
    if (!dir.mkpath(QStringLiteral("updates")))
        return std::unexpected(UpdateError{type, QStringLiteral("cannot create the updates folder")});
    // The name is ours, never the feed's, so no remote text reaches a path.
    const QString path = QDir(dir.filePath(QStringLiteral("updates")))
                             .absoluteFilePath(QStringLiteral("orvessa-setup-%1.exe").arg(version.toString()));
    // QSaveFile writes to a temporary file and moves it to the final name on commit. A short write
    // or failed commit therefore leaves no partial package at the path that is started below.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit())
        return std::unexpected(UpdateError{type, QStringLiteral("cannot write the update package")});
    // Started detached, so the new process lives on after this application quits.
    auto started = processes_->startDetached(path, {QStringLiteral("--silent"), QStringLiteral("--restart")});
    if (!started)
        return std::unexpected(UpdateError{type, QStringLiteral("cannot start the update package: ") + started.error().code});
    // Reached only once the package has started; a failed start returns above and leaves the
    // application running. With no callback set, the caller still gets success but nothing quits.
    if (quitApp_)
        quitApp_();
    return {};
}

FeedUpdateBackend::FeedUpdateBackend(QUrl feedUrl, QVersionNumber current, PlainHttpClient& http,
                                     PackageInstaller& installer)
    : feedUrl_(std::move(feedUrl)), current_(std::move(current)), http_(&http), installer_(&installer)
{
}

QCoro::Task<UpdateResult<UpdateFeedEntry>> FeedUpdateBackend::fetchFeed()
{
    // An empty or relative address ends here as a feed error, before any request is made.
    if (!feedUrl_.isValid() || feedUrl_.isRelative())
        co_return std::unexpected(UpdateError{QStringLiteral("UpdateFeedError"), QStringLiteral("no update feed address")});
    const HttpResult answer = co_await http_->download(feedUrl_);
    if (!answer)
        co_return std::unexpected(transportError(QStringLiteral("update feed unreachable"), answer.error()));
    co_return parseUpdateFeed(answer->raw);
}

QCoro::Task<UpdateResult<bool>> FeedUpdateBackend::hasUpdate()
{
    if (!installer_->isInstalledCopy())
        co_return std::unexpected(notInstalled());
    const auto entry = co_await fetchFeed();
    if (!entry)
        co_return std::unexpected(entry.error());
    // QVersionNumber compares segment by segment as numbers, so 1.10.0 is newer than 1.9.0, and an
    // equal version is no update.
    co_return entry->version > current_;
}

QCoro::Task<UpdateResult<void>> FeedUpdateBackend::applyAndRestart()
{
    if (!installer_->isInstalledCopy())
        co_return std::unexpected(notInstalled());
    // A fresh read: what is installed is what the feed names now.
    const auto entry = co_await fetchFeed();
    if (!entry)
        co_return std::unexpected(entry.error());
    // Repeated because the feed may have changed since hasUpdate ran. An equal version is refused
    // as well as an older one.
    if (!(entry->version > current_))
        co_return std::unexpected(UpdateError{QStringLiteral("UpdateDowngradeError"),
                                              QStringLiteral("the feed offers %1, not newer than %2")
                                                  .arg(entry->version.toString(), current_.toString())});
    const HttpResult package = co_await http_->download(entry->url);
    if (!package)
        co_return std::unexpected(transportError(QStringLiteral("update package download failed"), package.error()));
    // Must stay ahead of install. The size and hash come from the same entry as the version and
    // address, and the buffer that is checked is the one passed on.
    if (auto verified = verifyPackage(*entry, package->raw); !verified)
        co_return std::unexpected(verified.error());
    co_return installer_->install(package->raw, entry->version);
}

} // namespace orv
