#include "core/attachments/cached_image_loader.h"

#include "core/attachments/attachment_kind.h"
#include "core/network/plain_http_client.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>

namespace orv {

namespace {

QString digestOf(const QUrl& url)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toEncoded(QUrl::FullyEncoded), QCryptographicHash::Sha256).toHex());
}

// The disk cache files an entry under its address; this one names nothing
// but the digest.
QUrl diskKey(const QString& digest)
{
    return QUrl(QStringLiteral("https://image-cache.invalid/") + digest);
}

} // namespace

QImage decodeImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

CachedImageLoader::CachedImageLoader(PlainHttpClient& http, QString directory, qint64 maxDiskBytes)
    : http_(&http), directory_(std::move(directory)), disk_(std::make_unique<QNetworkDiskCache>()),
      memory_(64 * 1024) // kilobytes of decoded pixels
{
    QDir().mkpath(directory_);
    // Patients' pictures: no other account on the machine may list or read them.
    QFile::setPermissions(directory_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    disk_->setCacheDirectory(directory_);
    disk_->setMaximumCacheSize(maxDiskBytes);
    // A loader that did not end in order (a crash, a killed process) could
    // not forget the session's pictures at its sign-out: they go now.
    QFile inUse(inUseMarker());
    if (inUse.exists())
        disk_->clear();
    if (inUse.open(QIODevice::WriteOnly))
        inUse.close();
}

CachedImageLoader::~CachedImageLoader() { QFile::remove(inUseMarker()); }

// Beside the folder, which holds nothing but the cache's own files.
QString CachedImageLoader::inUseMarker() const { return directory_ + QStringLiteral(".in-use"); }

std::optional<QImage> CachedImageLoader::cachedInMemory(const QUrl& url) const
{
    if (const QImage* hit = memory_.object(digestOf(url)))
        return *hit;
    return std::nullopt;
}

void CachedImageLoader::clear()
{
    memory_.clear();
    disk_->clear();
}

void CachedImageLoader::remember(const QString& key, const QImage& image)
{
    const qsizetype cost = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
    memory_.insert(key, new QImage(image), cost);
}

std::optional<QImage> CachedImageLoader::fromDisk(const QUrl& key)
{
    std::unique_ptr<QIODevice> device(disk_->data(key));
    if (!device)
        return std::nullopt;
    QImage image = decodeImage(device->readAll());
    if (image.isNull()) {
        disk_->remove(key);
        return std::nullopt;
    }
    return image;
}

void CachedImageLoader::store(const QUrl& key, const QByteArray& bytes)
{
    QNetworkCacheMetaData meta;
    meta.setUrl(key);
    meta.setSaveToDisk(true);
    QIODevice* device = disk_->prepare(meta);
    if (!device)
        return;
    if (device->write(bytes) == bytes.size())
        disk_->insert(device);
    else
        disk_->remove(key);
}

QCoro::Task<std::expected<QImage, QString>> CachedImageLoader::load(QUrl url)
{
    if (!isAllowedAttachmentUrl(url))
        co_return std::unexpected(QStringLiteral("refused"));
    const QString digest = digestOf(url);
    if (const QImage* hit = memory_.object(digest))
        co_return *hit;
    const QUrl key = diskKey(digest);
    if (auto stored = fromDisk(key)) {
        remember(digest, *stored);
        co_return std::move(*stored);
    }

    const HttpResult answer = co_await http_->download(url);
    if (!answer) {
        // By kind and status only: the transfer's message may quote the address.
        const auto& error = answer.error();
        QString reason = httpErrorKindName(error.kind);
        if (error.response)
            reason += u' ' + QString::number(error.response->status);
        co_return std::unexpected(reason);
    }
    QImage image = decodeImage(answer->raw);
    if (image.isNull())
        co_return std::unexpected(QStringLiteral("not an image"));
    store(key, answer->raw);
    remember(digest, image);
    co_return image;
}

} // namespace orv
