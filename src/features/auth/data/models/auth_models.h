#pragma once
#include "core/json/json_view.h"

#include <QString>

namespace orv {

struct OtpRequestBody {
    QString phone; // E.164
    Json toJson() const;
};

struct OtpVerifyBody {
    QString phone;
    QString otp; // ASCII digits
    QString deviceName;
    // "device_name" only when the name is not empty.
    Json toJson() const;
};

struct TokenPairResponse {
    QString accessToken;
    QString refreshToken;
    // Throws JsonFormatError unless both tokens are texts, not empty, of an object.
    static TokenPairResponse fromJson(const Json& json);
};

struct LogoutRequest {
    QString refreshToken;
    Json toJson() const;
};

} // namespace orv
