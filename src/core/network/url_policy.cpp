#include "core/network/url_policy.h"

#include <QHostAddress>
#include <QStringTokenizer>

namespace orv {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The verdict follows from the text alone, and a client asks for the same
    // host on every request: the last one's is kept instead of parsing again.
    thread_local QString lastHost;
    thread_local bool lastVerdict = false;
    if (!lastHost.isNull() && host == lastHost)
        return lastVerdict;
    QHostAddress address;
    const bool verdict = address.setAddress(host) && address.isLoopback();
    lastHost = host;
    lastVerdict = verdict;
    return verdict;
}

std::optional<QString> insecureAddressProblem(const QUrl& url)
{
    const QString host = url.host();
    if (!url.isValid() || host.isEmpty())
        return QStringLiteral("invalid address");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return std::nullopt;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        if (isLoopbackHost(host))
            return std::nullopt;
        return QStringLiteral("refusing plain %1 to a non-loopback host; use %2").arg(scheme, QString(scheme + QLatin1Char('s')));
    }
    return QStringLiteral("unsupported scheme \"%1\"").arg(scheme);
}

std::optional<QString> dotSegmentProblem(const QUrl& url)
{
    // The encoded form keeps "%2F" inside its segment; "%2E" already reads ".".
    const QString path = url.path(QUrl::FullyEncoded);
    // Almost every path has no dot at all.
    if (!path.contains(u'.'))
        return std::nullopt;
    for (const QStringView segment : QStringTokenizer(path, u'/'))
        if (segment == u"." || segment == u"..")
            return QStringLiteral("refusing a path with a \"%1\" segment").arg(segment);
    return std::nullopt;
}

} // namespace orv
