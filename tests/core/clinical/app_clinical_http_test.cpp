/*
 * Runs AppClinicalHttp over a real HttpClient against a fake service that listens locally, to pin
 * down what its callers get back. An answer with a status, even 304, 404 or 500, comes back as a
 * reply, while a request that yields no answer throws ClinicalTransportError. The fixture sets the
 * standing routes, and a test can script a different outcome for a path.
 */
#include "core/clinical/session/app_clinical_http.h"
#include "core/network/http_client.h"
#include "fake_service.h"
#include "support/task_runner.h"

#include "core/db/await_or_throw.h"

#include <gtest/gtest.h>

namespace orv::clinical {
namespace {

using orv::test::awaitOrThrow;

class AppClinicalHttpTest : public ::testing::Test {
protected:
    AppClinicalHttpTest()
    {
        EXPECT_TRUE(listening);
        // Answers 304 when the request carries the tag sent earlier. The quotes belong to the ETag
        // value, so they have to be present on both sides of the comparison.
        service.route(QStringLiteral("GET"), QStringLiteral("/1/sync/blueprint/"), [](const fake::FakeRequest& r) {
            if (r.headers.value(u"if-none-match") == QStringLiteral("\"v1\""))
                return fake::FakeAnswer::json(304, Json());
            auto answer = fake::FakeAnswer::json(200, Json{{"stages", Json::array()}});
            answer.headers.add(QStringLiteral("ETag"), QStringLiteral("\"v1\""));
            return answer;
        });
        service.route(QStringLiteral("POST"), QStringLiteral("/1/patients/2/data-entry-events/"),
                      [](const fake::FakeRequest&) { return fake::FakeAnswer::error(500, "SERVER_ERROR"); });
    }

    fake::FakeService service;
    // Members are initialised in the order of declaration, so the service is already listening
    // when the client's options below ask for its base URL.
    bool listening = service.listen();
    HttpClient client{HttpClientOptions{service.baseUrl(), std::chrono::milliseconds(2000),
                                        std::chrono::milliseconds(2000), std::chrono::milliseconds(300)},
                      QtTimerSource::instance()};
    AppClinicalHttp http{client};
};

TEST_F(AppClinicalHttpTest, GetAcceptsNotModifiedAndRepeatedHeadersAreJoined)
{
    const auto first = awaitOrThrow(http.get(QStringLiteral("/1/sync/blueprint/")));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.header(u"etag"), QStringLiteral("\"v1\""));
    EXPECT_EQ(first.body, Json({{"stages", Json::array()}}));

    const auto second = awaitOrThrow(
        http.get(QStringLiteral("/1/sync/blueprint/"), {{QStringLiteral("If-None-Match"), QStringLiteral("\"v1\"")}}));
    EXPECT_EQ(second.status, 304);
    EXPECT_FALSE(second.body);

    // The two names differ in case and are looked up in a third form, so joining and lookup both
    // have to ignore case. The values keep the order in which they were added.
    HttpResponse repeated;
    repeated.headers.add(QStringLiteral("Vary"), QStringLiteral("A"));
    repeated.headers.add(QStringLiteral("vary"), QStringLiteral("B"));
    EXPECT_EQ(AppClinicalHttp::toResponse(repeated).header(u"VARY"), QStringLiteral("A,B"));
}

TEST_F(AppClinicalHttpTest, ErrorStatusesComeBackAsRepliesAndLostRepliesThrow)
{
    const auto failed = awaitOrThrow(http.post(QStringLiteral("/1/patients/2/data-entry-events/"), Json::object()));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, Json({{"code", "SERVER_ERROR"}}));

    // No route is set for this path, and the 404 is still a reply, not an exception.
    const auto missing = awaitOrThrow(http.get(QStringLiteral("/9/sync/visits/")));
    EXPECT_EQ(missing.status, 404);

    // No status is scripted, and the 5000 ms are longer than each of the times given to the
    // client, so the upload ends without a reply.
    service.script(QStringLiteral("POST"), QStringLiteral("/1/patients/2/data-entry-events/"),
                   fake::FakeScript{std::nullopt, Json(), std::chrono::milliseconds(5000)});
    EXPECT_THROW(awaitOrThrow(http.post(QStringLiteral("/1/patients/2/data-entry-events/"), Json::object())),
                 ClinicalTransportError);

    // The token is cancelled before the post starts. The exception is caught by hand because its
    // error kind has to be read: a cancelled upload must be distinguishable from a lost one.
    auto cancel = std::make_shared<CancelToken>();
    cancel->cancel();
    try {
        awaitOrThrow(http.post(QStringLiteral("/1/patients/2/data-entry-events/"), Json::object(), cancel));
        FAIL() << "sent a cancelled upload";
    } catch (const ClinicalTransportError& e) {
        EXPECT_EQ(e.error().kind, HttpErrorKind::Cancel);
    }
}

} // namespace
} // namespace orv::clinical
