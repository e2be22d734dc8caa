/*
 * Checks the picture cache and the two widgets that draw from it. A load is answered from memory,
 * then from the cache folder, then by a download, and the tests tell these apart by counting the
 * requests that reach a local service. Several loaders share one temporary folder to act as
 * successive runs of the application. Other tests cover failures, which are not kept, and answers
 * that arrive after a view has moved on or gone.
 */
#include "core/attachments/attachment_image_viewer.h"
#include "core/attachments/cached_image_loader.h"
#include "core/attachments/cached_network_image.h"
#include "core/network/plain_http_client.h"
#include "fake_service.h"
#include "support/task_runner.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv {
namespace {

using fake::FakeAnswer;
using fake::FakeRequest;
using fake::FakeService;

// One flat colour and a chosen size, so a test can tell which picture it got from its dimensions
// or a single pixel.
QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

template <typename F>
bool cachedImageLoaderWaitUntil(F done)
{
    QElapsedTimer t;
    t.start();
    // Gives up after five seconds. Objects waiting in deleteLater are not flushed here, so a test
    // that needs one gone must delete it directly.
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class CachedImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.listen());
        service.route(QStringLiteral("GET"), QStringLiteral("/files/{name}"), [this](const FakeRequest& r) {
            const QString name = r.params.value(QStringLiteral("name"));
            if (name == QStringLiteral("missing.png"))
                return FakeAnswer::error(404, "NOT_FOUND");
            if (name == QStringLiteral("broken.png"))
                return FakeAnswer::text(200, QByteArray("not a picture"), QStringLiteral("image/png"));
            // Any other name, such as photo.png or other.png, gets the 20 by 20 red square;
            // wide.png gets the 60 by 20 blue one.
            return FakeAnswer::text(200, name == QStringLiteral("wide.png") ? wide : square,
                                    QStringLiteral("image/png"));
        });
    }

    // Pre-signed, as storage hands them out: the query is the credential.
    QUrl url(const char* name) const
    {
        return QUrl(service.baseUrl().toString() + QStringLiteral("/files/") + QString::fromUtf8(name)
                    + QStringLiteral("?X-Signature=s3cr3t-token"));
    }
    int gets(const char* name) const
    {
        // Counts by path without the query, so requests for photo.png with and without &v=2 add
        // up.
        return service.countOf(QStringLiteral("GET"), QStringLiteral("/files/") + QString::fromUtf8(name));
    }
    // The fixture does not create this folder; the loader has to, which lets the permission test
    // see the mode the loader gives it.
    QString cacheDir() const { return dir.filePath(QStringLiteral("images")); }

    QTemporaryDir dir;
    FakeService service;
    PlainHttpClient http{{}, QtTimerSource::instance()};
    QByteArray square = pngOf({20, 20}, Qt::red);
    QByteArray wide = pngOf({60, 20}, Qt::blue);
};

TEST_F(CachedImageLoaderTest, APictureIsDownloadedOnceThenServedFromMemoryAndFromDisk)
{
    {
        // The inner scope destroys this loader in the normal way, and its files must outlive it
        // for the second loader below.
        CachedImageLoader loader(http, cacheDir());
        auto first = test::await(loader.load(url("photo.png")));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->size(), QSize(20, 20));
        ASSERT_TRUE(loader.cachedInMemory(url("photo.png")).has_value());
        auto again = test::await(loader.load(url("photo.png")));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(gets("photo.png"), 1);
        // Another address of the same path is another entry.
        auto other = test::await(loader.load(QUrl(url("photo.png").toString() + QStringLiteral("&v=2"))));
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(gets("photo.png"), 2);
    }
    // A new process: nothing in memory, the bytes come from the disk cache.
    CachedImageLoader later(http, cacheDir());
    EXPECT_FALSE(later.cachedInMemory(url("photo.png")).has_value());
    auto fromDisk = test::await(later.load(url("photo.png")));
    ASSERT_TRUE(fromDisk.has_value());
    EXPECT_EQ(fromDisk->pixelColor(5, 5), QColor(Qt::red));
    // Still the two downloads from the first loader, so the picture above did come from disk.
    EXPECT_EQ(gets("photo.png"), 2);

    // The cache's files name no address and carry no credential.
    int files = 0;
    for (QDirIterator it(cacheDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        // next() advances the iterator, which is why the loop header has no step.
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        ++files;
        EXPECT_FALSE(content.contains("s3cr3t-token")) << f.fileName().toStdString();
        EXPECT_FALSE(content.contains("/files/photo")) << f.fileName().toStdString();
    }
    // Keeps the checks above from passing merely because the folder was empty.
    EXPECT_GT(files, 0);
}

TEST_F(CachedImageLoaderTest, PicturesLeftByAProcessThatNeverEndedAreGoneAtTheNextStartInAnOwnerOnlyFolder)
{
    // A process that crashed: its loader is never deleted.
    auto* crashed = new CachedImageLoader(http, cacheDir());
    ASSERT_TRUE(test::await(crashed->load(url("photo.png"))).has_value());
    // Masks out the group and other bits and expects none of them set; the line after requires
    // full access for the owner.
    EXPECT_EQ(QFile::permissions(cacheDir()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther
                                                | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(cacheDir()).testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    CachedImageLoader next(http, cacheDir());
    ASSERT_TRUE(test::await(next.load(url("photo.png"))).has_value());
    EXPECT_EQ(gets("photo.png"), 2) << "downloaded again: the crashed run's copy was removed";
    int pictures = 0;
    // Here next() is the loop step, since the files are counted and not opened.
    for (QDirIterator it(cacheDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++pictures;
    EXPECT_EQ(pictures, 1) << "only this run's picture";
}

TEST_F(CachedImageLoaderTest, FailuresAreNamedWithoutTheAddressAndNeverKept)
{
    CachedImageLoader loader(http, cacheDir());
    // requests is the number of downloads per attempt. With two attempts, broken.png must reach
    // the service twice, while a refused address must not reach it at all.
    struct Case {
        QUrl address;
        const char* path;
        QString reason;
        int requests;
    };
    const Case cases[] = {
        {url("broken.png"), "broken.png", QStringLiteral("not an image"), 1},
        {url("missing.png"), "missing.png", QStringLiteral("badResponse 404"), 1},
        {QUrl(QStringLiteral("http://files.example.com/files/remote.png")), "remote.png", QStringLiteral("refused"), 0},
        {QUrl(QStringLiteral("file:///etc/passwd")), "passwd", QStringLiteral("refused"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            auto result = test::await(loader.load(c.address));
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), c.reason);
            // The reason is text that may end up in a log, so the signature in the query must not
            // be part of it.
            EXPECT_FALSE(result.error().contains(QStringLiteral("s3cr3t")));
        }
        // A failure is asked for again next time, never served from a cache.
        EXPECT_EQ(gets(c.path), 2 * c.requests);
        EXPECT_FALSE(loader.cachedInMemory(c.address).has_value());
    }
}

TEST_F(CachedImageLoaderTest, TheImageWidgetShowsPlaceholderPictureOrErrorView)
{
    // Declared before the window so that it outlives the views, which are the window's children
    // and were given a pointer to it.
    CachedImageLoader loader(http, cacheDir());
    QWidget window;
    auto* view = new CachedNetworkImage(&loader, QSize(36, 36), 8, &window);
    auto* placeholder = new QLabel(QStringLiteral("…"));
    auto* error = new QLabel(QStringLiteral("!"));
    view->setPlaceholder(placeholder);
    view->setErrorView(error);
    window.show();

    view->setUrl(url("wide.png"));
    // Nothing has run on the event loop yet, so the switch to loading and the placeholder must
    // happen inside setUrl.
    EXPECT_EQ(view->state(), CachedNetworkImage::State::loading);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(cachedImageLoaderWaitUntil([&] { return view->state() != CachedNetworkImage::State::loading; }));
    EXPECT_EQ(view->state(), CachedNetworkImage::State::shown);
    // image() keeps the full picture; cropping happens in drawing. To cover 36 by 36, a 60 by 20
    // picture is scaled by 1.8 to 108 by 36 and loses the excess width.
    EXPECT_EQ(view->image().size(), QSize(60, 20));
    EXPECT_FALSE(placeholder->isVisible());
    // Cropped to cover the box.
    const QImage drawn = view->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(18, 18).rgb(), QColor(Qt::blue).rgb());

    // A second view of the same address shows at once, without a request.
    CachedNetworkImage again(&loader, QSize(40, 40), 4, &window);
    again.setUrl(url("wide.png"));
    EXPECT_EQ(again.state(), CachedNetworkImage::State::shown);
    EXPECT_EQ(gets("wide.png"), 1);

    // The view was showing a picture before this loop, so a failure also has to clear the old one.
    // An empty QUrl takes the same path as an undecodable file.
    for (const QUrl& bad : {url("broken.png"), QUrl()}) {
        view->setUrl(bad);
        ASSERT_TRUE(cachedImageLoaderWaitUntil([&] { return view->state() == CachedNetworkImage::State::failed; }));
        EXPECT_TRUE(error->isVisible());
        EXPECT_FALSE(placeholder->isVisible());
        EXPECT_TRUE(view->image().isNull());
    }
}

TEST_F(CachedImageLoaderTest, AnEarlierAnswerIsDroppedWhenTheAddressChangesOrTheViewGoes)
{
    CachedImageLoader loader(http, cacheDir());
    // Holds back an answer for 200 ms so that the picture asked for first can arrive after the one
    // that replaced it.
    service.script(QStringLiteral("GET"), QStringLiteral("/files/{name}"), {.delay = std::chrono::milliseconds(200)});
    QWidget window;
    auto* view = new CachedNetworkImage(&loader, QSize(36, 36), 8, &window);
    view->setUrl(url("wide.png"));
    view->setUrl(url("photo.png"));
    auto* gone = new CachedNetworkImage(&loader, QSize(36, 36), 8, &window);
    gone->setUrl(url("other.png"));
    // Deleted with its load still open; the answer that comes later must not reach the freed view.
    delete gone;
    ASSERT_TRUE(cachedImageLoaderWaitUntil([&] { return gets("photo.png") == 1 && gets("other.png") == 1; }));
    ASSERT_TRUE(cachedImageLoaderWaitUntil([&] { return view->state() == CachedNetworkImage::State::shown; }));
    // Let the slower answers land too; the view keeps the last address's picture.
    ASSERT_TRUE(cachedImageLoaderWaitUntil([&] { return loader.cachedInMemory(url("wide.png")).has_value(); }));
    // 20 by 20 is photo.png. A size of 60 by 20 would mean the late answer had overwritten the
    // newer one. The abandoned download was still cached, as the wait above shows.
    EXPECT_EQ(view->image().size(), QSize(20, 20));
}

TEST_F(CachedImageLoaderTest, TheImageViewerTakesItsPictureFromTheCache)
{
    CachedImageLoader loader(http, cacheDir());
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Neither launcher nor printer is set, as this test only loads. The last field hands the
    // viewer the shared loader.
    AttachmentViewerDeps deps{&http, nullptr, {}, &loader};
    for (int i = 0; i < 2; ++i) {
        AttachmentImageViewer viewer(&window, url("photo.png"), deps);
        ASSERT_TRUE(cachedImageLoaderWaitUntil([&] { return viewer.state() != AttachmentImageViewer::State::loading; }));
        EXPECT_EQ(viewer.state(), AttachmentImageViewer::State::shown);
        EXPECT_EQ(viewer.image().size(), QSize(20, 20));
    }
    // Two viewers, one request: the second took its picture from the loader and did not use the
    // plain HTTP client.
    EXPECT_EQ(gets("photo.png"), 1);
}

} // namespace
} // namespace orv
