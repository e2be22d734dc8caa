/*
 * Checks the order in which an HttpClient passes requests, answers and errors through its
 * interceptors, against a local fake service. Recorder links write each stage they see into one
 * shared trail, while other links set a token, retry after a 401 or refuse. The expected trails
 * show that answers and errors run through the links in the same order as requests, not in
 * reverse. Tests steer the outcome through the fixture's token and accepted strings, which the
 * links and the route read while a request is running.
 */
#include "core/network/http_client.h"
#include "fake_service.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;

namespace {

// An error without a response, such as a request refused before it was sent, reads "none" in the
// trail.
QString statusOf(const HttpError& e) { return e.response ? QString::number(e.response->status) : QStringLiteral("none"); }

// It hands everything on unchanged, so adding one never alters the outcome. It relies on the base
// class's default stages() to be called for requests, responses and errors.
class Recorder : public HttpInterceptor {
public:
    Recorder(QString name, QStringList& trail) : name_(std::move(name)), trail_(trail) {}

    QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options) override
    {
        // RetryOnce sets this mark on the request it sends again; on a first attempt the key is
        // missing and reads as false.
        const bool retried = options.extras.value(QStringLiteral("__retried")).toBool();
        trail_ << name_ + QStringLiteral(".request") + (retried ? QStringLiteral(" retried") : QString());
        co_return options;
    }
    QCoro::Task<HttpResult> onResponse(HttpResponse response) override
    {
        trail_ << name_ + QStringLiteral(".response ") + QString::number(response.status);
        co_return response;
    }
    QCoro::Task<HttpResult> onError(HttpError error) override
    {
        trail_ << name_ + QStringLiteral(".error ") + statusOf(error);
        // Returning the error keeps the chain on its error path; returning a response here would
        // turn the failure into a success, which is how RetryOnce resolves a 401.
        co_return std::unexpected(std::move(error));
    }

private:
    QString name_;
    QStringList& trail_;
};

// Sets the header from a token that may change between attempts.
class BearerFrom : public HttpInterceptor {
public:
    explicit BearerFrom(const QString& token) : token_(token) {}
    unsigned stages() const override { return Request; }
    QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options) override
    {
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token_);
        co_return options;
    }

private:
    // A reference, so the token is read when a request passes and not when the link is added. That
    // is how a retry picks up the renewed value.
    const QString& token_;
};

// Answers a first 401 by renewing the token and sending the request again
// through the whole client.
class RetryOnce : public HttpInterceptor {
public:
    RetryOnce(HttpClient& client, QString& token) : client_(client), token_(token) {}
    unsigned stages() const override { return Error; }
    QCoro::Task<HttpResult> onError(HttpError error) override
    {
        // Passes the error on when there was no response, when the status is not 401, or when this
        // was already the retry. The last check ends the recursion: the retry comes back through
        // this same link, and a service that keeps answering 401 would otherwise be asked without
        // end.
        if (!error.response || error.response->status != 401
            || error.request.extras.value(QStringLiteral("__retried")).toBool())
            co_return std::unexpected(std::move(error));
        // Must come before the send below, because BearerFrom reads the token during that send.
        token_ = QStringLiteral("fresh");
        RequestOptions again = error.request;
        again.extras.insert(QStringLiteral("__retried"), true);
        // The retry's result becomes the result of this stage: a success ends the first attempt's
        // error path, and a failure takes the place of the first error.
        co_return co_await client_.send(std::move(again));
    }

private:
    // The client is given this link to hold, so the way back is a plain reference that owns
    // nothing.
    HttpClient& client_;
    QString& token_;
};

class InterceptorChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // The handler compares with accepted when a request arrives, so a test can still change
        // after SetUp() which token passes.
        service.route(QStringLiteral("GET"), QStringLiteral("/guarded/"), [this](const FakeRequest& r) {
            return r.bearerToken() == accepted ? FakeAnswer::json(200, Json{{"ok", true}})
                                               : FakeAnswer::error(401, "INVALID_TOKEN");
        });
        client = std::make_unique<HttpClient>(HttpClientOptions{service.baseUrl()}, QtTimerSource::instance());
        // The order of these calls is the order of the chain. RetryOnce stands between the two
        // recorders, so "a" sees an error before the retry and "b" sees what is left after it.
        client->addInterceptor(std::make_shared<Recorder>(QStringLiteral("a"), trail));
        client->addInterceptor(std::make_shared<BearerFrom>(token));
        client->addInterceptor(std::make_shared<RetryOnce>(*client, token));
        client->addInterceptor(std::make_shared<Recorder>(QStringLiteral("b"), trail));
    }

    // Gives one entry for each request the service logged, in order. A request without the header
    // adds an empty string, so the entries stay in step with the requests.
    QStringList authorizationsSent() const
    {
        QStringList out;
        for (const auto& r : service.requests())
            out << r.headers.value(u"authorization").value_or(QString());
        return out;
    }

    FakeService service;
    std::unique_ptr<HttpClient> client;
    // Differs from accepted, so by default the first attempt gets a 401. RetryOnce then writes
    // "fresh", which matches, and the second attempt gets a 200.
    QString token = QStringLiteral("stale");
    QString accepted = QStringLiteral("fresh");
    QStringList trail;
};

} // namespace

// The retry is nested in the first attempt's error stage. Two requests, one error, then two
// retried requests and two responses make seven trail entries for two requests at the service.
TEST_F(InterceptorChainTest, RunsInOrderAndARetryPassesTheWholeChainAgain)
{
    const auto result = test::await(client->get(QStringLiteral("/guarded/")));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(result->request.extras.value(QStringLiteral("__retried")).toBool());
    // The first 401 is resolved by the retry, so "b" never sees it.
    EXPECT_EQ(trail, (QStringList{QStringLiteral("a.request"), QStringLiteral("b.request"), QStringLiteral("a.error 401"),
                                  QStringLiteral("a.request retried"), QStringLiteral("b.request retried"),
                                  QStringLiteral("a.response 200"), QStringLiteral("b.response 200")}));
    EXPECT_EQ(authorizationsSent(), (QStringList{QStringLiteral("Bearer stale"), QStringLiteral("Bearer fresh")}));
}

TEST_F(InterceptorChainTest, ALinkAddedWhileARequestIsUnderWayMeetsOnlyLaterOnes)
{
    // Starting with the accepted token keeps the retry out of the way, so the trail holds a single
    // pass.
    token = accepted;
    // The request is started before "late" is added but awaited after it. Its answer passes "late"
    // by as well, so the links are fixed for a request when it starts.
    auto underWay = client->get(QStringLiteral("/guarded/"));
    client->addInterceptor(std::make_shared<Recorder>(QStringLiteral("late"), trail));

    ASSERT_TRUE(test::await(std::move(underWay)));
    EXPECT_EQ(trail, (QStringList{QStringLiteral("a.request"), QStringLiteral("b.request"), QStringLiteral("a.response 200"),
                                  QStringLiteral("b.response 200")}));
    trail.clear();
    ASSERT_TRUE(test::await(client->get(QStringLiteral("/guarded/"))));
    EXPECT_EQ(trail, (QStringList{QStringLiteral("a.request"), QStringLiteral("b.request"), QStringLiteral("late.request"),
                                  QStringLiteral("a.response 200"), QStringLiteral("b.response 200"),
                                  QStringLiteral("late.response 200")}));
}

TEST_F(InterceptorChainTest, AFailedRetryReplacesTheFirstError)
{
    // No link ever sets this token, so the renewed "fresh" is refused just like "stale".
    accepted = QStringLiteral("never");

    const auto result = test::await(client->get(QStringLiteral("/guarded/")));

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpErrorKind::BadResponse);
    EXPECT_TRUE(result.error().request.extras.value(QStringLiteral("__retried")).toBool());
    // The errors interleave because the retry is nested. "a" sees the first 401, the retry runs
    // its own error chain through "a" and "b", and then the outer chain goes on to "b" with the
    // replaced error, which gives "b" two entries.
    EXPECT_EQ(trail, (QStringList{QStringLiteral("a.request"), QStringLiteral("b.request"), QStringLiteral("a.error 401"),
                                  QStringLiteral("a.request retried"), QStringLiteral("b.request retried"),
                                  QStringLiteral("a.error 401"), QStringLiteral("b.error 401"),
                                  QStringLiteral("b.error 401")}));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/guarded/")), 2);
}

TEST_F(InterceptorChainTest, ARejectedRequestNeverLeavesAndRunsTheErrorChain)
{
    // Overrides the request stage alone. The options move into the error as its request, so the
    // error still tells what was refused.
    class Refuse : public HttpInterceptor {
        QCoro::Task<std::expected<RequestOptions, HttpError>> onRequest(RequestOptions options) override
        {
            co_return std::unexpected(HttpError{HttpErrorKind::Cancel, std::move(options), {}, QStringLiteral("no")});
        }
    };
    HttpClient refusing(HttpClientOptions{service.baseUrl()}, QtTimerSource::instance());
    refusing.addInterceptor(std::make_shared<Recorder>(QStringLiteral("a"), trail));
    refusing.addInterceptor(std::make_shared<Refuse>());
    refusing.addInterceptor(std::make_shared<Recorder>(QStringLiteral("b"), trail));

    const auto result = test::await(refusing.get(QStringLiteral("/guarded/")));

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpErrorKind::Cancel);
    // "b" gets the error although the request never reached it: the error chain starts at the
    // first link and runs through to the last, wherever the refusal happened.
    EXPECT_EQ(trail, (QStringList{QStringLiteral("a.request"), QStringLiteral("a.error none"), QStringLiteral("b.error none")}));
    EXPECT_TRUE(service.requests().isEmpty());
}

namespace {

// Takes part in place; sets the token, and refuses the request or the answer when told to.
class InPlace : public HttpInterceptor {
public:
    InPlace(QStringList& trail, bool refuseRequest, bool refuseAnswer)
        : trail_(trail), refuseRequest_(refuseRequest), refuseAnswer_(refuseAnswer)
    {
    }
    // Selects the plain-function stages instead of the coroutine ones. In both of them nullopt
    // means go on, and an error means refuse.
    unsigned stages() const override { return RequestInPlace | ResponseInPlace; }
    std::optional<HttpError> requestInPlace(RequestOptions& options) override
    {
        trail_ << QStringLiteral("in-place.request");
        // The trail entry is written first, so a refusal still shows that the link was reached.
        // The token is not set in this case, and the options are copied into the error.
        if (refuseRequest_)
            return HttpError{HttpErrorKind::Cancel, options, {}, QStringLiteral("no")};
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer fresh"));
        return std::nullopt;
    }
    std::optional<HttpError> responseInPlace(HttpResponse& response) override
    {
        trail_ << QStringLiteral("in-place.response ") + QString::number(response.status);
        // The error carries the response it refuses, so later links record "error 200" and not
        // "error none".
        if (refuseAnswer_)
            return HttpError{HttpErrorKind::BadResponse, response.request, response, QStringLiteral("refused")};
        return std::nullopt;
    }

private:
    QStringList& trail_;
    bool refuseRequest_;
    bool refuseAnswer_;
};

} // namespace

TEST_F(InterceptorChainTest, LinksDoneInPlaceKeepTheirTurnAndCanRefuseTheRequestOrTheAnswer)
{
    struct Case {
        bool refuseRequest;
        bool refuseAnswer;
        std::optional<HttpErrorKind> error;
        QStringList trail;
        int sent;
    };
    // In the third row the answer is refused at the second link, so "b" never records the
    // response. The error chain then starts again from "a", and sent stays 1 because the request
    // had already gone out.
    const std::vector<Case> cases{
        {false, false, std::nullopt,
         {QStringLiteral("a.request"), QStringLiteral("in-place.request"), QStringLiteral("b.request"),
          QStringLiteral("a.response 200"), QStringLiteral("in-place.response 200"), QStringLiteral("b.response 200")},
         1},
        {true, false, HttpErrorKind::Cancel,
         {QStringLiteral("a.request"), QStringLiteral("in-place.request"), QStringLiteral("a.error none"),
          QStringLiteral("b.error none")},
         0},
        {false, true, HttpErrorKind::BadResponse,
         {QStringLiteral("a.request"), QStringLiteral("in-place.request"), QStringLiteral("b.request"),
          QStringLiteral("a.response 200"), QStringLiteral("in-place.response 200"), QStringLiteral("a.error 200"),
          QStringLiteral("b.error 200")},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trail.join(u',').toStdString());
        // The trail and the service's log are shared by the cases; without clearing both, entries
        // and counts would add up from one case to the next.
        trail.clear();
        service.clearLog();
        // Each case needs its own client, since the fixture's client already holds its own links,
        // among them the retry.
        HttpClient chained(HttpClientOptions{service.baseUrl()}, QtTimerSource::instance());
        chained.addInterceptor(std::make_shared<Recorder>(QStringLiteral("a"), trail));
        chained.addInterceptor(std::make_shared<InPlace>(trail, c.refuseRequest, c.refuseAnswer));
        chained.addInterceptor(std::make_shared<Recorder>(QStringLiteral("b"), trail));

        const auto result = test::await(chained.get(QStringLiteral("/guarded/")));

        EXPECT_EQ(result ? std::nullopt : std::optional(result.error().kind), c.error);
        EXPECT_EQ(trail, c.trail);
        EXPECT_EQ(service.requests().size(), c.sent);
        // With nothing sent there is no header to compare, and the list would be empty.
        if (c.sent) {
            EXPECT_EQ(authorizationsSent(), QStringList{QStringLiteral("Bearer fresh")});
        }
    }
}
