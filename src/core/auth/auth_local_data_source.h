#pragma once
#include "core/auth/stored_token.h"
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orv {

// The session's token pair in the secure credential store. Every reader of
// a token goes through readToken / readRefreshToken, which answer absent,
// present or failed alike for every caller.
class AuthLocalDataSource {
public:
    virtual ~AuthLocalDataSource() = default;

    // A read the store fails is tried once more; a second failure is the
    // answer (logged on "Auth"), and the stored tokens stay.
    QCoro::Task<StoredToken> readToken();
    QCoro::Task<StoredToken> readRefreshToken();
    virtual QCoro::Task<Result<void>> saveTokens(QString accessToken, QString refreshToken) = 0;
    virtual QCoro::Task<Result<void>> deleteTokens() = 0;

protected:
    enum class Key { Access, Refresh };
    // One read as the store answers it: none when it holds nothing.
    virtual QCoro::Task<Result<std::optional<QString>>> readStored(Key key) = 0;

private:
    QCoro::Task<StoredToken> read(Key key);
};

// Test double: the pair in memory; `failWrites` makes saving and deleting
// fail, `failReads` the next that many reads, `failRefreshReads` the next
// that many reads of the refresh token.
class MemoryAuthLocalDataSource final : public AuthLocalDataSource {
public:
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    bool failWrites = false;
    int failReads = 0;
    int failRefreshReads = 0;
    int reads = 0;
    int saves = 0;
    int deletes = 0;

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
    static Failure readFailed() { return {FailureKind::Cache, QStringLiteral("token_read_failed")}; }

protected:
    QCoro::Task<Result<std::optional<QString>>> readStored(Key key) override
    {
        ++reads;
        if (failReads > 0 || (key == Key::Refresh && failRefreshReads > 0)) {
            --(failReads > 0 ? failReads : failRefreshReads);
            co_return fail(readFailed());
        }
        // Copied first: a member named in co_return may be moved from.
        std::optional<QString> value = key == Key::Access ? accessToken : refreshToken;
        co_return value;
    }
};

} // namespace orv
