#pragma once
#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

class QNetworkDiskCache;

namespace orv {

class PlainHttpClient;

// Pictures of attachment addresses, kept decoded in memory and as bytes in a
// disk cache, so a thumbnail or a viewer that comes back does not download
// again. Entries are keyed by a digest of the address: pre-signed addresses
// carry credentials in their query, and they never reach the cache's files.
class CachedImageLoader {
public:
    // `directory`: where the disk cache lives (created when missing, owner
    // only). Pictures left by a loader that never ended (the process
    // crashed) are removed first; the loader's end keeps them.
    CachedImageLoader(PlainHttpClient& http, QString directory, qint64 maxDiskBytes = 200ll * 1024 * 1024);
    ~CachedImageLoader();
    CachedImageLoader(const CachedImageLoader&) = delete;
    CachedImageLoader& operator=(const CachedImageLoader&) = delete;

    // The picture at the address: from memory, from disk, else downloaded and
    // kept. Fails with a reason that never quotes the address ("refused",
    // "not an image", or the transfer's kind and status).
    QCoro::Task<std::expected<QImage, QString>> load(QUrl url);

    // The picture when it is already decoded in memory.
    std::optional<QImage> cachedInMemory(const QUrl& url) const;

    QString directory() const { return directory_; }

    // Forgets every picture, in memory and on disk: they are patients', and
    // stay on the machine no longer than the session that fetched them.
    void clear();

private:
    QString inUseMarker() const;
    std::optional<QImage> fromDisk(const QUrl& key);
    void store(const QUrl& key, const QByteArray& bytes);
    void remember(const QString& key, const QImage& image);

    PlainHttpClient* http_;
    QString directory_;
    std::unique_ptr<QNetworkDiskCache> disk_;
    mutable QCache<QString, QImage> memory_;
};

// The process's loader, caching under the platform's cache folder.
CachedImageLoader& sharedCachedImageLoader();

// Decodes image bytes with their orientation applied; a null image when they
// are not a picture.
QImage decodeImage(const QByteArray& bytes);

} // namespace orv
