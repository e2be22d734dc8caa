/*
 * Runs the update backend against a local HTTP service and checks when it offers, installs or
 * refuses a package. The service answers from two fixture members, feed and served, so a test
 * changes what the backend sees by assigning them before it awaits a call. A check fetches the
 * feed and compares versions; an install also downloads the package and hands it to a fake
 * installer that only records it. Two tests do without the service and call the feed parser and
 * the system installer directly.
 */
#include "core/json/json_text.h"
#include "core/network/plain_http_client.h"
#include "core/platform/process_launcher.h"
#include "core/updater/feed_update_backend.h"
#include "core/updater/update_feed.h"
#include "fake_service.h"
#include "support/task_runner.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace orv {
namespace {

using fake::FakeAnswer;
using fake::FakeRequest;
using fake::FakeService;

class FakeInstaller final : public PackageInstaller {
public:
    bool installed = true;
    QList<QByteArray> packages;
    bool isInstalledCopy() const override { return installed; }
    UpdateResult<void> install(const QByteArray& package, const QVersionNumber&) override
    {
        packages.append(package);
        return {};
    }
};

// The release feed and its package, served by the local test service.
class FeedBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // Both handlers read their member when a request arrives, so a later change to feed or
        // served needs no new route.
        service.route(QStringLiteral("GET"), QStringLiteral("/win/update"), [this](const FakeRequest&) {
            return FakeAnswer::json(200, feed);
        });
        service.route(QStringLiteral("GET"), QStringLiteral("/win/package"), [this](const FakeRequest&) {
            return FakeAnswer::text(200, served, QStringLiteral("application/octet-stream"));
        });
        describe(package);
    }

    // Size and hash come from the bytes given here, while the package route sends served. Keeping
    // the two apart lets a test publish one package and deliver another.
    void describe(const QByteArray& bytes, const char* version = "2.1.0")
    {
        feed = Json{{"version", version},
                    {"url", toStd(service.baseUrl().toString() + QStringLiteral("/win/package"))},
                    {"size", bytes.size()},
                    {"sha256", QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()}};
    }

    FeedUpdateBackend backend(QString current = QStringLiteral("2.0.3"))
    {
        return FeedUpdateBackend(updateFeedUrl(service.baseUrl().toString()), QVersionNumber::fromString(current),
                                 http, installer);
    }

    FakeService service;
    PlainHttpClient http{{}, QtTimerSource::instance()};
    FakeInstaller installer;
    QByteArray package = QByteArray("MZ-setup-bytes-") + QByteArray(4096, 'p');
    // Copied from package, which therefore has to be declared first: members are initialised in
    // declaration order.
    QByteArray served = package;
    Json feed;
};

TEST_F(FeedBackendTest, OffersOnlyANewerVersion)
{
    // The feed stays at 2.1.0 and only the running version moves. An error result equals neither
    // true nor false, so these lines also require the request to succeed.
    EXPECT_EQ(test::await(backend(QStringLiteral("2.0.3")).hasUpdate()), true);
    EXPECT_EQ(test::await(backend(QStringLiteral("2.1.0")).hasUpdate()), false);
    EXPECT_EQ(test::await(backend(QStringLiteral("2.10.0")).hasUpdate()), false); // numeric, not textual order
}

TEST_F(FeedBackendTest, InstallsThePackageOnlyWhenItMatchesTheFeed)
{
    struct Case {
        const char* name;
        QByteArray served;
        const char* version;
        const char* errorType; // nullptr: installed
    };
    QByteArray tampered = package;
    // Index 20 lies past the 15-byte prefix, in the run of 'p', so one byte changes while the size
    // stays 4111. Only the hash can tell the difference.
    tampered[20] = 'X';
    const Case cases[] = {
        {"exact", package, "2.1.0", nullptr},
        {"same size, other bytes", tampered, "2.1.0", "UpdateVerificationError"},
        {"truncated", package.left(100), "2.1.0", "UpdateVerificationError"},
        {"older version", package, "2.0.1", "UpdateDowngradeError"},
        {"same version", package, "2.0.3", "UpdateDowngradeError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installer.packages.clear();
        // The feed describes the intact package in each case; only the version and the delivered
        // bytes vary. The two downgrade cases deliver matching bytes, so their refusal can come
        // only from the version.
        describe(package, c.version);
        served = c.served;
        auto b = backend();
        const auto result = test::await(b.applyAndRestart());
        if (!c.errorType) {
            EXPECT_TRUE(result.has_value());
            ASSERT_EQ(installer.packages.size(), 1);
            EXPECT_EQ(installer.packages[0], package);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().type, QString::fromUtf8(c.errorType));
            EXPECT_TRUE(installer.packages.isEmpty()); // never run
        }
    }
}

TEST_F(FeedBackendTest, MalformedFeedsAndUnreachableHostsAreErrors)
{
    // The first entry lacks fields, and the next three spoil one field each: a relative url, a
    // hash of 3 characters instead of 64, a version without numbers. The last is valid JSON but
    // not an object.
    const Json bad[] = {
        Json{{"version", "2.1.0"}},
        Json{{"version", "2.1.0"}, {"url", "/relative"}, {"size", 10}, {"sha256", std::string(64, 'a')}},
        Json{{"version", "2.1.0"}, {"url", "https://h/p"}, {"size", 10}, {"sha256", "abc"}},
        Json{{"version", "x"}, {"url", "https://h/p"}, {"size", 10}, {"sha256", std::string(64, 'a')}},
        Json::array(),
    };
    for (const auto& f : bad) {
        SCOPED_TRACE(f.dump());
        feed = f;
        const auto r = test::await(backend().hasUpdate());
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().type, QStringLiteral("UpdateFeedError"));
    }
    // Plain http to anything but a loopback host is refused by the transport.
    FeedUpdateBackend remote(QUrl(QStringLiteral("http://releases.example.com/win/update")),
                             QVersionNumber(2, 0, 3), http, installer);
    const auto r = test::await(remote.hasUpdate());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().type, QStringLiteral("UpdateNetworkError"));
}

// The feed is outside text like any answer: nesting past the limit is no JSON.
TEST(UpdateFeedTest, AFeedNestedPastTheLimitIsNotRead)
{
    // The brackets balance and the surrounding object adds one level, so a limit of N gives N + 1
    // levels of otherwise valid JSON. Depth alone is the cause of the refusal.
    const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    const auto r = parseUpdateFeed(QByteArray::fromStdString(R"({"version": )" + deep + "}"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, QStringLiteral("update feed is not a JSON object"));
}

TEST_F(FeedBackendTest, ACopyNotInstalledSaysSoWithoutAsking)
{
    installer.installed = false;
    const auto check = test::await(backend().hasUpdate());
    ASSERT_FALSE(check.has_value());
    EXPECT_TRUE(update_errors::meansUnsupported(check.error().message));
    EXPECT_FALSE(test::await(backend().applyAndRestart()).has_value());
    // The count covers both calls above, so neither the check nor the install reached the service.
    EXPECT_EQ(service.requests().size(), 0);
}

TEST(SystemPackageInstallerTest, OnlyAnInstalledWindowsCopyUpdatesItself)
{
    // Counts detached starts and reports success, so a launch would show in started and not as an
    // error.
    class NoProcesses final : public ProcessLauncher {
    public:
        int started = 0;
        Result<void> startDetached(const QString&, const QStringList&) override
        {
            ++started;
            return {};
        }
        QCoro::Task<Result<ProcessOutcome>> run(QString, QStringList, std::chrono::milliseconds) override
        {
            co_return ProcessOutcome{};
        }
    } processes;
    SystemPackageInstaller installer(processes, QStringLiteral("/nonexistent"), QStringLiteral("/tmp"), {});
    EXPECT_FALSE(installer.isInstalledCopy());
    EXPECT_FALSE(installer.install(QByteArray("x"), QVersionNumber(9)).has_value());
    EXPECT_EQ(processes.started, 0);
}

} // namespace
} // namespace orv
