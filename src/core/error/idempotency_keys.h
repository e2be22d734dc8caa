#pragma once
#include "core/error/failure.h"
#include "core/network/http_types.h"

#include <QHash>
#include <QString>

#include <optional>

namespace orv {

class RandomSource;

// The header a POST carries its user action's key in: the service acts once
// per key and answers a repeat with the first result.
inline QString idempotencyKeyHeader() { return QStringLiteral("Idempotency-Key"); }

// The keys of user actions that must take effect once (a create, a sign).
// The same request asked again keeps its key, so a retry after a time-out is
// answered with the first result instead of making a second record; a
// request with other content is another action with its own key.
class IdempotencyKeys {
public:
    explicit IdempotencyKeys(RandomSource& random) : random_(&random) {}

    // The key of this request (its content, as the caller spells it).
    QString keyFor(const QString& request);
    // The outcome of the request: a success or a refusal by the service ends
    // the action, so asking again is a new one; no answer, or one that could
    // not be read, leaves the key for the retry.
    void settle(const QString& request, const std::optional<Failure>& failure);

    static bool outcomeKnown(const std::optional<Failure>& failure);

private:
    RandomSource* random_;
    QHash<QString, QString> held_;
};

// Request options carrying the key.
RequestOptions withIdempotencyKey(const QString& key);

} // namespace orv
