#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orv {

// A location split into its path (trailing "/" dropped, "/" for empty) and
// its decoded query items, in the order written.
struct ParsedLocation {
    QString path;        // percent-encoded, as navigated
    QList<std::pair<QString, QString>> query;
};

ParsedLocation parseLocation(const QString& location);

// A route path such as "/active-visit/:queueEntryId": literal segments match
// exactly, ":name" segments match any non-empty segment.
class RoutePattern {
public:
    explicit RoutePattern(const QString& pattern);

    const QString& pattern() const { return pattern_; }

    // Decoded parameter values when the encoded path matches.
    std::optional<QHash<QString, QString>> match(const QString& encodedPath) const;

    // The path with every parameter filled in as one percent-encoded segment;
    // none when a parameter is missing or empty.
    std::optional<QString> fill(const QHash<QString, QString>& parameters) const;

private:
    QString pattern_;
    QStringList segments_;
};

} // namespace orv
