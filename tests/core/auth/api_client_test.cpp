/*
 * Runs a real ApiClient over HTTP against a local test service and checks when a 401 leads to a
 * token refresh, a retry, a forced logout or none of these. The fixture owns the token store, the
 * sign-in status and the clinic preferences that the client works on, so a test can change them
 * while a request is under way and compare them afterwards. Most session tests follow one path:
 * expire or alter the tokens, script the service, send a GET, then check the result, the requests
 * the service logged and the "Auth" warnings. The last tests pin the text of the "HTTP" log lines.
 */
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/auth/http_logging.h"
#include "core/auth/log_capture.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

const QString kPhone = QStringLiteral("+9647701234567");
// These paths are relative to the service's base URL, which adds "/api" in front; the client and
// the scripts take them in this short form.
const QString kRefresh = QStringLiteral("/auth/refresh/");
const QString kAccount = QStringLiteral("/account/");

// The client over the local test service with a signed-in user. The client
// runs on virtual time (its clock and time-outs); the service answers
// delayed replies on a virtual time of its own.
class ApiClientTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The service has to listen first, because options() asks it for its base URL. A failed
        // ASSERT here ends SetUp and the test body is not run.
        ASSERT_TRUE(service.listen());
        client = std::make_unique<ApiClient>(tokens, status, clinicPrefs, options(), clientTime, clientTime);
        session.addUser(kPhone, Json{{"id", 5}, {"full_name", "Sara"}});
        signIn();
    }

    // Replaces the token pair and the clinic and only then reports the user as signed in, so the
    // status never announces a session whose tokens are still the old ones. A failed ASSERT leaves
    // just this helper: the status would stay as it was and the caller would go on.
    void signIn()
    {
        const auto pair = session.signIn(kPhone);
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        ASSERT_TRUE(clinicPrefs.saveClinic(ClinicSelection{.id = 11, .name = QStringLiteral("North"), .role = QStringLiteral("doctor")}));
        status.setAuthenticated();
    }

    // A new session with nothing left of the last case: no log, scripts or warnings.
    void signInAfresh()
    {
        // Signing in comes before the clearing, so nothing it may leave behind counts against the
        // case that follows. Loops call this before they arrange a case, since it overwrites
        // tokens and drops scripts.
        signIn();
        service.clearLog();
        service.clearScripts();
        authLog.clear();
    }

    // The three time limits are equal, so moving the client's clock by 30 s reaches whichever of
    // them is running.
    HttpClientOptions options() const { return HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}; }

    // The bearer tokens the service saw on a path, in order.
    QStringList bearersOn(const QString& path) const
    {
        QStringList out;
        for (const auto& r : service.requests()) {
            // Logged paths include the "/api" prefix. A request without the header is listed as
            // "none" rather than skipped, so each request keeps its place and first() and last()
            // mean what they say.
            if (r.path == QStringLiteral("/api") + path)
                out.append(r.headers.value(u"authorization").value_or(QStringLiteral("none")));
        }
        return out;
    }

    // Makes sure a request has reached the service before the test moves a clock or ends the
    // session; otherwise the change could come before the request and test another path. The 5000
    // ms are real time, spent in the Qt event loop, and a failure here returns from this helper
    // without stopping the test.
    void waitForRequests(const QString& method, const QString& path, int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.countOf(method, path) >= count; }, 5000));
    }

    // The order of these members matters: they are destroyed from the bottom up, so the client
    // goes before the stores, status and clocks it was built with, and the service before its own
    // clock.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    // Tests write these fields directly to stand for other code that changes the stored pair, and
    // copy the whole object to keep a snapshot for later comparison.
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore preferences;
    ClinicPreferencesService clinicPrefs{preferences};
    std::unique_ptr<ApiClient> client;
    test::LogCapture authLog{QStringLiteral("Auth")};
};

// Gives one number for both outcomes, so tests can compare it and print it on failure: the
// answer's status if there was an answer, successful or not, and -1 if there was none, as after a
// time-out.
int statusOf(const HttpResult& r)
{
    if (r)
        return r->status;
    return r.error().response ? r.error().response->status : -1;
}

} // namespace

TEST_F(ApiClientTest, ConcurrentExpiredRequestsShareOneRefresh)
{
    // Expiry happens at the service alone. The client still holds the old token and learns of it
    // from the 401.
    session.expireAccessTokens();
    const QString expired = *tokens.accessToken;
    auto a = client->http().get(kAccount);
    auto b = client->http().get(kAccount);
    auto c = client->http().get(kAccount);
    // The three requests are started before the first wait, so they are under way together when
    // their 401s arrive.
    const HttpResult results[] = {test::await(std::move(a)), test::await(std::move(b)), test::await(std::move(c))};

    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 1);
    ASSERT_NE(tokens.accessToken, expired);
    for (const auto& r : results) {
        ASSERT_TRUE(r) << statusOf(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_TRUE(r->request.extras.value(QStringLiteral("__retried")).toBool());
    }
    const QString fresh = QStringLiteral("Bearer ") + *tokens.accessToken;
    const QString old = QStringLiteral("Bearer ") + expired;
    // The order shows that no retry overtook a first try: three requests with the old token are
    // refused, one refresh runs, then three go out with the new one.
    EXPECT_EQ(bearersOn(kAccount), (QStringList{old, old, old, fresh, fresh, fresh}));
    // The refresh goes out bare: no access token.
    EXPECT_EQ(bearersOn(kRefresh), QStringList{QStringLiteral("none")});
    EXPECT_TRUE(status.isAuthenticated());
    EXPECT_TRUE(authLog.records.isEmpty());
}

// A 401 does not by itself call for a refresh. The token the request was sent with is no longer
// the stored one, so the client retries with the stored one.
TEST_F(ApiClientTest, PairRenewedMeanwhileRetriesWithTheStoredTokenWithoutRefresh)
{
    session.expireAccessTokens();
    service.script(QStringLiteral("GET"), kAccount, FakeScript{.delay = 1s});
    auto pending = client->http().get(kAccount);
    waitForRequests(QStringLiteral("GET"), kAccount, 1);
    // Another request renewed the pair while this one was under way.
    tokens.accessToken = session.signIn(kPhone).accessToken;
    // Releases the held answer after the stored token has changed, so the client finds the new
    // token when it handles the 401.
    serviceTime.advance(1s);

    const auto result = test::await(std::move(pending));
    ASSERT_TRUE(result) << statusOf(result);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 0);
    EXPECT_EQ(bearersOn(kAccount).last(), QStringLiteral("Bearer ") + *tokens.accessToken);
}

TEST_F(ApiClientTest, NoStoredAccessTokenStartsARefresh)
{
    // The refresh token stays in the store. The first try therefore goes out without a token, and
    // the refresh that follows can still succeed.
    tokens.accessToken.reset();
    const auto result = test::await(client->http().get(kAccount));
    ASSERT_TRUE(result) << statusOf(result);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 1);
    EXPECT_EQ(bearersOn(kAccount).first(), QStringLiteral("none"));
}

TEST_F(ApiClientTest, AnEmptyTokenIsNoneAndAnUnreadableStoreEndsNothing)
{
    // An empty access token goes out as no header, never as a bare "Bearer ".
    tokens.accessToken = QString();
    ASSERT_TRUE(test::await(client->http().get(kAccount)));
    EXPECT_EQ(bearersOn(kAccount).first(), QStringLiteral("none"));

    // A store that cannot say what it holds: the request is not sent without
    // the session, nor the session ended; the stored tokens stay.
    signInAfresh();
    // Taken before the read failures are set up, as the pair that must still be stored at the end.
    const auto pair = tokens;
    tokens.failReads = 2;
    const auto unsent = test::await(client->http().get(kAccount));
    ASSERT_FALSE(unsent);
    // There is no HTTP answer to report, because the request stopped before it was sent; hence the
    // kind Unknown and an empty service log.
    EXPECT_EQ(unsent.error().kind, HttpErrorKind::Unknown);
    EXPECT_EQ(service.requests().size(), 0);

    // Nor does a refresh whose refresh token cannot be read.
    session.expireAccessTokens();
    // The access token can be read again, so this request does go out and gets its 401. Just the
    // reading of the refresh token fails, and the caller receives that 401.
    tokens.failRefreshReads = 2;
    const auto expired = test::await(client->http().get(kAccount));
    EXPECT_EQ(statusOf(expired), 401);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 0);
    // The log was not cleared between the two halves, so this list covers the unsent request and
    // the refresh that did not start.
    EXPECT_EQ(authLog.messages(LogLevel::Warning),
              (QStringList{QStringLiteral("token store unreadable (token_read_failed); tokens kept"),
                           QStringLiteral("token store unreadable (token_read_failed); tokens kept"),
                           QStringLiteral("refresh: token store unreadable; session kept")}));
    EXPECT_EQ(tokens.accessToken, pair.accessToken);
    EXPECT_EQ(tokens.refreshToken, pair.refreshToken);
    EXPECT_EQ(tokens.deletes, 0);
    EXPECT_TRUE(clinicPrefs.getClinicId());
    EXPECT_TRUE(status.isAuthenticated());
}

TEST_F(ApiClientTest, RejectedSessionsSignOutWithTheirReason)
{
    // Each case gives a way to lose the session, the reason expected in the log and the number of
    // refresh calls the service should see.
    struct Case {
        const char* name;
        std::function<void(ApiClientTest&)> arrange;
        QString reason;
        int refreshes;
    } cases[] = {
        {"401 on the retry",
         [](ApiClientTest& t) {
             // The token is still valid, but the script refuses both the first try and the retry.
             // The refresh in between succeeds, so a second 401 cannot be blamed on an old token
             // and the session ends.
             t.service.script(QStringLiteral("GET"), kAccount, FakeScript{.status = 401, .body = Json{{"code", "INVALID_TOKEN"}}, .times = 0});
         },
         QStringLiteral("401 after retry with a fresh token"), 1},
        {"refresh refused",
         [](ApiClientTest& t) {
             t.session.expireAccessTokens();
             t.service.script(QStringLiteral("POST"), kRefresh, FakeScript{.status = 403, .body = Json{{"code", "FORBIDDEN"}}});
         },
         QStringLiteral("refresh rejected (403)"), 1},
        {"refresh token unknown",
         [](ApiClientTest& t) {
             t.session.expireAccessTokens();
             // Not scripted: the service itself does not know this token and answers 401, which
             // then appears in the logged reason.
             t.tokens.refreshToken = QStringLiteral("rt_spent");
         },
         QStringLiteral("refresh rejected (401)"), 1},
        {"no refresh token",
         [](ApiClientTest& t) {
             t.session.expireAccessTokens();
             // With nothing to send there is no refresh call, hence the expected count of 0.
             t.tokens.refreshToken.reset();
         },
         QStringLiteral("no refresh token"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signInAfresh();
        c.arrange(*this);

        const auto result = test::await(client->http().get(kAccount));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, HttpErrorKind::BadResponse);
        // The caller sees the 401 of its own request, even where the refresh was refused with 403;
        // that status appears in the log reason instead.
        EXPECT_EQ(statusOf(result), 401);
        EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), c.refreshes);
        EXPECT_EQ(authLog.messages(LogLevel::Warning), QStringList{QStringLiteral("forced logout: ") + c.reason});
        EXPECT_EQ(tokens.accessToken, std::nullopt);
        EXPECT_EQ(tokens.refreshToken, std::nullopt);
        // The next user of the machine inherits neither the clinic nor the role.
        EXPECT_EQ(clinicPrefs.getClinicId(), std::nullopt);
        EXPECT_EQ(clinicPrefs.getClinicDisplay().name, std::nullopt);
        EXPECT_FALSE(status.isAuthenticated());
    }
}

// A 401 from this path is about the code that was typed in, not about the session. The user is
// signed in here, so a wrong logout or refresh would show.
TEST_F(ApiClientTest, WrongOneTimeCodeNeitherRefreshesNorSignsOut)
{
    signIn();
    service.clearLog();
    authLog.clear();
    const auto result = test::await(client->http().post(
        QStringLiteral("/auth/otp/verify/"), Json{{"phone", toStd(kPhone)}, {"otp", "000000"}}));
    ASSERT_FALSE(result);
    EXPECT_EQ(statusOf(result), 401);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 0);
    EXPECT_TRUE(authLog.messages(LogLevel::Warning).isEmpty());
    EXPECT_TRUE(status.isAuthenticated());
}

// A refresh that cannot reach a working service keeps the session, and the
// waiting requests say why: the connection, not an expired session.
TEST_F(ApiClientTest, UnreachableRefreshKeepsTheSessionAndReportsItsOwnFailure)
{
    // The expected status follows statusOf: -1 for the time-out, which has no answer, and 503
    // where the service did answer.
    struct Case {
        const char* name;
        FakeScript refresh;
        HttpErrorKind kind;
        int status;
        QString warning;
    } cases[] = {
        // Answered only after the client has given up (a scripted answer, so
        // the service does not spend the refresh token).
        {"time-out", FakeScript{.status = 503, .delay = 1h}, HttpErrorKind::ReceiveTimeout, -1,
         QStringLiteral("refresh transient failure (receiveTimeout); session kept")},
        {"service down", FakeScript{.status = 503, .body = Json{{"detail", "maintenance"}}}, HttpErrorKind::BadResponse,
         503, QStringLiteral("refresh transient failure (badResponse); session kept")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signInAfresh();
        session.expireAccessTokens();
        const auto before = tokens;
        service.script(QStringLiteral("POST"), kRefresh, c.refresh);
        auto pending = client->http().get(kAccount);
        // The clock may move only once the refresh is waiting. Moved earlier, it could run out the
        // limit of the account request instead.
        waitForRequests(QStringLiteral("POST"), kRefresh, 1);
        // Only the held answer waits for the client's time-out; an immediate
        // one must arrive before the client's clock moves.
        if (c.refresh.delay > 0s)
            clientTime.advance(30s);

        const auto result = test::await(std::move(pending));
        ASSERT_FALSE(result);
        // The account request itself got a 401, but the caller is given the kind and status of the
        // failed refresh.
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(statusOf(result), c.status);
        // Still the caller's own request, never retried.
        EXPECT_EQ(result.error().request.path, kAccount);
        EXPECT_FALSE(result.error().request.extras.contains(QStringLiteral("__retried")));
        EXPECT_EQ(authLog.messages(LogLevel::Warning), QStringList{c.warning});
        EXPECT_EQ(tokens.accessToken, before.accessToken);
        EXPECT_EQ(tokens.refreshToken, before.refreshToken);
        EXPECT_TRUE(status.isAuthenticated());
        EXPECT_EQ(clinicPrefs.getClinicId(), 11);

        // The next 401 tries a new refresh.
        service.clearScripts();
        const auto next = test::await(client->http().get(kAccount));
        EXPECT_TRUE(next) << statusOf(next);
        // One failed refresh and one that succeeded: the failure is not remembered, and the log
        // was not cleared in between.
        EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 2);
    }
}

// A request that outlives its session (sign-out, then the next user signs
// in) gets its own 401 and is never sent again with the next user's token.
TEST_F(ApiClientTest, RequestFromAnEndedSessionIsNotRetriedUnderTheNextOne)
{
    session.expireAccessTokens();
    service.script(QStringLiteral("GET"), kAccount, FakeScript{.delay = 1s});
    auto pending = client->http().get(kAccount);
    waitForRequests(QStringLiteral("GET"), kAccount, 1);
    // The change of status is what marks the end of the session. In the test of a pair renewed
    // meanwhile the stored token changes too, but the status does not, and there the request is
    // retried.
    status.setUnauthenticated();
    signIn();
    const QString next = QStringLiteral("Bearer ") + *tokens.accessToken;
    serviceTime.advance(1s);

    const auto result = test::await(std::move(pending));
    ASSERT_FALSE(result);
    EXPECT_EQ(statusOf(result), 401);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kRefresh), 0);
    EXPECT_FALSE(bearersOn(kAccount).contains(next));
    // The new session is untouched.
    EXPECT_TRUE(authLog.messages(LogLevel::Warning).isEmpty());
    EXPECT_TRUE(status.isAuthenticated());
    EXPECT_EQ(QStringLiteral("Bearer ") + *tokens.accessToken, next);
}

// A refresh under way when the session ends neither stores the old pair over
// the next user's nor signs the next user out.
TEST_F(ApiClientTest, RefreshAnsweredAfterTheSessionEndedChangesNothing)
{
    session.expireAccessTokens();
    // In a live session this answer would force a logout with "refresh rejected (401)". It is held
    // back so that it arrives when another session has begun.
    service.script(QStringLiteral("POST"), kRefresh, FakeScript{.status = 401, .body = Json{{"code", "INVALID_TOKEN"}}, .delay = 1s});
    auto pending = client->http().get(kAccount);
    waitForRequests(QStringLiteral("POST"), kRefresh, 1);
    status.setUnauthenticated();
    signIn();
    const auto nextPair = tokens;
    serviceTime.advance(1s);

    const auto result = test::await(std::move(pending));
    EXPECT_EQ(statusOf(result), 401);
    EXPECT_TRUE(authLog.messages(LogLevel::Warning).isEmpty());
    EXPECT_EQ(tokens.accessToken, nextPair.accessToken);
    EXPECT_EQ(tokens.refreshToken, nextPair.refreshToken);
    EXPECT_TRUE(status.isAuthenticated());
    EXPECT_EQ(clinicPrefs.getClinicId(), 11);
}

// A 200 without a refresh token is no usable pair, but it is no refusal either. The session stays,
// and the caller gets the 401 of its own request.
TEST_F(ApiClientTest, RefreshAnswerWithoutTheTokenPairKeepsTheSession)
{
    session.expireAccessTokens();
    service.script(QStringLiteral("POST"), kRefresh, FakeScript{.status = 200, .body = Json{{"access_token", "at_only"}}});
    const auto result = test::await(client->http().get(kAccount));
    EXPECT_EQ(statusOf(result), 401);
    EXPECT_EQ(authLog.messages(LogLevel::Warning), QStringList{QStringLiteral("refresh unexpected failure; session kept")});
    EXPECT_TRUE(tokens.refreshToken.has_value());
    EXPECT_TRUE(status.isAuthenticated());
}

TEST(RequestNumber, FourLowerCaseHexDigits)
{
    EXPECT_EQ(formatRequestNumber(1), QStringLiteral("0001"));
    EXPECT_EQ(formatRequestNumber(0xab), QStringLiteral("00ab"));
    EXPECT_EQ(formatRequestNumber(0xffff), QStringLiteral("ffff"));
    // The number is 16 bits wide and wraps: 0xffff + 1 is 65536, which the cast turns into 0.
    EXPECT_EQ(formatRequestNumber(quint16(0xffff + 1)), QStringLiteral("0000"));
}

namespace {
// Cuts out the four digits after the "[#" mark. In "← [#00ab] GET" the mark is at index 2, so the
// number is read from index 4 and gives "00ab". A line without the mark gives an empty string.
QString numberIn(const QString& line)
{
    const qsizetype at = line.indexOf(QStringLiteral("[#"));
    return at < 0 ? QString() : line.mid(at + 2, 4);
}
} // namespace

TEST_F(ApiClientTest, QuietLogWritesOneLinePerAnswerWithARisingNumber)
{
    test::await(AppLog::setVerbose(false));
    test::LogCapture http(QStringLiteral("HTTP"));
    ASSERT_TRUE(test::await(client->http().get(kAccount)));
    ASSERT_TRUE(test::await(client->http().get(kAccount, RequestOptions{.query = {{u"phone"_qs, kPhone}}})));

    ASSERT_EQ(http.records.size(), 2);
    const QString first = numberIn(http.messages().at(0));
    // The duration is 0ms because it is measured on the client's virtual clock, which this test
    // does not move.
    EXPECT_EQ(http.messages().at(0), u"\u2190 [#"_qs + first + u"] GET /account/ \u2192 200 (0ms)"_qs);
    // The starting number depends on what was sent before, so the second is worked out from the
    // first: read as hex, plus one, cut to 16 bits. After "00ff" comes "0100", and after "ffff"
    // comes "0000".
    EXPECT_EQ(http.messages().at(1),
              u"\u2190 [#"_qs + formatRequestNumber(quint16(first.toUInt(nullptr, 16) + 1))
                  + u"] GET /account/?phone=*** \u2192 200 (0ms)"_qs);
    EXPECT_EQ(http.records.at(0).level, LogLevel::Info);
}

TEST_F(ApiClientTest, VerboseLogShowsRedactedRequestsAndAnswers)
{
    test::await(AppLog::setVerbose(true));
    test::LogCapture http(QStringLiteral("HTTP"));
    const Json body{{"phone", toStd(kPhone)}};
    const auto result = test::await(client->http().post(QStringLiteral("/auth/otp/request/"), body));
    // Switched back before the first assertion, because a failed ASSERT returns at once and would
    // leave verbose logging on for the tests that follow.
    test::await(AppLog::setVerbose(false));
    ASSERT_TRUE(result);

    // One record for the request and one for the answer; both carry the same number, which is how
    // a reader pairs them.
    ASSERT_EQ(http.records.size(), 2);
    const QString n = numberIn(http.messages().at(0));
    const QString contentType = QStringLiteral("application/json");
    // The description of the size and type is computed with describeBody from the same body, so
    // the test fixes the layout of the line and not the wording of that part.
    EXPECT_EQ(http.messages().at(0),
              u"\n\u2192 [#"_qs + n + u"] POST /auth/otp/request/  ("_qs + LogRedactor::describeBody(body, contentType)
                  + u")\n    headers: {content-type: application/json, Authorization: ***}\n    body:\n"_qs
                  + u"      {\n        \"phone\": \"***\"\n      }"_qs);
    EXPECT_EQ(http.messages().at(1),
              u"\u2190 [#"_qs + n + u"] POST /auth/otp/request/ \u2192 200 (0ms, "_qs
                  + LogRedactor::describeBody(QString::fromUtf8(result->raw), contentType)
                  + u")\n    body:\n      {\n        \"detail\": \"***\"\n      }"_qs);
    EXPECT_FALSE(http.messages().join(u'\n').contains(kPhone));
}

TEST_F(ApiClientTest, ErrorsAreLoggedWithStatusOrNoStatus)
{
    test::LogCapture http(QStringLiteral("HTTP"));
    service.script(QStringLiteral("GET"), QStringLiteral("/patients/"), FakeScript{.status = 404, .body = Json{{"code", "PATIENT_NOT_FOUND"}}});
    EXPECT_FALSE(test::await(client->http().get(QStringLiteral("/patients/"))));
    ASSERT_EQ(http.records.size(), 1);
    EXPECT_EQ(http.records.at(0).level, LogLevel::Warning);
    const QString line = http.messages().at(0);
    // The start and the end of the line are checked separately, since the error text between them
    // is not fixed by this test.
    EXPECT_TRUE(line.contains(u"] GET /patients/ \u2192 404 (0ms) badResponse: "_qs)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(u"\n    body:\n      {\n        \"code\": \"PATIENT_NOT_FOUND\"\n      }"_qs))
        << line.toStdString();

    // A port nobody listens on: the request never reaches a service.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The system picks a free port for the probe. It must be read before close(), after which the
    // probe no longer reports it.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    ApiClient offline(tokens, status, clinicPrefs, HttpClientOptions{QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort))},
                      clientTime, clientTime);
    http.clear();
    const auto result = test::await(offline.http().get(kAccount));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpErrorKind::ConnectionError);
    ASSERT_EQ(http.records.size(), 1);
    // Without an answer "no-status" takes the place of the status code.
    EXPECT_TRUE(http.messages().at(0).contains(u"] GET /account/ \u2192 no-status (0ms) connectionError: "_qs))
        << http.messages().at(0).toStdString();
}
