/*
 * Builds the feed address, turns the feed's JSON into a checked entry, and compares a downloaded
 * package with that entry. Parsing reports bad input as an UpdateError, so the backend can pass it
 * straight on. The entry's size and hash are checked for shape during parsing, and verifyPackage
 * later relies on them.
 */
#include "core/updater/update_feed.h"

#include "core/json/json_text.h"

#include <QCryptographicHash>

namespace orv {

namespace update_errors {
bool meansUnsupported(const QString& message)
{
    // Matches on message text: the first phrase is a piece of notInstalledText(), so rewording
    // that text means changing this one too.
    return message.contains(QLatin1String("not properly installed")) || message.contains(noManifestText());
}
} // namespace update_errors

namespace {
UpdateError feedError(const QString& message) { return {QStringLiteral("UpdateFeedError"), message}; }
} // namespace

QUrl updateFeedUrl(const QString& releaseHost)
{
    QUrl url(releaseHost);
    QString path = url.path();
    // Strips trailing slashes so the join has exactly one: a path of "/a//" becomes
    // "/a/win/update", and an empty path gives "/win/update".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/win/update"));
    return url;
}

UpdateResult<UpdateFeedEntry> parseUpdateFeed(const QByteArray& body)
{
    const Json doc = parseJsonText(std::string_view(body.constData(), std::size_t(body.size())));
    if (doc.is_discarded() || !doc.is_object())
        return std::unexpected(feedError(QStringLiteral("update feed is not a JSON object")));
    // A JsonFormatError raised while reading the fields is caught below and becomes a feed error.
    try {
        const JsonView v(doc);
        UpdateFeedEntry e;
        // Reads the leading numeric part, so "1.4.2-beta" gives 1.4.2; text with no leading number
        // gives a null version, rejected below.
        e.version = QVersionNumber::fromString(v["version"].string());
        e.url = QUrl(v["url"].string(), QUrl::StrictMode);
        e.size = v["size"].int64();
        const QString hash = v["sha256"].string();
        e.sha256 = QByteArray::fromHex(hash.toLatin1());
        if (e.version.isNull())
            return std::unexpected(feedError(QStringLiteral("update feed: version is not a version number")));
        if (!e.url.isValid() || e.url.isRelative())
            return std::unexpected(feedError(QStringLiteral("update feed: url is not an absolute address")));
        if (e.size <= 0)
            return std::unexpected(feedError(QStringLiteral("update feed: size must be positive")));
        // fromHex skips characters that are not hex digits, so the decoded length is checked too:
        // 64 characters with two stray ones yield 31 bytes.
        if (hash.size() != 64 || e.sha256.size() != 32)
            return std::unexpected(feedError(QStringLiteral("update feed: sha256 must be 64 hex digits")));
        return e;
    } catch (const JsonFormatError& err) {
        return std::unexpected(feedError(QStringLiteral("update feed: ") + err.message()));
    }
}

UpdateResult<void> verifyPackage(const UpdateFeedEntry& entry, const QByteArray& package)
{
    const QString type = QStringLiteral("UpdateVerificationError");
    // The cheap size comparison comes first, so a truncated download is reported as such without
    // being hashed.
    if (package.size() != entry.size)
        return std::unexpected(UpdateError{type, QStringLiteral("update package size %1 does not match the feed's %2")
                                                     .arg(package.size())
                                                     .arg(entry.size)});
    if (QCryptographicHash::hash(package, QCryptographicHash::Sha256) != entry.sha256)
        return std::unexpected(UpdateError{type, QStringLiteral("update package SHA-256 does not match the feed")});
    return {};
}

} // namespace orv
