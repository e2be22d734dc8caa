#pragma once
#include "core/auth/auth_local_data_source.h"

#include <memory>

namespace orv {

class SecureStore;

// The token pair under "auth_token" and "refresh_token" of the platform's
// secure credential store.
class AuthLocalDataSourceImpl final : public AuthLocalDataSource {
public:
    static inline const QString kAccessTokenKey = QStringLiteral("auth_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("refresh_token");

    explicit AuthLocalDataSourceImpl(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

    // All or nothing: when the second write fails both keys are deleted, so
    // no half pair is restored at the next start.
    QCoro::Task<Result<void>> saveTokens(QString accessToken, QString refreshToken) override;
    // Deletes both keys even when the first delete fails.
    QCoro::Task<Result<void>> deleteTokens() override;

protected:
    QCoro::Task<Result<std::optional<QString>>> readStored(Key key) override;

private:

    std::shared_ptr<SecureStore> store_;
};

} // namespace orv
