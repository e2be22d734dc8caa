#pragma once
#include "features/auth/data/models/auth_models.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// The three session calls. A transport error comes back as the error; a
// malformed answer throws JsonFormatError.
class AuthRemoteDataSource {
public:
    virtual ~AuthRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<void, HttpError>> requestLoginOtp(OtpRequestBody body) = 0;
    virtual QCoro::Task<std::expected<TokenPairResponse, HttpError>> verifyLoginOtp(OtpVerifyBody body) = 0;
    virtual QCoro::Task<std::expected<void, HttpError>> logout(LogoutRequest body) = 0;
};

// Over the REST client (its base address ends in "/api").
class AuthRemoteDataSourceImpl final : public AuthRemoteDataSource {
public:
    explicit AuthRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<std::expected<void, HttpError>> requestLoginOtp(OtpRequestBody body) override;
    QCoro::Task<std::expected<TokenPairResponse, HttpError>> verifyLoginOtp(OtpVerifyBody body) override;
    // Sign-out must not hold the user up: 4 s each to connect, send and
    // answer. The body's refresh token is the one stored when it is sent.
    QCoro::Task<std::expected<void, HttpError>> logout(LogoutRequest body) override;

private:
    HttpClient* http_;
};

} // namespace orv
