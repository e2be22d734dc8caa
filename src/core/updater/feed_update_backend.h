#pragma once
#include "core/updater/update_backend.h"
#include "core/updater/update_feed.h"

#include <QByteArray>
#include <QUrl>
#include <QVersionNumber>

#include <functional>
#include <memory>

namespace orv {

class PlainHttpClient;
class ProcessLauncher;

// Where a verified package goes: only an installed Windows copy can run it.
class PackageInstaller {
public:
    virtual ~PackageInstaller() = default;
    // Whether this copy was installed by the installer (and so may replace
    // itself). Always false off Windows.
    virtual bool isInstalledCopy() const = 0;
    // Runs the verified package, which replaces this copy and restarts it.
    virtual UpdateResult<void> install(const QByteArray& package, const QVersionNumber& version) = 0;
};

// An installed copy has the installer's marker file next to the executable.
// The package is written to the cache folder and started by its absolute
// path with an argument list; the application then quits so it can be
// replaced.
class SystemPackageInstaller final : public PackageInstaller {
public:
    SystemPackageInstaller(ProcessLauncher& processes, QString appDir, QString cacheDir,
                           std::function<void()> quitApp);
    bool isInstalledCopy() const override;
    UpdateResult<void> install(const QByteArray& package, const QVersionNumber& version) override;

    static QString markerFileName() { return QStringLiteral("orvessa-installed.marker"); }

private:
    ProcessLauncher* processes_;
    QString appDir_;
    QString cacheDir_;
    std::function<void()> quitApp_;
};

// Reads the release feed over HTTPS (the transport validates certificates
// and refuses plain http except to loopback test hosts), downloads the
// package it names and applies it only when its size and SHA-256 match the
// feed and its version is newer than this one.
class FeedUpdateBackend final : public UpdateBackend {
public:
    FeedUpdateBackend(QUrl feedUrl, QVersionNumber current, PlainHttpClient& http, PackageInstaller& installer);

    QCoro::Task<UpdateResult<bool>> hasUpdate() override;
    QCoro::Task<UpdateResult<void>> applyAndRestart() override;

private:
    QCoro::Task<UpdateResult<UpdateFeedEntry>> fetchFeed();

    QUrl feedUrl_;
    QVersionNumber current_;
    PlainHttpClient* http_;
    PackageInstaller* installer_;
};

} // namespace orv
