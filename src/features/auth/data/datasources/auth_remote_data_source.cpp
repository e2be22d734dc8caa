/*
 * Sends the code request, the code check and the sign-out as JSON posts over the shared HTTP
 * client. Each call turns its body into JSON, awaits the post and passes a transport error on
 * unchanged. Only the code check reads the answer; the other two treat a successful post as the
 * whole result.
 */
#include "features/auth/data/datasources/auth_remote_data_source.h"

#include "core/auth/auth_interceptors.h"
#include "core/network/http_client.h"

#include <chrono>

namespace orv {

namespace {

const QString kOtpRequestPath = QStringLiteral("/auth/otp/request/");
const QString kOtpVerifyPath = QStringLiteral("/auth/otp/verify/");
const QString kLogoutPath = QStringLiteral("/auth/logout/");
constexpr std::chrono::milliseconds kLogoutTimeout{4000};

} // namespace

QCoro::Task<std::expected<void, HttpError>> AuthRemoteDataSourceImpl::requestLoginOtp(OtpRequestBody body)
{
    RequestBody json = body.toJson();
    auto result = co_await http_->post(kOtpRequestPath, std::move(json));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return std::expected<void, HttpError>{};
}

QCoro::Task<std::expected<TokenPairResponse, HttpError>> AuthRemoteDataSourceImpl::verifyLoginOtp(OtpVerifyBody body)
{
    RequestBody json = body.toJson();
    auto result = co_await http_->post(kOtpVerifyPath, std::move(json));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // Parsing may throw out of the coroutine, so the caller needs a handler besides checking the
    // expected value.
    co_return TokenPairResponse::fromJson(result->data);
}

QCoro::Task<std::expected<void, HttpError>> AuthRemoteDataSourceImpl::logout(LogoutRequest body)
{
    RequestOptions options;
    options.connectTimeout = kLogoutTimeout;
    options.sendTimeout = kLogoutTimeout;
    options.receiveTimeout = kLogoutTimeout;
    // Marks the request for AuthInterceptor as one that carries the refresh token, so the body can
    // go out with the token stored at that moment.
    options.extras.insert(QString::fromLatin1(AuthInterceptor::kSendsRefreshToken), true);
    RequestBody json = body.toJson();
    auto result = co_await http_->post(kLogoutPath, std::move(json), std::move(options));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return std::expected<void, HttpError>{};
}

} // namespace orv
