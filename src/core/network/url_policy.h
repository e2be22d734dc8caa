#pragma once
#include <QString>
#include <QUrl>

#include <optional>

namespace orv {

// "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString& host);

// Why the client must not talk to this address, or nothing when it may:
// plain http/ws only to loopback hosts, https/wss to any host.
std::optional<QString> insecureAddressProblem(const QUrl& url);

// A path segment "." or ".." (also written "%2E"): it would send the request
// somewhere else than the path that was built. URLs treat "%2E" as ".", so
// such a path cannot be sent as it was meant and is refused.
std::optional<QString> dotSegmentProblem(const QUrl& url);

} // namespace orv
