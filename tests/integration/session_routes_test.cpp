/*
 * Drives the session routes of the local test service through a real HttpClient: asking for a
 * code, verifying it, loading the account, renewing the token pair and signing out. Answers are
 * reduced to a short text such as "401 INVALID_OTP" and compared. The fake session runs on virtual
 * time, so the cooldown and the token expiry are reached by advancing a clock, while the client
 * keeps Qt's real timers. The steps within a test build on each other, since codes and tokens are
 * used up along the way, so their order matters.
 */
#include "core/network/http_client.h"
#include "demo_accounts.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

const QString kOneClinic = QString::fromLatin1(kDemoOneClinicPhone);

// The local service's session routes spoken to through the real client.
class SessionRoutesTest : public ::testing::Test {
protected:
    // The client is built after listen() because its options take the service's base URL.
    void SetUp() override
    {
        addDemoAccounts(session);
        ASSERT_TRUE(service.listen());
        client = std::make_unique<HttpClient>(HttpClientOptions{service.baseUrl()}, QtTimerSource::instance());
    }

    // "200", or the status and the service's code, e.g. "401 INVALID_OTP".
    static std::string outcome(const HttpResult& r)
    {
        if (r)
            return std::to_string(r->status);
        // No answer came at all, so the kind of error stands in for a status.
        if (!r.error().response)
            return httpErrorKindName(r.error().kind).toStdString();
        // An answer without a "code" gives the status and a trailing space, such as "500 ".
        const auto& answer = *r.error().response;
        return std::to_string(answer.status) + " " + answer.data.value("code", std::string());
    }

    HttpResult post(const QString& path, Json body, const QString& token = {})
    {
        RequestOptions options;
        // An empty token sends no Authorization header, as for the code and refresh routes, which
        // the tests call without an access token.
        if (!token.isEmpty())
            options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
        return test::await(client->post(path, std::move(body), std::move(options)));
    }

    HttpResult account(const QString& token)
    {
        RequestOptions options;
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
        return test::await(client->get(QStringLiteral("/account/"), options));
    }

    static Json otpRequest(const QString& phone) { return Json{{"phone", toStd(phone)}}; }
    static Json otpVerify(const QString& phone, const char* otp)
    {
        return Json{{"phone", toStd(phone)}, {"otp", otp}, {"device_name", "FRONT-DESK-PC"}};
    }

    test::VirtualTime time;
    FakeService service;
    // Takes the service and the clock in its constructor, so both are declared before it.
    FakeSession session{service, time};
    std::unique_ptr<HttpClient> client;
};

} // namespace

TEST_F(SessionRoutesTest, SignsInWithTheCodeAfterRefusingRepeatsAndWrongCodes)
{
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/request/"), otpRequest(kOneClinic))), "200");
    // Nothing moved the clock since the first request, so the cooldown still holds.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/request/"), otpRequest(kOneClinic))), "429 RATE_LIMITED");
    // A wrong code is refused without using up the real one, which still works next.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/verify/"), otpVerify(kOneClinic, "000000"))), "401 INVALID_OTP");

    const auto verified = post(QStringLiteral("/auth/otp/verify/"), otpVerify(kOneClinic, "123456"));
    ASSERT_EQ(outcome(verified), "200");
    EXPECT_EQ(session.lastDeviceName(), QStringLiteral("FRONT-DESK-PC"));
    const QString access = toQString(verified->data.at("access_token").get<std::string>());

    const auto loaded = account(access);
    ASSERT_EQ(outcome(loaded), "200");
    EXPECT_EQ(loaded->data["id"], 101);
    ASSERT_EQ(loaded->data["clinics"].size(), 1u);
    EXPECT_EQ(loaded->data["clinics"][0]["role"], "doctor");

    // A code is good once; after the cooldown a new one may be asked for.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/verify/"), otpVerify(kOneClinic, "123456"))), "401 INVALID_OTP");
    time.advance(61s);
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/request/"), otpRequest(kOneClinic))), "200");
}

TEST_F(SessionRoutesTest, RefusesUnknownInactiveMalformedAndTooManyAttempts)
{
    const QString three = QString::fromLatin1(kDemoThreeClinicsPhone);
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/request/"), otpRequest(QStringLiteral("07701234567")))),
              "400 VALIDATION_ERROR");
    // Well formed but unknown to the service, so the refusal is a different one from the malformed
    // number's above.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/verify/"), otpVerify(QStringLiteral("+9647700000001"), "123456"))),
              "400 INVALID_REQUEST");
    // No code was asked for here, so the inactive account is reported without a code ever having
    // been issued to it.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/verify/"),
                           otpVerify(QString::fromLatin1(kDemoInactivePhone), "123456"))),
              "403 USER_INACTIVE");

    ASSERT_EQ(outcome(post(QStringLiteral("/auth/otp/request/"), otpRequest(three))), "200");
    // The answers are dropped: the loop only spends the allowed attempts, whose number comes from
    // the session's own rules. After it even the right code gets 429.
    for (int i = 0; i < session.rules().otpAttempts; ++i)
        post(QStringLiteral("/auth/otp/verify/"), otpVerify(three, "999999"));
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/otp/verify/"), otpVerify(three, "123456"))), "429 RATE_LIMITED");
}

TEST_F(SessionRoutesTest, ExpiredAccessTokenIsRefusedUntilTheRefreshTokenRenewsThePair)
{
    const TokenPair pair = session.signIn(QString::fromLatin1(kDemoThreeClinicsPhone));
    const auto loaded = account(pair.accessToken);
    ASSERT_EQ(outcome(loaded), "200");
    EXPECT_EQ(loaded->data["clinics"].size(), 3u);

    // Exactly the lifetime, not a moment more: a token whose age equals it is already refused.
    time.advance(session.rules().accessTokenLifetime);
    EXPECT_EQ(outcome(account(pair.accessToken)), "401 INVALID_TOKEN");
    EXPECT_EQ(outcome(account(QStringLiteral("made-up"))), "401 INVALID_TOKEN");

    const auto renewed = post(QStringLiteral("/auth/refresh/"), Json{{"refresh_token", toStd(pair.refreshToken)}});
    ASSERT_EQ(outcome(renewed), "200");
    const QString access = toQString(renewed->data.at("access_token").get<std::string>());
    const QString refresh = toQString(renewed->data.at("refresh_token").get<std::string>());
    EXPECT_EQ(outcome(account(access)), "200");
    // Renewing spends the old refresh token, so it can't renew a second time.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/refresh/"), Json{{"refresh_token", toStd(pair.refreshToken)}})),
              "401 INVALID_TOKEN");

    // Only a session the service still accepts is signed out.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/logout/"), Json{{"refresh_token", toStd(refresh)}}, pair.accessToken)),
              "401 INVALID_TOKEN");
    // The refused sign-out above left the session alone, so the same refresh token still works
    // here with the current access token.
    ASSERT_EQ(outcome(post(QStringLiteral("/auth/logout/"), Json{{"refresh_token", toStd(refresh)}}, access)), "200");
    EXPECT_EQ(outcome(account(access)), "401 INVALID_TOKEN");
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/refresh/"), Json{{"refresh_token", toStd(refresh)}})),
              "401 INVALID_TOKEN");
}

TEST_F(SessionRoutesTest, KeptRefreshTokensRenewThePairAfterARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sessions.json"));
    session.keepRefreshTokensIn(path);
    // Two sessions of one account: the second is signed out below, and only the first should
    // outlast the restart.
    const TokenPair kept = session.signIn(kOneClinic);
    const TokenPair spent = session.signIn(kOneClinic);
    ASSERT_EQ(outcome(post(QStringLiteral("/auth/logout/"), Json{{"refresh_token", toStd(spent.refreshToken)}},
                           spent.accessToken)),
              "200");

    // The restarted service knows no access token, but renews the kept pair.
    FakeService restarted;
    FakeSession again{restarted, time};
    addDemoAccounts(again);
    again.keepRefreshTokensIn(path);
    ASSERT_TRUE(restarted.listen());
    // The helpers send through this member, so replacing it points them at the restarted service.
    client = std::make_unique<HttpClient>(HttpClientOptions{restarted.baseUrl()}, QtTimerSource::instance());
    EXPECT_EQ(outcome(account(kept.accessToken)), "401 INVALID_TOKEN");
    // Signing out has to reach the file too, or the restarted service would read this token back
    // in.
    EXPECT_EQ(outcome(post(QStringLiteral("/auth/refresh/"), Json{{"refresh_token", toStd(spent.refreshToken)}})),
              "401 INVALID_TOKEN");
    const auto renewed = post(QStringLiteral("/auth/refresh/"), Json{{"refresh_token", toStd(kept.refreshToken)}});
    ASSERT_EQ(outcome(renewed), "200");
    const auto loaded = account(toQString(renewed->data.at("access_token").get<std::string>()));
    ASSERT_EQ(outcome(loaded), "200");
    EXPECT_EQ(loaded->data["id"], 101);
}
