/*
 * Splits a navigated location into path and query, and matches or builds paths from patterns of
 * literal and ":name" segments. Paths stay percent-encoded until they are cut at the slashes, and
 * match() decodes each segment on its own. fill() goes the other way and encodes each value before
 * joining.
 */
#include "core/router/route_pattern.h"

#include <QUrl>
#include <QUrlQuery>

namespace orv {
namespace {

QString normalizedPath(QString path)
{
    // The size check keeps a lone "/" whole; "/a//" becomes "/a".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return QStringLiteral("/");
    return path;
}

QStringList segmentsOf(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

ParsedLocation parseLocation(const QString& location)
{
    const QUrl url(location, QUrl::TolerantMode);
    ParsedLocation parsed;
    // Decoding here would turn a "%2F" inside a value into a separator once match() splits the
    // path.
    parsed.path = normalizedPath(url.path(QUrl::FullyEncoded));
    if (url.hasQuery()) {
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            parsed.query.append({key, value});
    }
    return parsed;
}

RoutePattern::RoutePattern(const QString& pattern)
    : pattern_(pattern), segments_(segmentsOf(pattern))
{
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QString& encodedPath) const
{
    const QStringList parts = segmentsOf(encodedPath);
    if (parts.size() != segments_.size())
        return std::nullopt;
    QHash<QString, QString> parameters;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // "/p/a%2Fb" gives two segments, the second decoded to "a/b".
        const QString value = QUrl::fromPercentEncoding(parts[i].toUtf8());
        const QString& expected = segments_[i];
        if (expected.startsWith(u':')) {
            if (value.isEmpty())
                return std::nullopt;
            parameters.insert(expected.mid(1), value);
        } else if (value != expected) {
            return std::nullopt;
        }
    }
    return parameters;
}

std::optional<QString> RoutePattern::fill(const QHash<QString, QString>& parameters) const
{
    QString path;
    for (const QString& segment : segments_) {
        path += u'/';
        if (!segment.startsWith(u':')) {
            path += segment;
            continue;
        }
        const QString value = parameters.value(segment.mid(1));
        if (value.isEmpty())
            return std::nullopt;
        path += QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // A pattern without segments, such as "/", leaves the loop with nothing appended.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace orv
