// Pictures fetched in a session (attachments, outside doctors' replies)
// leave the machine's cache when the session ends.
#include "app/sign_out_cleanup.h"

#include "core/attachments/cached_image_loader.h"
#include "core/network/plain_http_client.h"
#include "core/services/auth_status_notifier.h"
#include "fake_service.h"
#include "support/task_runner.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Subfolders are searched too, and a folder that does not exist gives 0, so a zero alone cannot
// tell an emptied cache from one that was never filled.
int filesUnder(const QString& folder)
{
    int files = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++files;
    return files;
}

TEST(SignOutCleanupTest, TheEndOfTheSessionEmptiesThePictureCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fake::FakeService service;
    ASSERT_TRUE(service.listen());
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    service.route(QStringLiteral("GET"), QStringLiteral("/files/{name}"), [&](const fake::FakeRequest&) {
        return fake::FakeAnswer::text(200, png.data(), QStringLiteral("image/png"));
    });
    const QUrl reply(service.baseUrl().toString() + QStringLiteral("/files/reply.png?X-Signature=s"));

    PlainHttpClient http;
    CachedImageLoader images(http, dir.filePath(QStringLiteral("images")));
    AuthStatusNotifier status;
    status.setAuthenticated();
    // Set up once the session has already begun, so the status change under test is the later one
    // to unauthenticated.
    forgetCachedImagesAtSignOut(status, images);
    ASSERT_TRUE(test::await(images.load(reply)).has_value());
    // Without a file here, the zero after sign-out would prove nothing.
    ASSERT_GT(filesUnder(images.directory()), 0);

    status.setUnauthenticated();
    EXPECT_EQ(filesUnder(images.directory()), 0);
    // Checked apart from the disk: an empty folder does not show that the copy held in memory is
    // gone too.
    EXPECT_FALSE(images.cachedInMemory(reply).has_value());
    // The next session downloads it again.
    status.setAuthenticated();
    ASSERT_TRUE(test::await(images.load(reply)).has_value());
    // One request before sign-out and one after it; a copy that outlived the session could answer
    // the second load and leave the count at 1.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/files/reply.png")), 2);
}

} // namespace
