/*
 * Runs the REST client and the plain transfer client over real loopback sockets, mostly against a
 * fake service in the same process. A test sets up routes or scripts, awaits a request, then
 * checks the kind of the result and what the service recorded. The timeout tests let real
 * milliseconds pass; the last test uses virtual clocks so that it can hold an answer back.
 * Address, path and header rules are checked first, without a connection.
 */
#include "core/network/http_client.h"
#include "core/network/http_transport.h"
#include "core/network/plain_http_client.h"
#include "core/network/url_policy.h"
#include "fake_service.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.listen()); }

    HttpClientOptions options() const { return HttpClientOptions{service.baseUrl()}; }

    FakeService service;
};

// A TCP peer that accepts connections and then neither reads nor writes.
class SilentPeer {
public:
    SilentPeer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (auto* s = server.nextPendingConnection()) {
                // With a one-byte buffer Qt stops taking data off the socket, and the smaller
                // system buffer below fills up soon after. The sender's window then closes, and a
                // large upload stalls instead of vanishing into buffers.
                s->setReadBufferSize(1);
                s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024);
                held.append(s);
                QObject::connect(s, &QTcpSocket::readyRead, s, [] {});
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QList<QTcpSocket*> held;
};

// Tests compare this before they touch result.error(), which holds something for a failed request
// alone. As text, a mismatch prints the kind that came instead.
std::string kindOf(const HttpResult& result)
{
    return result ? "success" : httpErrorKindName(result.error().kind).toStdString();
}

QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys.append(toQString(key));
    return keys;
}

// Records how a request ended, awaited by no one.
QCoro::Task<> recordEnd(QCoro::Task<HttpResult> request, std::optional<std::string>& end)
{
    // The task was taken by value and so lives in the coroutine's frame; end is a reference and
    // must outlive the request. The coroutine starts at the call, so no one has to await it.
    const HttpResult result = co_await std::move(request);
    end = kindOf(result);
}

} // namespace

TEST(RequestUrl, ResolvesAgainstTheBaseAndEncodesQueryValues)
{
    // The base path /api stays whether or not the request path starts with a slash; an absolute
    // address replaces the base altogether. Escapes already in the path, such as %2F, are neither
    // decoded nor escaped again. A plus sign becomes %2B in a parameter value, where a service
    // could read it as a blank, but stays in a query the caller wrote out.
    const QUrl base(QStringLiteral("https://svc.example/api"));
    struct Case {
        QString path;
        QueryParams query;
        QString expected;
    } cases[] = {
        {QStringLiteral("/auth/otp/request/"), {}, QStringLiteral("https://svc.example/api/auth/otp/request/")},
        {QStringLiteral("account/"), {}, QStringLiteral("https://svc.example/api/account/")},
        {QStringLiteral("/12/queue/?page=1&page_size=20"), {},
         QStringLiteral("https://svc.example/api/12/queue/?page=1&page_size=20")},
        {QStringLiteral("/p/"), {{QStringLiteral("phone"), QStringLiteral("+964 770&x")}},
         QStringLiteral("https://svc.example/api/p/?phone=%2B964%20770%26x")},
        {QStringLiteral("/7/attachments/..%2Fx%20y/"), {},
         QStringLiteral("https://svc.example/api/7/attachments/..%2Fx%20y/")},
        {QStringLiteral("/s/?q=a+b"), {{QStringLiteral("k"), QStringLiteral("v")}},
         QStringLiteral("https://svc.example/api/s/?q=a+b&k=v")},
        {QStringLiteral("https://bucket.example/f.pdf?X-Sig=a%2Fb%3D"), {},
         QStringLiteral("https://bucket.example/f.pdf?X-Sig=a%2Fb%3D")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveRequestUrl(base, c.path, c.query).toString(QUrl::FullyEncoded), c.expected) << c.path.toStdString();
}

TEST(AddressPolicy, PlainSchemesOnlyForLoopbackHosts)
{
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8765/api", true}, {"http://localhost/api", true},     {"http://[::1]:80/", true},
        {"http://127.1.2.3/", true},         {"ws://127.0.0.1:8765/ws/", true},  {"https://svc.example/api", true},
        {"wss://svc.example/ws/", true},     {"http://svc.example/api", false},  {"ws://10.0.0.5/ws/", false},
        {"http://127.0.0.1.evil.example/", false}, {"ftp://127.0.0.1/", false},  {"file:///etc/passwd", false},
    };
    // Each host twice in a row: the second verdict is the remembered one, and
    // the next host must not take it.
    for (const auto& c : cases)
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(!insecureAddressProblem(QUrl(QString::fromLatin1(c.url))).has_value(), c.allowed) << c.url;
}

// A segment is refused when it is exactly . or .. once %2E is decoded, also at the end of the
// path. An encoded slash does not split a segment, so ..%2Fx counts as one name and passes, as do
// .well-known and a.pdf.
TEST(AddressPolicy, RefusesDotSegmentsOnly)
{
    struct Case {
        const char* url;
        bool refused;
    } cases[] = {
        {"https://svc.example/api/account/", false},    {"https://svc.example/api/./account/", true},
        {"https://svc.example/api/../admin/", true},    {"https://svc.example/api/%2E%2E/admin/", true},
        {"https://svc.example/api/files/a.pdf", false}, {"https://svc.example/api/.well-known/x", false},
        {"https://svc.example/api/..%2Fx/", false},     {"https://svc.example/api/a/..", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dotSegmentProblem(QUrl(QString::fromLatin1(c.url))).has_value(), c.refused) << c.url;
}

TEST(HttpHeaders, NamesMatchInAnyCaseButOnlyWholly)
{
    struct Case {
        const char* stored;
        const char* asked;
        bool found;
    } cases[] = {
        {"content-type", "content-type", true}, {"Content-Type", "content-type", true},
        {"authorization", "AUTHORIZATION", true}, {"content-type", "content-typ", false},
        {"content-type", "content-types", false}, {"x-a", "x-b", false},
    };
    for (const auto& c : cases) {
        const HttpHeaders headers{{QString::fromLatin1(c.stored), QStringLiteral("v")}};
        EXPECT_EQ(headers.value(QString::fromLatin1(c.asked)).has_value(), c.found) << c.stored << " / " << c.asked;
    }

    HttpHeaders headers{{QStringLiteral("Content-Type"), QStringLiteral("text/plain")},
                        {QStringLiteral("Accept"), QStringLiteral("*/*")},
                        {QStringLiteral("content-type"), QStringLiteral("text/html")}};
    // Setting drops both older spellings and adds the new entry at the end, spelled as given; that
    // is why Accept comes first afterwards.
    headers.set(QStringLiteral("CONTENT-TYPE"), QStringLiteral("application/json"));
    const QList<HttpHeaders::Entry> expected{{QStringLiteral("Accept"), QStringLiteral("*/*")},
                                             {QStringLiteral("CONTENT-TYPE"), QStringLiteral("application/json")}};
    EXPECT_EQ(headers.entries(), expected);
    headers.remove(u"accept");
    EXPECT_EQ(headers.entries().size(), 1);
    EXPECT_FALSE(headers.contains(u"accep"));
}

TEST_F(HttpClientTest, RefusesPlainHttpToANonLoopbackHostWithoutSending)
{
    HttpClient client(HttpClientOptions{QUrl(QStringLiteral("http://svc.example/api"))}, QtTimerSource::instance());
    const auto result = test::await(client.get(QStringLiteral("/account/")));
    // A refusal is unknown, not the connectionError that a failed attempt to connect would give.
    // The path comes back as the caller passed it, without the base.
    ASSERT_EQ(kindOf(result), "unknown");
    EXPECT_TRUE(result.error().message.contains(QLatin1String("non-loopback")));
    EXPECT_EQ(result.error().request.path, QStringLiteral("/account/"));
}

TEST_F(HttpClientTest, DecodesJsonKeepingKeyOrderIntegersFloatsAndSixtyFourBitIds)
{
    service.route(QStringLiteral("POST"), QStringLiteral("/echo/"), [](const FakeRequest& r) {
        // The id is 2^53 + 1, which a double cannot hold: read as one it would end in 992. The
        // keys are not in alphabetical order, so a map that sorts would be noticed.
        return FakeAnswer::text(200, R"({"z":1,"a":70,"b":70.0,"id":9007199254740993,"m":{"y":[1,2.5],"x":null}})",
                                QStringLiteral("application/json; charset=utf-8"));
        Q_UNUSED(r);
    });
    HttpClient client(options(), QtTimerSource::instance());
    RequestOptions opts;
    opts.query = {{QStringLiteral("phone"), QStringLiteral("+9647701234567")}};
    const Json body = Json::parse(R"({"weight":70.0,"count":70,"id":9223372036854775807,"b":1,"a":2})");
    const auto result = test::await(client.post(QStringLiteral("/echo/"), body, opts));

    ASSERT_TRUE(result) << result.error().message.toStdString();
    const Json& data = result->data;
    EXPECT_TRUE(result->isJson);
    EXPECT_EQ(keysOf(data), (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("id"), QStringLiteral("m")}));
    EXPECT_TRUE(data["a"].is_number_integer());
    EXPECT_TRUE(data["b"].is_number_float());
    EXPECT_EQ(data["id"].get<qint64>(), 9007199254740993LL);
    EXPECT_EQ(keysOf(data["m"]), (QStringList{QStringLiteral("y"), QStringLiteral("x")}));

    // What went out: the body byte for byte, a "+" in a query value as %2B.
    ASSERT_EQ(service.requests().size(), 1);
    const auto& sent = service.requests().first();
    EXPECT_EQ(sent.raw, QByteArray(R"({"weight":70.0,"count":70,"id":9223372036854775807,"b":1,"a":2})"));
    EXPECT_EQ(sent.headers.value(u"content-type"), QStringLiteral("application/json"));
    EXPECT_EQ(sent.query, QStringLiteral("phone=%2B9647701234567"));
}

TEST_F(HttpClientTest, ErrorStatusIsBadResponseWithTheDecodedAnswer)
{
    // Two scripts for one path are used up in turn: the first request gets the 422, the second the
    // 304.
    service.script(QStringLiteral("GET"), QStringLiteral("/thing/"),
                   FakeScript{.status = 422, .body = Json{{"code", "VALIDATION_ERROR"}, {"field", "phone"}}});
    service.script(QStringLiteral("GET"), QStringLiteral("/thing/"), FakeScript{.status = 304});
    HttpClient client(options(), QtTimerSource::instance());

    const auto refused = test::await(client.get(QStringLiteral("/thing/")));
    ASSERT_EQ(kindOf(refused), "badResponse");
    ASSERT_TRUE(refused.error().response);
    EXPECT_EQ(refused.error().response->status, 422);
    EXPECT_EQ(refused.error().response->data["code"], "VALIDATION_ERROR");
    EXPECT_EQ(refused.error().request.method, HttpMethod::Get);

    RequestOptions notModifiedIsFine;
    notModifiedIsFine.acceptStatus = [](int s) { return (s >= 200 && s < 300) || s == 304; };
    const auto accepted = test::await(client.get(QStringLiteral("/thing/"), notModifiedIsFine));
    ASSERT_TRUE(accepted) << httpErrorKindName(accepted.error().kind).toStdString();
    EXPECT_EQ(accepted->status, 304);
    EXPECT_TRUE(accepted->data.is_null());
}

TEST_F(HttpClientTest, MalformedJsonAnswerArrivesWithoutData)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/broken/"),
                  [](const FakeRequest&) { return FakeAnswer::text(200, "{\"a\":", QStringLiteral("application/json")); });
    HttpClient client(options(), QtTimerSource::instance());
    const auto result = test::await(client.get(QStringLiteral("/broken/")));
    ASSERT_TRUE(result);
    // isJson follows the content type, not the outcome of decoding. A broken body therefore shows
    // as isJson with null data, the same as a literal null; raw is what tells them apart.
    EXPECT_TRUE(result->isJson);
    EXPECT_TRUE(result->data.is_null());
    EXPECT_EQ(result->raw, QByteArray("{\"a\":"));
}

TEST_F(HttpClientTest, ClosedPortIsAConnectionError)
{
    quint16 port = 0;
    {
        // Listening once finds a free port, and leaving the block closes it again, so nothing
        // answers there when the client connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    HttpClient client(HttpClientOptions{QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port))}, QtTimerSource::instance());
    const auto result = test::await(client.get(QStringLiteral("/account/")));
    ASSERT_EQ(kindOf(result), "connectionError");
    EXPECT_FALSE(result.error().response);
}

TEST_F(HttpClientTest, DroppedConnectionIsAConnectionError)
{
    service.script(QStringLiteral("GET"), QStringLiteral("/account/"), FakeScript{.drop = true, .times = 0});
    HttpClient client(options(), QtTimerSource::instance());
    const auto result = test::await(client.get(QStringLiteral("/account/")));
    ASSERT_EQ(kindOf(result), "connectionError");
}

TEST_F(HttpClientTest, SilentAnswerIsAReceiveTimeout)
{
    // The delay is far longer than the 150 ms limit, so a slow machine is unlikely to turn this
    // into a success. The one recorded request shows that it arrived and was not repeated.
    service.script(QStringLiteral("GET"), QStringLiteral("/slow/"), FakeScript{.status = 200, .delay = 3s});
    HttpClient client(options(), QtTimerSource::instance());
    RequestOptions opts;
    opts.receiveTimeout = 150ms;
    const auto result = test::await(client.get(QStringLiteral("/slow/"), opts));
    ASSERT_EQ(kindOf(result), "receiveTimeout");
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(HttpClientTest, StalledUploadIsASendTimeout)
{
    SilentPeer peer;
    HttpClient client(HttpClientOptions{QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(peer.port()))}, QtTimerSource::instance());
    RequestOptions opts;
    opts.sendTimeout = 200ms;
    // 64 MiB is more than the socket buffers are expected to take in. A small body could be handed
    // to the system at once, and the wait would then count as one for the answer.
    const auto result = test::await(client.put(QStringLiteral("/upload/"), QByteArray(64 * 1024 * 1024, 'x'), opts));
    ASSERT_EQ(kindOf(result), "sendTimeout");
}

TEST_F(HttpClientTest, UnfinishedTlsHandshakeIsAConnectionTimeout)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    SilentPeer peer;
    // TCP connects, but the peer does not answer the client's hello. Connecting is not over until
    // the handshake is, so connectTimeout ends it and not the receive limit.
    HttpClient client(HttpClientOptions{QUrl(QStringLiteral("https://127.0.0.1:%1/api").arg(peer.port()))}, QtTimerSource::instance());
    RequestOptions opts;
    opts.connectTimeout = 150ms;
    const auto result = test::await(client.get(QStringLiteral("/account/"), opts));
    ASSERT_EQ(kindOf(result), "connectionTimeout");
}

TEST_F(HttpClientTest, CancelledRequestIsACancel)
{
    service.script(QStringLiteral("GET"), QStringLiteral("/slow/"), FakeScript{.status = 200, .delay = 3s});
    HttpClient client(options(), QtTimerSource::instance());
    RequestOptions opts;
    opts.cancelToken = std::make_shared<CancelToken>();
    // Cancels once the service has the request and its answer is three seconds off, so the request
    // is surely under way. The lambda holds the token itself, not the local options.
    QObject::connect(&service, &FakeService::requestLogged, [token = opts.cancelToken] { token->cancel(); });
    const auto result = test::await(client.get(QStringLiteral("/slow/"), opts));
    ASSERT_EQ(kindOf(result), "cancel");
}

TEST_F(HttpClientTest, PlainClientMovesBytesWithoutDecoding)
{
    QByteArray stored;
    service.route(QStringLiteral("PUT"), QStringLiteral("/bucket/{key}"), [&](const FakeRequest& r) {
        stored = r.rawBody;
        return FakeAnswer::json(200, Json::object());
    });
    service.route(QStringLiteral("GET"), QStringLiteral("/bucket/{key}"),
                  [&](const FakeRequest&) { return FakeAnswer::text(200, stored, QStringLiteral("application/json")); });
    PlainHttpClient plain{{}, QtTimerSource::instance()};
    const QUrl address(service.baseUrl().toString() + QStringLiteral("/bucket/a.json?X-Signature=s%2Fg"));

    const auto put = test::await(plain.upload(address, QByteArray("{\"k\":1}"), QStringLiteral("application/json")));
    ASSERT_TRUE(put) << put.error().message.toStdString();
    const auto& sent = service.requests().first();
    // The escape has to arrive undecoded, as a signed address is valid just as it was issued.
    EXPECT_EQ(sent.query, QStringLiteral("X-Signature=s%2Fg"));
    EXPECT_FALSE(sent.headers.contains(u"authorization"));
    // The path kept with the result leaves the query out, so whoever prints it does not print the
    // signature.
    EXPECT_FALSE(put->request.path.contains(QLatin1String("Signature")));

    const auto got = test::await(plain.download(address));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->raw, QByteArray("{\"k\":1}"));
    // The answer claims to be JSON, yet the data stays null: this client hands over the bytes
    // alone.
    EXPECT_TRUE(got->data.is_null());
}

// A session's timers go right after its clients: an exchange under way when
// its client goes ends then, its caller hearing a cancel, and nothing of it
// runs later on the timers (a reply once reached them after they were freed).
TEST_F(HttpClientTest, AClientThatGoesEndsItsExchangesWithACancelBeforeItsTimersGo)
{
    // Declared before the service that uses it, so it is destroyed after it. Time moves here when
    // the test says so, which keeps the one-second answer pending.
    test::VirtualTime serviceTime;
    FakeService slow{serviceTime};
    ASSERT_TRUE(slow.listen());
    slow.script(QStringLiteral("GET"), QStringLiteral("/slow/"), FakeScript{.status = 200, .delay = 1s, .times = 0});
    struct Case {
        const char* name;
        // The owner is a shared_ptr<void>, which still runs the right destructor, so both kinds of
        // client are let go in the same way. Once the lambda returns it is the last owner, and
        // reset() destroys the client.
        std::function<QCoro::Task<HttpResult>(test::VirtualTime&, std::shared_ptr<void>&)> start;
    };
    const std::vector<Case> cases = {
        {"REST client", [&](test::VirtualTime& timers, std::shared_ptr<void>& owner) {
             auto client = std::make_shared<HttpClient>(HttpClientOptions{slow.baseUrl()}, timers);
             owner = client;
             return client->get(QStringLiteral("/slow/"));
         }},
        {"transfer client", [&](test::VirtualTime& timers, std::shared_ptr<void>& owner) {
             auto client = std::make_shared<PlainHttpClient>(TransferTimeouts{}, timers);
             owner = client;
             return client->download(QUrl(slow.baseUrl().toString() + QStringLiteral("/slow/")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = slow.requests().size();
        auto timers = std::make_unique<test::VirtualTime>();
        std::shared_ptr<void> client;
        std::optional<std::string> end;
        recordEnd(c.start(*timers, client), end);
        // Runs the event loop until the service has the request; a client destroyed before that
        // might leave no exchange under way to cancel.
        ASSERT_TRUE(QTest::qWaitFor([&] { return slow.requests().size() > before; }, 5000));
        EXPECT_FALSE(end);

        client.reset();
        // No event loop runs between the reset and this check, so the cancel has to be delivered
        // while the client is being destroyed. Its timers must be gone by then too, since their
        // source is freed next.
        EXPECT_EQ(end, std::optional<std::string>("cancel"));
        EXPECT_EQ(timers->pendingCount(), 0u);
        timers.reset();
        // The answer the service still sends reaches nothing.
        serviceTime.advance(1s);
        // Gives the late answer time to travel; if anything were still waiting for it, it could
        // now reach for freed timers or change end.
        QTest::qWait(50);
        EXPECT_EQ(end, std::optional<std::string>("cancel"));
    }
}
