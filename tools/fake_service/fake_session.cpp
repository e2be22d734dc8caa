/*
 * Plays sign-in by phone: a one-time code is requested, then verified in exchange for an access
 * and a refresh token, and the refresh token later buys a new pair. The maps otp_, accessTokens_
 * and refreshTokens_ hold that state, and issue() is where new pairs enter it. Other fakes call
 * authenticate() to turn a request's access token into a user id, and the socket gate applies the
 * same lookup. Refresh tokens alone can outlive the process, through an optional file.
 */
#include "fake_session.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace orv::fake {

namespace {
// A plus sign and 8 to 15 digits, the first not 0: "+9647701112233" passes, "07701112233" does
// not.
bool isE164(const QString& phone)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+[1-9][0-9]{7,14}$"));
    return pattern.match(phone).hasMatch();
}

// Id128 writes the UUID as 32 hex digits without braces or dashes, so "at_" gives a token of 35
// characters.
QString newToken(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

FakeSession::FakeSession(FakeService& service, const Clock& clock, SessionRules rules)
    : clock_(&clock), rules_(std::move(rules))
{
    service.route(QStringLiteral("POST"), QStringLiteral("/auth/otp/request/"),
                  [this](const FakeRequest& r) { return requestOtp(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/auth/otp/verify/"),
                  [this](const FakeRequest& r) { return verifyOtp(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/auth/refresh/"),
                  [this](const FakeRequest& r) { return refresh(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/auth/logout/"),
                  [this](const FakeRequest& r) { return logout(r); });
    service.route(QStringLiteral("GET"), QStringLiteral("/account/"),
                  [this](const FakeRequest& r) { return account(r); });
    // A live channel with an unknown or expired token ends as "authorization expired".
    service.setSocketGate([this](const FakeSocket& socket) -> std::optional<int> {
        // Judged when the socket opens and not again, so a token that expires later does not close
        // a live channel.
        const auto token = socket.bearerToken();
        if (!token || !userForAccessToken(*token))
            return 4001;
        return std::nullopt;
    });
}

void FakeSession::addUser(const QString& phone, Json account, bool active)
{
    // Read before account is moved from below. The account must be a JSON object, since value()
    // throws on anything else; without an "id" the user gets 0.
    const qint64 id = account.value("id", qint64(0));
    users_.append(User{id, phone, std::move(account), active});
}

// Adds the tokens stored in the file, an object of token to user id, to those in memory. The path
// is set first, so a missing or unreadable file still leaves saving switched on and the next
// issue() writes it.
void FakeSession::keepRefreshTokensIn(const QString& path)
{
    refreshTokensPath_ = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const Json stored = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!stored.is_object())
        return;
    for (const auto& [token, user] : stored.items()) {
        if (user.is_number_integer())
            refreshTokens_.insert(QString::fromStdString(token), user.get<qint64>());
    }
}

// Rewrites the whole map each time. QSaveFile replaces the old file only at commit(), so an
// interrupted write leaves the previous tokens in place.
void FakeSession::storeRefreshTokens() const
{
    if (refreshTokensPath_.isEmpty())
        return;
    Json out = Json::object();
    for (auto it = refreshTokens_.constBegin(); it != refreshTokens_.constEnd(); ++it)
        out[toStd(it.key())] = it.value();
    QSaveFile file(refreshTokensPath_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(out.dump()));
        file.commit();
    }
}

QList<FakeSession::UserRecord> FakeSession::users() const
{
    QList<UserRecord> out;
    for (const auto& user : users_)
        out.append(UserRecord{user.id, user.phone, user.account});
    return out;
}

const FakeSession::User* FakeSession::userByPhone(const QString& phone) const
{
    for (const auto& user : users_) {
        if (user.phone == phone)
            return &user;
    }
    return nullptr;
}

TokenPair FakeSession::issue(qint64 userId)
{
    TokenPair pair{newToken("at_"), newToken("rt_")};
    // The access token remembers its refresh token so logout() can remove both. Issued at 1000
    // with a lifetime count of 5000 it expires at 6000, and at exactly 6000 it is already refused.
    accessTokens_.insert(pair.accessToken,
                         AccessToken{userId, clock_->monotonicMs() + rules_.accessTokenLifetime.count(), pair.refreshToken});
    refreshTokens_.insert(pair.refreshToken, userId);
    storeRefreshTokens();
    return pair;
}

// Skips the code and the active check. An unknown phone gets tokens for user 0, which
// authenticate() accepts although account() may find no such user.
TokenPair FakeSession::signIn(const QString& phone)
{
    const User* user = userByPhone(phone);
    return issue(user ? user->id : 0);
}

// Refresh tokens are left alone, so a client can still recover through refresh().
void FakeSession::expireAccessTokens()
{
    for (auto& token : accessTokens_)
        token.expiresAtMs = clock_->monotonicMs() - 1;
}

std::optional<qint64> FakeSession::userForAccessToken(const QString& token) const
{
    const auto it = accessTokens_.constFind(token);
    if (it == accessTokens_.constEnd() || it->expiresAtMs <= clock_->monotonicMs())
        return std::nullopt;
    return it->userId;
}

// An unknown user, a missing "is_physician" and a value that is no boolean all count as false.
bool FakeSession::isPhysician(qint64 userId) const
{
    for (const auto& user : users_) {
        if (user.id == userId) {
            const auto it = user.account.find("is_physician");
            return it != user.account.end() && it->is_boolean() && it->get<bool>();
        }
    }
    return false;
}

// A missing, unknown or expired token gives the same 401, so the client cannot tell which it was.
std::expected<qint64, FakeAnswer> FakeSession::authenticate(const FakeRequest& request) const
{
    const auto token = request.bearerToken();
    const auto user = token ? userForAccessToken(*token) : std::nullopt;
    if (!user)
        return std::unexpected(FakeAnswer::error(401, "INVALID_TOKEN"));
    return *user;
}

FakeAnswer FakeSession::tokenAnswer(const TokenPair& pair)
{
    return FakeAnswer::json(200, Json{{"access_token", toStd(pair.accessToken)},
                                      {"refresh_token", toStd(pair.refreshToken)}});
}

FakeAnswer FakeSession::requestOtp(const FakeRequest& request)
{
    const auto phone = request.jsonText("phone");
    if (!phone || !isE164(*phone))
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 now = clock_->monotonicMs();
    // Creates the entry on a number's first request; its empty requestedAtMs then skips the
    // cooldown test.
    OtpState& state = otp_[*phone];
    // A refused request does not move requestedAtMs, so asking too early does not lengthen the
    // wait. With a cooldown of 60000, a repeat after 59999 is refused and one after 60000 passes.
    if (state.requestedAtMs && now - *state.requestedAtMs < rules_.otpCooldown.count())
        return FakeAnswer::error(429, "RATE_LIMITED");
    // Unknown numbers get the same answer, so the route does not reveal who has an account.
    state = OtpState{now, 0, true};
    return FakeAnswer::json(200, Json{{"detail", "OTP sent"}});
}

FakeAnswer FakeSession::verifyOtp(const FakeRequest& request)
{
    const auto phone = request.jsonText("phone");
    const auto code = request.jsonText("otp");
    if (!phone || !code)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // The user is looked at before the code, so an unknown or inactive number gets its own error
    // whatever code is sent.
    const User* user = userByPhone(*phone);
    if (!user)
        return FakeAnswer::error(400, "INVALID_REQUEST");
    if (!user->active)
        return FakeAnswer::error(403, "USER_INACTIVE");

    auto it = otp_.find(*phone);
    // requestOtp() sets pending together with requestedAtMs, so testing pending first makes the
    // dereference valid. A code exactly as old as its lifetime is still accepted.
    if (it == otp_.end() || !it->pending || clock_->monotonicMs() - *it->requestedAtMs > rules_.otpLifetime.count())
        return FakeAnswer::error(401, "INVALID_OTP");
    // Tested before the code is compared: with three attempts allowed, three wrong codes get 401
    // and the fourth try gets 429 even if correct. A new requestOtp() resets the count.
    if (it->failedAttempts >= rules_.otpAttempts)
        return FakeAnswer::error(429, "RATE_LIMITED");
    if (*code != rules_.otpCode) {
        ++it->failedAttempts;
        return FakeAnswer::error(401, "INVALID_OTP");
    }
    // A code works once; after this the number has to request another.
    it->pending = false;
    lastDeviceName_ = request.jsonText("device_name").value_or(QString());
    return tokenAnswer(issue(user->id));
}

FakeAnswer FakeSession::refresh(const FakeRequest& request)
{
    const auto token = request.jsonText("refresh_token");
    if (!token)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const auto it = refreshTokens_.constFind(*token);
    if (it == refreshTokens_.constEnd())
        return FakeAnswer::error(401, "INVALID_TOKEN");
    // Copied before the erase, which invalidates the iterator.
    const qint64 userId = *it;
    // Rotation: the used refresh token is spent.
    refreshTokens_.erase(it);
    // issue() also saves the map, which removes the spent token from the file. Access tokens from
    // the earlier pair keep working until they expire.
    return tokenAnswer(issue(userId));
}

FakeAnswer FakeSession::logout(const FakeRequest& request)
{
    // The service signs out only a session it still accepts.
    if (const auto user = authenticate(request); !user)
        return user.error();
    // The refresh token is optional: without it the answer is still 200, but no token is removed.
    if (const auto token = request.jsonText("refresh_token")) {
        refreshTokens_.remove(*token);
        storeRefreshTokens();
        accessTokens_.removeIf([&](const auto& entry) { return entry.value().refreshToken == *token; });
    }
    return FakeAnswer::json(200, Json::object());
}

FakeAnswer FakeSession::account(const FakeRequest& request) const
{
    const auto user = authenticate(request);
    if (!user)
        return user.error();
    for (const auto& u : users_) {
        if (u.id == *user)
            return FakeAnswer::json(200, u.account);
    }
    // Reached when a valid token names a user that was never added, as signIn() with an unknown
    // phone can produce.
    return FakeAnswer::error(404, "USER_NOT_FOUND");
}

} // namespace orv::fake
