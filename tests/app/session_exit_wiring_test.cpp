// Every way out of a session as the composition root wires it: the same
// clean-up whichever way the session ends, and the session log's verbose
// switch as start-up hands it over.
#include "app/injection.h"
#include "app/session_pages.h"
#include "app/startup.h"

#include "core/analytics/analytics_service.h"
#include "core/attachments/cached_image_loader.h"
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/auth/live_channel_auth.h"
#include "core/network/plain_http_client.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "features/auth/presentation/entry/auth_bloc.h"

#include "fake_service.h"
#include "fake_session.h"
#include "support/recording_analytics.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Signs a user in, ends the session in three different ways and checks that each leaves the same
// things cleared: tokens, clinic, analytics identity and cached pictures. The fixture owns the
// stores, the analytics recorder and the image loader and hands those same objects to the
// container, so a test can look directly at what the wired code did to them. signIn() has to run
// before each way out, since it refills what the one before has emptied. A separate test covers
// storing the verbose log setting when the write fails.
const QString kExitPhone = QStringLiteral("+9647701230000");

// Counts through subfolders too, and gives 0 for a folder that does not exist, so a cache removed
// whole counts as empty.
int filesIn(const QString& folder)
{
    int files = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++files;
    return files;
}

class SessionExitWiring : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(images.isValid());
        ASSERT_TRUE(service.listen());
        // Set after listen(), when the service's address is known, and before the local image of
        // the same name hides this member for the rest of the function.
        picture = QUrl(service.baseUrl().toString() + QStringLiteral("/files/reply.png?X-Signature=s"));
        session.addUser(kExitPhone, Json{{"id", 5}});
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        // The buffer writes straight into the fixture's byte array, which the route below then
        // serves for each request.
        QBuffer png(&pngBytes);
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        service.route(QStringLiteral("GET"), QStringLiteral("/files/{name}"), [this](const fake::FakeRequest&) {
            return fake::FakeAnswer::text(200, pngBytes, QStringLiteral("image/png"));
        });

        registerServices(locator);
        locator.registerLazySingleton<PreferenceStore>([this](ServiceLocator&) { return preferences; });
        locator.registerLazySingleton<AuthLocalDataSource>([this](ServiceLocator&) { return tokens; });
        locator.registerLazySingleton<AnalyticsService>([this](ServiceLocator&) { return analytics; });
        // The container shares the fixture's loader, so its folder and memory can be inspected
        // after the session ends.
        locator.registerLazySingleton<CachedImageLoader>([this](ServiceLocator&) { return loader; });
        locator.registerLazySingleton<SessionEnvironment>([this](ServiceLocator&) {
            return std::make_shared<SessionEnvironment>(
                SessionEnvironment{HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, &time, &time});
        });
    }

    void TearDown() override { QTest::qWait(50); }

    // A signed-in user with a clinic, an identity and a cached picture.
    void signIn()
    {
        const auto pair = session.signIn(kExitPhone);
        tokens->accessToken = pair.accessToken;
        tokens->refreshToken = pair.refreshToken;
        ASSERT_TRUE(locator.get<ClinicPreferencesService>()->saveClinic(ClinicSelection{.id = 11}));
        locator.get<AuthStatusNotifier>()->setAuthenticated();
        // Forgets what signing in, or the case before, has recorded, so that the check can ask for
        // exactly one reset.
        analytics->calls.clear();
        ASSERT_TRUE(test::await(loader->load(picture)).has_value());
        // Without a file on disk here, finding none after the exit would prove nothing.
        ASSERT_GT(filesIn(loader->directory()), 0);
    }

    QTemporaryDir images;
    QByteArray pngBytes;
    test::VirtualTime time;
    fake::FakeService service;
    fake::FakeSession session{service};
    // Must stay above the loader, which is constructed from it, just as the temporary folder must.
    PlainHttpClient plain{{}, QtTimerSource::instance()};
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<MemoryAuthLocalDataSource> tokens = std::make_shared<MemoryAuthLocalDataSource>();
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    std::shared_ptr<CachedImageLoader> loader =
        std::make_shared<CachedImageLoader>(plain, images.filePath(QStringLiteral("images")));
    QUrl picture;
    ServiceLocator locator;
};

TEST_F(SessionExitWiring, EveryWayOutClearsTheSameThings)
{
    struct Case {
        const char* name;
        std::function<void(SessionExitWiring&)> leave;
        bool noticed; // the sign-in screen says the session ended
    } cases[] = {
        {"the user's sign-out",
         [](SessionExitWiring& t) {
             auto bloc = t.locator.get<AuthBloc>();
             bloc->add(LogoutRequested{});
             // Sign-out finishes asynchronously, so client time is flushed on each poll until the
             // notifier reports the change. The bloc is held for that long by the local pointer.
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 t.time.flush();
                 return !t.locator.get<AuthStatusNotifier>()->isAuthenticated();
             }));
         },
         false},
        {"a refused refresh",
         [](SessionExitWiring& t) {
             // With the access token expired and the refresh token replaced by one the service
             // never issued, an ordinary request is enough to end the session. Its own answer does
             // not matter.
             t.session.expireAccessTokens();
             t.tokens->refreshToken = QStringLiteral("spent");
             (void)test::await(t.locator.get<ApiClient>()->http().get(QStringLiteral("/account/")));
         },
         true},
        {"a live channel giving up on the session",
         [](SessionExitWiring& t) {
             // No request is refused here; the session is ended directly through the object live
             // channels use for it.
             auto auth = t.locator.get<ApiClient>()->liveChannelAuth();
             test::await(auth->endSession(QStringLiteral("refused three times")));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn();
        c.leave(*this);
        auto status = locator.get<AuthStatusNotifier>();
        EXPECT_FALSE(status->isAuthenticated());
        // Only the two endings the user did not ask for leave a notice; a chosen sign-out leaves
        // none.
        EXPECT_EQ(status->takeSessionEnded(), c.noticed);
        // Compares the whole list, so a second reset or any other call would fail as well.
        EXPECT_EQ(analytics->calls, QStringList{QStringLiteral("reset")});
        EXPECT_FALSE(tokens->accessToken);
        EXPECT_FALSE(tokens->refreshToken);
        EXPECT_FALSE(locator.get<ClinicPreferencesService>()->getClinicId());
        // The picture has to be gone from both places: the folder here and the loader's memory
        // below.
        EXPECT_EQ(filesIn(loader->directory()), 0);
        EXPECT_FALSE(loader->cachedInMemory(picture).has_value());
    }
}

TEST_F(SessionExitWiring, TheVerboseSwitchGoesBackWhenThePreferenceIsNotStored)
{
    const AppLogEnvironment environment = sessionLogEnvironment(locator);
    // Stores true first, so that there is an earlier value to fall back on when the next write
    // fails.
    EXPECT_TRUE(test::await(environment.storeVerbose(true)));
    EXPECT_EQ(preferences->getBool(AppLog::kVerboseKey), true);
    preferences->failWrites = true;
    EXPECT_FALSE(test::await(environment.storeVerbose(false)));
    // The failed write asked for false, yet the preference still reads true, in line with the
    // failure reported to the caller.
    EXPECT_EQ(preferences->getBool(AppLog::kVerboseKey), true);
}

} // namespace
} // namespace orv
