/*
 * Token storage is tested first on its own, over stores that fail in chosen ways, and then the
 * sign-in data layer as a whole over HTTP. A call goes from a use case or the repository through
 * the remote source and the API client to the fake service. Its outcome is read in three places:
 * the returned result, the tokens and status in memory, and the service's log of requests. Service
 * and client share one virtual clock, so a time limit passes only when a test moves it. Some tests
 * build a separate HttpClient where the address or the handling of a request has to differ.
 */
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/auth_use_cases.h"

#include "core/auth/api_client.h"
#include "core/auth/session_exit.h"
#include "core/network/http_client.h"
#include "core/platform/platform_info.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/services/device_info_service.h"

#include "demo_accounts.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

const QString kPhone = QString::fromLatin1(fake::kDemoOneClinicPhone);

// Fails every write to one key; everything else is kept in memory.
class FailingKeyStore final : public SecureStore {
public:
    explicit FailingKeyStore(QString key) : failing_(std::move(key)) {}
    QCoro::Task<Result<std::optional<QString>>> read(QString key) override
    {
        // A missing key is a success without a value, not a failure; the token source has to tell
        // these two apart.
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<Result<void>> write(QString key, QString value) override
    {
        // Refuses before touching values, so an older entry under this key stays, and the test can
        // see whether the caller removes it.
        if (key == failing_)
            co_return fail(storeFailed());
        values.insert(key, value);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(QString key) override
    {
        values.remove(key);
        co_return Result<void>{};
    }
    QHash<QString, QString> values;

private:
    QString failing_;
};

TEST(AuthLocalDataSourceTest, KeepsThePairUnderItsTwoKeys)
{
    auto store = std::make_shared<MemorySecureStore>();
    AuthLocalDataSourceImpl tokens(store);
    ASSERT_TRUE(test::await(tokens.saveTokens(QStringLiteral("a1"), QStringLiteral("r1"))));
    EXPECT_EQ(store->values().value(QStringLiteral("auth_token")), QStringLiteral("a1"));
    EXPECT_EQ(store->values().value(QStringLiteral("refresh_token")), QStringLiteral("r1"));
    EXPECT_EQ(test::await(tokens.readToken()), StoredToken::present(QStringLiteral("a1")));
    EXPECT_EQ(test::await(tokens.readRefreshToken()), StoredToken::present(QStringLiteral("r1")));
    ASSERT_TRUE(test::await(tokens.deleteTokens()));
    EXPECT_EQ(test::await(tokens.readToken()), StoredToken::absent());
    // Looks into the store itself: deleting must take both keys away, not just make the reads come
    // back absent.
    EXPECT_TRUE(store->values().isEmpty());

    // With the store failing, a read must say failed and not absent, or a broken store would look
    // like a user who is signed out.
    store->failAll = true;
    EXPECT_EQ(test::await(tokens.readToken()), StoredToken::failed(SecureStore::storeFailed()));
    EXPECT_FALSE(test::await(tokens.saveTokens(QStringLiteral("a"), QStringLiteral("r"))));
}

TEST(AuthLocalDataSourceTest, AFailedSecondWriteLeavesNoHalfPair)
{
    auto store = std::make_shared<FailingKeyStore>(QStringLiteral("refresh_token"));
    store->values.insert(QStringLiteral("refresh_token"), QStringLiteral("old-refresh"));
    AuthLocalDataSourceImpl tokens(store);
    // Without a clean-up the store would be left with new-access beside old-refresh, halves of two
    // different pairs. Both keys are expected to go, even the older one that this call did not
    // write.
    EXPECT_FALSE(test::await(tokens.saveTokens(QStringLiteral("new-access"), QStringLiteral("new-refresh"))));
    EXPECT_TRUE(store->values.isEmpty());
    EXPECT_EQ(test::await(tokens.readToken()), StoredToken::absent());
}

// Reads the store fails a given number of times before it answers.
class FlakySecureStore final : public SecureStore {
public:
    // Goes down by one with each refused read: at 1 the first read fails and the second answers.
    int failures = 0;
    // Counts refused reads too, which is how the test sees a second try.
    int reads = 0;
    QHash<QString, QString> values;

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override
    {
        ++reads;
        if (failures > 0) {
            --failures;
            co_return fail(storeFailed());
        }
        if (!values.contains(key))
            co_return std::optional<QString>();
        co_return std::optional<QString>(values.value(key));
    }
    QCoro::Task<Result<void>> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(QString key) override
    {
        values.remove(key);
        co_return Result<void>{};
    }
};

TEST(AuthLocalDataSourceTest, EveryReadIsAbsentPresentOrFailedAndAFailureIsTriedOnceMore)
{
    // The last field is how many store reads one token read may cost. Only a failure is tried
    // again: one failure gives the value on the second read, two are final, and there is no third.
    // A key that is absent, or holds an empty value, is an answer and costs a single read.
    struct Case {
        const char* name;
        std::optional<QString> stored;
        int failures;
        StoredToken expected;
        int reads;
    } cases[] = {
        {"absent", std::nullopt, 0, StoredToken::absent(), 1},
        {"empty", QString(), 0, StoredToken::absent(), 1},
        {"present", QStringLiteral("a1"), 0, StoredToken::present(QStringLiteral("a1")), 1},
        {"failed once", QStringLiteral("a1"), 1, StoredToken::present(QStringLiteral("a1")), 2},
        {"failed twice", QStringLiteral("a1"), 2, StoredToken::failed(SecureStore::storeFailed()), 2},
    };
    for (const auto& c : cases) {
        // Both readers go through the same table, so the access and the refresh token cannot drift
        // into different rules.
        for (const bool refresh : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refresh ? " refresh" : " access"));
            auto store = std::make_shared<FlakySecureStore>();
            const QString key = refresh ? QStringLiteral("refresh_token") : QStringLiteral("auth_token");
            if (c.stored)
                store->values.insert(key, *c.stored);
            store->failures = c.failures;
            AuthLocalDataSourceImpl tokens(store);
            const StoredToken read = test::await(refresh ? tokens.readRefreshToken() : tokens.readToken());
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(store->reads, c.reads);
            // A failed read deletes nothing.
            EXPECT_EQ(store->values.contains(key), c.stored.has_value());
        }
    }
}

// The sign-in data layer against the local test service, in virtual time.
class AuthRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // The client and the repository get the same SessionExit, built from tokens, prefs and
        // status, so tests can read the end of a session from those three whichever side caused
        // it.
        api = std::make_unique<ApiClient>(*exit, HttpClientOptions{service.baseUrl()}, time, time);
        fake::addDemoAccounts(session);
        // The device service was built from platform before this name is set, and a test below
        // expects the name in the request, so it has to be read at the time of the call and not at
        // construction.
        platform.computer = QStringLiteral("FRONT-DESK");
        repository = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSourceImpl>(api->http()), tokens,
                                                          exit, status, device);
    }

    // Runs the task while virtual time stands still, moving it on only when
    // asked to.
    template <typename T>
    T run(QCoro::Task<T>&& task)
    {
        return test::await(std::move(task));
    }

    // The service, the session and the client are all built on this clock, so it is declared first
    // and destroyed last.
    test::VirtualTime time;
    fake::FakeService service{time};
    fake::FakeSession session{service, time};
    FixedPlatformInfo platform;
    MemoryPreferenceStore preferences;
    std::shared_ptr<MemoryAuthLocalDataSource> tokens = std::make_shared<MemoryAuthLocalDataSource>();
    std::shared_ptr<ClinicPreferencesService> prefs = std::make_shared<ClinicPreferencesService>(preferences);
    std::shared_ptr<AuthStatusNotifier> status = std::make_shared<AuthStatusNotifier>();
    std::shared_ptr<DeviceInfoService> device = std::make_shared<DeviceInfoService>(platform);
    // Built from the objects behind tokens, prefs and status, so these must be declared above it;
    // members are set up in the order they are written.
    std::shared_ptr<SessionExit> exit = std::make_shared<SessionExit>(*tokens, *prefs, *status);
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<AuthRepositoryImpl> repository;
};

TEST_F(AuthRepositoryTest, RequestThenVerifyStoresTheTokensAndSignsIn)
{
    RequestLoginOtpUseCase request(repository);
    VerifyLoginOtpUseCase verify(repository);
    QString padded = QStringLiteral("  ") + kPhone + QStringLiteral(" ");
    ASSERT_TRUE(run(request.call(std::move(padded))));
    // The number was passed with blanks on both sides; the body holds it bare.
    EXPECT_EQ(service.requests().last().json, (Json{{"phone", fake::kDemoOneClinicPhone}}));

    // Wrong code: the service's code reaches the caller, nothing is stored.
    VerifyLoginOtpParams wrongCode{kPhone, QStringLiteral("000000")};
    auto wrong = run(verify.call(std::move(wrongCode)));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().code, QStringLiteral("INVALID_OTP"));
    EXPECT_FALSE(status->isAuthenticated());
    EXPECT_EQ(tokens->saves, 0);

    // Arabic-Indic digits and a trailing blank arrive as six ASCII digits.
    VerifyLoginOtpParams arabicCode{kPhone, QStringLiteral("١٢٣٤٥٦ ")};
    ASSERT_TRUE(run(verify.call(std::move(arabicCode))));
    const Json sent = service.requests().last().json;
    EXPECT_EQ(sent["otp"], "123456");
    EXPECT_EQ(sent["device_name"], "FRONT-DESK");
    EXPECT_EQ(session.lastDeviceName(), QStringLiteral("FRONT-DESK"));
    EXPECT_TRUE(tokens->accessToken.has_value());
    EXPECT_TRUE(tokens->refreshToken.has_value());
    EXPECT_TRUE(status->isAuthenticated());
}

TEST_F(AuthRepositoryTest, MalformedTokenAnswersAreInvalidAndStoreNothing)
{
    // Three ways a 200 can lack a usable pair: the refresh token is missing, the access token is a
    // number, or a list stands where an object is needed.
    const Json answers[] = {
        Json{{"access_token", "a"}},
        Json{{"access_token", 42}, {"refresh_token", "r"}},
        Json::array({"a", "r"}),
    };
    for (const Json& body : answers) {
        service.script(QStringLiteral("POST"), QStringLiteral("/auth/otp/verify/"), {.status = 200, .body = body});
        auto result = run(repository->verifyLoginOtp(QStringLiteral("123456"), kPhone));
        ASSERT_FALSE(result) << body.dump();
        EXPECT_EQ(result.error(), Failure::invalidResponse()) << body.dump();
    }
    // Still zero after all three answers, so not even the one good half of the first was stored.
    EXPECT_EQ(tokens->saves, 0);
    EXPECT_FALSE(status->isAuthenticated());
}

TEST_F(AuthRepositoryTest, RefusedAndUnreachableRequestsKeepTheirKinds)
{
    // This request uses up the allowance. The clock does not move before the next one, so that is
    // refused as coming too soon.
    run(repository->requestLoginOtp(kPhone));
    auto again = run(repository->requestLoginOtp(kPhone));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, QStringLiteral("RATE_LIMITED"));

    // Nothing listens on port 1: no connection.
    HttpClient nowhere({QUrl(QStringLiteral("http://127.0.0.1:1/api"))}, time);
    AuthRepositoryImpl offline(std::make_shared<AuthRemoteDataSourceImpl>(nowhere), tokens, exit, status, device);
    auto unreachable = run(offline.requestLoginOtp(kPhone));
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().kind, FailureKind::Network);
}

TEST_F(AuthRepositoryTest, LogoutSendsTheRefreshTokenOnlyWhenThereIsOne)
{
    const auto pair = session.signIn(kPhone);
    tokens->accessToken = pair.accessToken;
    tokens->refreshToken = pair.refreshToken;
    (void)prefs->saveDoctorId(7);

    ASSERT_TRUE(run(repository->logout()));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/logout/")), 1);
    EXPECT_EQ(service.requests().last().json, (Json{{"refresh_token", toStd(pair.refreshToken)}}));
    EXPECT_FALSE(tokens->accessToken.has_value());
    // The doctor id belongs to the user who signed out and must not carry over to the next
    // sign-in.
    EXPECT_EQ(prefs->getDoctorId(), std::nullopt);

    // A second sign-out finds nothing to send and still succeeds.
    ASSERT_TRUE(run(repository->logout()));
    // A token that is there but empty is a different case from one that is missing. Neither is
    // sent, so the count below stays at one.
    tokens->refreshToken = QString();
    ASSERT_TRUE(run(repository->logout()));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/logout/")), 1);
}

TEST_F(AuthRepositoryTest, LogoutRunsEveryStepAndReportsAPartialCleanUp)
{
    const auto pair = session.signIn(kPhone);
    tokens->accessToken = pair.accessToken;
    tokens->refreshToken = pair.refreshToken;
    tokens->failWrites = true;
    auto result = run(repository->logout());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Failure::logoutPartial());
    // Counts the attempt, not its success: the clean-up was tried once although it could not go
    // through, and its failure is what made the result partial.
    EXPECT_EQ(tokens->deletes, 1);
}

TEST_F(AuthRepositoryTest, AnUnansweredLogoutGivesUpAfterFourSeconds)
{
    tokens->accessToken = QStringLiteral("a");
    tokens->refreshToken = QStringLiteral("r");
    service.script(QStringLiteral("POST"), QStringLiteral("/auth/logout/"), {.delay = 60s});
    std::optional<Result<void>> result;
    // Stores the outcome in a local, so the test can look at it while the logout is still running.
    // The lambda needs a name: a coroutine finds its captures in the lambda object, and a
    // temporary one would be gone after the first suspension.
    auto logout = [&]() -> QCoro::Task<> { result = co_await repository->logout(); };
    auto task = logout();
    // Real events run until the request has arrived. Moving the clock earlier could spend the four
    // seconds before the wait for an answer had begun.
    while (service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/logout/")) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // 3900 ms is just short of the limit. The 200 ms added below make 4100, past 4000 but far from
    // the 60 s of the scripted answer, so a result can only come from the limit.
    time.advance(3900ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.has_value());
    time.advance(200ms);
    // The result may need several turns of the event loop. At most 50 turns of up to 20 ms bound
    // the wait to about a second, after which the assertion fails instead of the test hanging.
    for (int i = 0; i < 50 && !result; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error(), Failure::logoutPartial());
    // Both tokens go although the service never confirmed the sign-out; the partial result tells
    // the caller that this side alone is done.
    EXPECT_FALSE(tokens->accessToken.has_value());
    EXPECT_FALSE(tokens->refreshToken.has_value());
}

TEST_F(AuthRepositoryTest, ASignOutWhoseAccessTokenExpiredRevokesTheRefreshTokenInUse)
{
    const auto pair = session.signIn(kPhone);
    tokens->accessToken = pair.accessToken;
    tokens->refreshToken = pair.refreshToken;
    // The refresh token still works, so the logout can obtain a new pair on its way.
    session.expireAccessTokens();

    ASSERT_TRUE(run(repository->logout()));
    // The logout's 401 renewed the pair; its retry named the renewed
    // refresh token, not the one read before the call.
    ASSERT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")), 1);
    QList<Json> logouts;
    for (const auto& r : service.requests()) {
        if (r.path.endsWith(QLatin1String("/auth/logout/")))
            logouts << r.json;
    }
    // The service logs the refused attempt as well as the retry, hence two bodies.
    ASSERT_EQ(logouts.size(), 2);
    EXPECT_EQ(logouts[0], (Json{{"refresh_token", toStd(pair.refreshToken)}}));
    // Renewing replaced the refresh token. Sending the old one again would leave the renewed
    // session open at the service.
    EXPECT_NE(logouts[1], logouts[0]);
    EXPECT_FALSE(tokens->accessToken.has_value());
    // The service no longer renews the session with it.
    HttpClient bare(HttpClientOptions{service.baseUrl()}, time);
    // The retry's body already has the field that a refresh needs, so it is sent as it was. The
    // bare client has no interceptors added, so the 401 comes back to the test instead of being
    // handled on the way.
    Json body = logouts[1];
    auto again = run(bare.post(QStringLiteral("/auth/refresh/"), RequestBody(std::move(body))));
    ASSERT_FALSE(again);
    ASSERT_TRUE(again.error().response);
    EXPECT_EQ(again.error().response->status, 401);
}

// Records each request's options as they leave.
class RecordingLink final : public HttpInterceptor {
public:
    QList<RequestOptions> sent;
    // Names the one stage this link takes part in, which must match the hook overridden below.
    unsigned stages() const override { return RequestInPlace; }
    std::optional<HttpError> requestInPlace(RequestOptions& options) override
    {
        // Keeps a copy while the request goes on with the original; the empty return value lets it
        // pass without an error.
        sent << options;
        return std::nullopt;
    }
};

TEST_F(AuthRepositoryTest, TheSignOutRequestWaitsFourSecondsAtMostForEachStep)
{
    HttpClient client(HttpClientOptions{service.baseUrl()}, time);
    auto recording = std::make_shared<RecordingLink>();
    client.addInterceptor(recording);
    AuthRemoteDataSourceImpl remote(client);
    LogoutRequest body{QStringLiteral("r")};
    (void)run(remote.logout(std::move(body)));
    ASSERT_EQ(recording->sent.size(), 1);
    const RequestOptions& options = recording->sent.first();
    // No timeouts were given to this client, and the limits are looked for on the request itself.
    // They apply to each step alone, so three steps of 4 s could add up to 12 s; the four seconds
    // for the sign-out as a whole are checked by the unanswered logout above.
    EXPECT_EQ(options.connectTimeout, std::optional(4000ms));
    EXPECT_EQ(options.sendTimeout, std::optional(4000ms));
    EXPECT_EQ(options.receiveTimeout, std::optional(4000ms));
}

} // namespace
} // namespace orv
