#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orv {

// The session's token pair in the secure credential store.
class AuthLocalDataSource {
public:
    virtual ~AuthLocalDataSource() = default;

    // None when absent.
    virtual QCoro::Task<std::optional<QString>> readToken() = 0;
    virtual QCoro::Task<std::optional<QString>> readRefreshToken() = 0;
    virtual QCoro::Task<Result<void>> saveTokens(QString accessToken, QString refreshToken) = 0;
    virtual QCoro::Task<Result<void>> deleteTokens() = 0;
};

// Test double: the pair in memory; `failWrites` makes saving and deleting fail.
class MemoryAuthLocalDataSource final : public AuthLocalDataSource {
public:
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    bool failWrites = false;
    int saves = 0;
    int deletes = 0;

    // Copies first: a member named in co_return may be moved from.
    QCoro::Task<std::optional<QString>> readToken() override
    {
        std::optional<QString> value = accessToken;
        co_return value;
    }
    QCoro::Task<std::optional<QString>> readRefreshToken() override
    {
        std::optional<QString> value = refreshToken;
        co_return value;
    }
    QCoro::Task<Result<void>> saveTokens(QString access, QString refresh) override
    {
        ++saves;
        if (failWrites)
            co_return fail(writeFailed());
        accessToken = std::move(access);
        refreshToken = std::move(refresh);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> deleteTokens() override
    {
        ++deletes;
        if (failWrites)
            co_return fail(writeFailed());
        accessToken.reset();
        refreshToken.reset();
        co_return Result<void>{};
    }

    static Failure writeFailed() { return {FailureKind::Cache, QStringLiteral("token_write_failed")}; }
};

} // namespace orv
