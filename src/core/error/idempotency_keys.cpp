/*
 * Gives each request text one random key and holds it until the outcome is known. The order is
 * keyFor(), sending the key through withIdempotencyKey(), then settle(), which drops the key or
 * keeps it for a retry.
 */
#include "core/error/idempotency_keys.h"

#include "core/time/random_source.h"

namespace orv {

QString IdempotencyKeys::keyFor(const QString& request)
{
    if (const auto it = held_.constFind(request); it != held_.constEnd())
        return *it;
    QString key;
    key.reserve(32);
    // Four 32-bit draws, each padded to 8 hex digits, make 32 characters; unpadded, 0x1f would add
    // only "1f" and the length would vary.
    for (int i = 0; i < 4; ++i)
        key += QStringLiteral("%1").arg(random_->nextUInt32(), 8, 16, QLatin1Char('0'));
    held_.insert(request, key);
    return key;
}

bool IdempotencyKeys::outcomeKnown(const std::optional<Failure>& failure)
{
    if (!failure)
        return true;
    switch (failure->kind) {
    case FailureKind::Validation:
    case FailureKind::Unauthorized:
    case FailureKind::Forbidden:
        return true;
    // A 5xx, a lost answer or an unreadable one may follow a done action.
    case FailureKind::Network:
    case FailureKind::Server:
    case FailureKind::InvalidResponse:
    case FailureKind::Unexpected:
    case FailureKind::Cache:
    case FailureKind::LogoutPartial:
        break;
    }
    return false;
}

void IdempotencyKeys::settle(const QString& request, const std::optional<Failure>& failure)
{
    // Removing a request that holds no key does nothing.
    if (outcomeKnown(failure))
        held_.remove(request);
}

RequestOptions withIdempotencyKey(const QString& key)
{
    RequestOptions options;
    if (!key.isEmpty())
        options.headers.set(idempotencyKeyHeader(), key);
    return options;
}

} // namespace orv
