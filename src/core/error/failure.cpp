/*
 * Translates a failure's kind into the fixed name that log lines print; the code plays no part in
 * it.
 */
#include "core/error/failure.h"

namespace orv {

QString Failure::kindName() const
{
    switch (kind) {
    case FailureKind::Network: return QStringLiteral("NetworkFailure");
    case FailureKind::Validation: return QStringLiteral("ValidationFailure");
    case FailureKind::Unauthorized: return QStringLiteral("UnauthorizedFailure");
    case FailureKind::Forbidden: return QStringLiteral("ForbiddenFailure");
    case FailureKind::Server: return QStringLiteral("ServerFailure");
    case FailureKind::Unexpected: return QStringLiteral("UnexpectedFailure");
    case FailureKind::InvalidResponse: return QStringLiteral("InvalidResponseFailure");
    case FailureKind::Cache: return QStringLiteral("CacheFailure");
    case FailureKind::LogoutPartial: return QStringLiteral("LogoutPartialFailure");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new kind has no case above.
    return QStringLiteral("Failure");
}

} // namespace orv
