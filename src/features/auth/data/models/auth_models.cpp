/*
 * Converts the bodies of the session calls to JSON and reads the token pair back. Reading is
 * strict: a pair that is returned has two non-empty tokens, so the repository can store it without
 * checking again.
 */
#include "features/auth/data/models/auth_models.h"

namespace orv {

Json OtpRequestBody::toJson() const { return Json{{"phone", toStd(phone)}}; }

Json OtpVerifyBody::toJson() const
{
    Json body{{"phone", toStd(phone)}, {"otp", toStd(otp)}};
    if (!deviceName.isEmpty())
        body["device_name"] = toStd(deviceName);
    return body;
}

TokenPairResponse TokenPairResponse::fromJson(const Json& json)
{
    const JsonView body = JsonView(json).object();
    TokenPairResponse pair{body["access_token"].string(), body["refresh_token"].string()};
    // An empty token is no session: stored, the next start would find none.
    if (pair.accessToken.isEmpty())
        throw JsonFormatError(QStringLiteral("access_token"), QStringLiteral("is empty"));
    // Checked second, so when both are empty the error names "access_token".
    if (pair.refreshToken.isEmpty())
        throw JsonFormatError(QStringLiteral("refresh_token"), QStringLiteral("is empty"));
    return pair;
}

Json LogoutRequest::toJson() const { return Json{{"refresh_token", toStd(refreshToken)}}; }

} // namespace orv
