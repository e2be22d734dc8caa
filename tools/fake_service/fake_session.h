#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QHash>

#include <chrono>
#include <expected>
#include <optional>

namespace orv::fake {

struct SessionRules {
    QString otpCode = QStringLiteral("123456");
    std::chrono::milliseconds otpCooldown = std::chrono::seconds(60);
    std::chrono::milliseconds otpLifetime = std::chrono::minutes(15);
    int otpAttempts = 5;
    std::chrono::milliseconds accessTokenLifetime = std::chrono::minutes(15);
};

struct TokenPair {
    QString accessToken;
    QString refreshToken;
};

// Users, one-time codes and tokens of the session routes, enforced as the
// real service does: wrong codes, repeated requests, unknown or expired
// tokens are refused with the service's error codes.
class FakeSession {
public:
    FakeSession(FakeService& service, const Clock& clock = SystemClock::instance(), SessionRules rules = {});

    const SessionRules& rules() const { return rules_; }

    // `account` is the answer of GET "/account/" for this user.
    void addUser(const QString& phone, Json account, bool active = true);
    // Issues a token pair without the one-time code.
    TokenPair signIn(const QString& phone);
    void expireAccessTokens();
    // Keeps the refresh tokens in a file, read now and written after each
    // change, so a client stays signed in across a restart of the service.
    void keepRefreshTokensIn(const QString& path);
    // The device name sent with the last successful verification.
    QString lastDeviceName() const { return lastDeviceName_; }

    // The id of the user whose valid access token the request carries, or
    // the 401 answer; for routes that need a signed-in user.
    std::expected<qint64, FakeAnswer> authenticate(const FakeRequest& request) const;
    std::optional<qint64> userForAccessToken(const QString& token) const;
    // The "is_physician" of the user's account; false for an unknown user.
    bool isPhysician(qint64 userId) const;

    struct UserRecord {
        qint64 id = 0;
        QString phone;
        // The answer of GET "/account/".
        Json account;
    };
    // Every user, in the order added.
    QList<UserRecord> users() const;

private:
    struct User {
        qint64 id = 0;
        QString phone;
        Json account;
        bool active = true;
    };
    struct OtpState {
        std::optional<qint64> requestedAtMs;
        int failedAttempts = 0;
        bool pending = false;
    };
    struct AccessToken {
        qint64 userId = 0;
        qint64 expiresAtMs = 0;
        QString refreshToken;
    };

    FakeAnswer requestOtp(const FakeRequest& request);
    FakeAnswer verifyOtp(const FakeRequest& request);
    FakeAnswer refresh(const FakeRequest& request);
    FakeAnswer logout(const FakeRequest& request);
    FakeAnswer account(const FakeRequest& request) const;

    const User* userByPhone(const QString& phone) const;
    TokenPair issue(qint64 userId);
    static FakeAnswer tokenAnswer(const TokenPair& pair);
    void storeRefreshTokens() const;

    const Clock* clock_;
    SessionRules rules_;
    QList<User> users_;
    QHash<QString, OtpState> otp_;
    QHash<QString, AccessToken> accessTokens_;
    QHash<QString, qint64> refreshTokens_;
    QString refreshTokensPath_;
    QString lastDeviceName_;
};

} // namespace orv::fake
