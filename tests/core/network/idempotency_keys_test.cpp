// The keys of user actions that must happen once: what keeps a key for the
// retry and what ends the action.
#include "core/error/idempotency_keys.h"

#include "support/counting_random.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Each call of keyFor() with the same content has to give the same key until settle() reports an
// outcome for that content.
TEST(IdempotencyKeysTest, ARequestKeepsItsKeyUntilItsOutcomeIsKnown)
{
    test::CountingRandom random;
    IdempotencyKeys keys(random);
    const QString first = keys.keyFor(QStringLiteral("send A"));
    // The counting source yields 1, 2, 3, 4; written as eight hex digits each, four 32-bit words
    // make the 128-bit key.
    EXPECT_EQ(first, QStringLiteral("00000001000000020000000300000004")) << "128 bits of the injected source";
    EXPECT_EQ(keys.keyFor(QStringLiteral("send A")), first);
    EXPECT_NE(keys.keyFor(QStringLiteral("send B")), first) << "other content is another action";

    // nullopt stands for success. A row keeps its key where the service may or may not have acted,
    // and loses it where the answer settles the matter.
    const struct {
        const char* outcome;
        std::optional<Failure> failure;
        bool keptForTheRetry;
    } cases[] = {
        {"success", std::nullopt, false},
        {"no answer", Failure::network(), true},
        {"a server error", Failure{FailureKind::Server, QStringLiteral("server_error")}, true},
        {"an unreadable answer", Failure::invalidResponse(), true},
        {"cancelled or unknown", Failure::unexpected(), true},
        {"refused as invalid", Failure{FailureKind::Validation, QStringLiteral("VALIDATION_ERROR")}, false},
        {"not allowed", Failure{FailureKind::Forbidden, QStringLiteral("FORBIDDEN")}, false},
        {"signed out", Failure{FailureKind::Unauthorized, QStringLiteral("unauthorized")}, false},
    };
    for (const auto& c : cases) {
        const QString request = QString::fromLatin1(c.outcome);
        // The outcome's name doubles as the request content, so rows never share a key. Getting
        // the same key after settle() means a retry repeats the action; a different one means a
        // new action.
        const QString key = keys.keyFor(request);
        keys.settle(request, c.failure);
        EXPECT_EQ(keys.keyFor(request) == key, c.keptForTheRetry) << c.outcome;
    }
}

TEST(IdempotencyKeysTest, TheKeyRidesInItsHeaderOnlyWhenThereIsOne)
{
    EXPECT_EQ(withIdempotencyKey(QStringLiteral("k1")).headers.value(u"idempotency-key"), QStringLiteral("k1"));
    // A null key must leave the header out altogether, not send it empty.
    EXPECT_FALSE(withIdempotencyKey(QString()).headers.contains(u"Idempotency-Key"));
}

} // namespace
} // namespace orv
