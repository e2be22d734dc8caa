/*
 * Checks how attachments are classified, which addresses may be opened, and how the PDF and image
 * viewers load, print, fail and close. A local service supplies the files, while a recording
 * launcher and a fake printer stand at the other exits, so each test can see where a file went.
 * Replies arrive on the Qt event loop, so tests spin it until a viewer leaves its loading state
 * before they look at the result. Log records are gathered as well, to show that addresses stay
 * out of them.
 */
#include "core/attachments/attachment_image_viewer.h"
#include "core/attachments/attachment_kind.h"
#include "core/attachments/attachment_pdf_viewer.h"
#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/logger.h"
#include "core/network/plain_http_client.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/app_snackbar.h"
#include "fake_service.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using fake::FakeAnswer;
using fake::FakeRequest;
using fake::FakeService;

// Makes a one-page document, which is why the PDF test expects a page count of 1.
QByteArray smallPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter p(&writer);
    p.drawText(QPointF(200, 200), QStringLiteral("Lab result"));
    // Ending the painter completes the PDF; bytes taken before this would be an unfinished
    // document.
    p.end();
    return buffer.data();
}

// 40 by 30 differs from the 12 by 8 of the local files, so a picture's size tells where it came
// from.
QByteArray smallPng()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from.
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Spins the event loop until the condition holds (network replies arrive
// on it); fails after a few seconds. Closed viewers are deleted on the way,
// as the application's running loop would.
template <typename F>
bool waitUntil(F done)
{
    QElapsedTimer t;
    t.start();
    // processEvents returns at once when nothing is pending, so this polls rather than sleeps. The
    // condition is tested once more after the loop, so one that comes true in the last pass still
    // counts.
    while (!done() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Without a running event loop processEvents leaves deleteLater objects alive. The waits
        // for a viewer pointer to become null depend on this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

TEST(AttachmentKindTest, ImagesWinOverPdfsAndCaseIsIgnored)
{
    struct Case {
        const char* name;
        const char* mime;
        bool image;
        bool pdf;
    };
    // Either the file name or the MIME type is enough for a match, so both helpers can say yes:
    // x.pdf sent as IMAGE/JPEG is an image and a PDF. Code that picks a viewer must therefore ask
    // about images first.
    const Case cases[] = {
        {"report.PDF", "", false, true},       {"photo.HEIC", "", true, false},
        {"notes.docx", "", false, false},      {"x.pdf", "IMAGE/JPEG", true, true},
        {"scan.png", "application/pdf", true, true}, {"blob", "Application/PDF", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isImageAttachment(QString::fromUtf8(c.name), QString::fromUtf8(c.mime)), c.image);
        EXPECT_EQ(isPdfAttachment(QString::fromUtf8(c.name), QString::fromUtf8(c.mime)), c.pdf);
    }
}

TEST(AttachmentKindTest, OnlyHttpsOrLoopbackHttpAddressesAreAllowed)
{
    // Plain http passes for the loopback hosts and is refused for files.example.com. The drive
    // path and the bare path are refused as well, since neither carries an http or https scheme.
    const std::pair<const char*, bool> cases[] = {
        {"https://files.example.com/a.pdf?sig=1", true},
        {"http://127.0.0.1:8080/a.pdf", true},
        {"http://localhost/a.pdf", true},
        {"http://files.example.com/a.pdf", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://files.example.com/a.pdf", false},
        {"C:\\Users\\me\\a.pdf", false},
        {"/tmp/a.pdf", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(isAllowedAttachmentUrl(QUrl(QString::fromUtf8(url))), allowed);
    }
}

// The viewers against files served by the local test service.
class AttachmentViewersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        // Names without a case of their own get a good file: the PNG for a .png suffix, otherwise
        // the PDF. broken.png is sent with status 200 and an image type, so its failure can come
        // only from decoding.
        service.route(QStringLiteral("GET"), QStringLiteral("/files/{name}"), [this](const FakeRequest& r) {
            const QString name = r.params.value(QStringLiteral("name"));
            if (name == QStringLiteral("empty.pdf"))
                return FakeAnswer::text(200, {}, QStringLiteral("application/pdf"));
            if (name == QStringLiteral("missing.pdf"))
                return FakeAnswer::error(404, "NOT_FOUND");
            if (name.endsWith(QStringLiteral(".png")))
                return FakeAnswer::text(200, name == QStringLiteral("broken.png") ? QByteArray("nope") : png,
                                        QStringLiteral("image/png"));
            return FakeAnswer::text(200, pdf, QStringLiteral("application/pdf"));
        });
        window.resize(1000, 700);
        window.show();
        // The fake printer notes job name and bytes, then answers with whatever printAnswer holds
        // at that moment, so a test can change the outcome between two prints. No image loader is
        // set here, so these image tests run without a picture cache.
        deps = {&http, &launcher, [this](QWidget*, QByteArray bytes, QString job) -> QCoro::Task<PrintOutcome> {
                    printed.emplace_back(job, bytes);
                    co_return printAnswer;
                }};
        sub = LogHub::instance().records().listen([this](const LogRecord& r) { logs.push_back(r.message); });
    }

    QString url(const char* name) const { return service.baseUrl().toString() + QStringLiteral("/files/") + QString::fromUtf8(name); }

    FakeService service;
    PlainHttpClient http{{}, QtTimerSource::instance()};
    RecordingUrlLauncher launcher;
    AttachmentViewerDeps deps;
    QWidget window;
    QByteArray pdf = smallPdf();
    QByteArray png = smallPng();
    std::vector<std::pair<QString, QByteArray>> printed;
    PrintOutcome printAnswer = PrintOutcome::printed;
    std::vector<QString> logs;
    // Declared after logs so that it is destroyed first and the process-wide log hub stops calling
    // into this fixture before the vector goes.
    Subscription sub;
};

TEST_F(AttachmentViewersTest, APdfIsShownAndPrintedAsDownloadedUnderItsName)
{
    // On the stack despite having a parent: it goes out of scope before the window and detaches
    // itself, so it is not deleted twice.
    AttachmentPdfViewer viewer(&window, QStringLiteral("lab-result.pdf"), url("lab-result.pdf"), deps);
    viewer.present();
    EXPECT_FALSE(viewer.canPrint()); // inactive until the bytes arrive
    // Printing while loading must do nothing, not queue a job for later.
    viewer.print();
    EXPECT_TRUE(printed.empty());
    ASSERT_TRUE(waitUntil([&] { return viewer.state() != AttachmentPdfViewer::State::loading; }));
    EXPECT_EQ(viewer.state(), AttachmentPdfViewer::State::ready);
    EXPECT_EQ(viewer.pageCount(), 1);
    EXPECT_TRUE(viewer.canPrint());

    // The check follows without a wait: QCoro tasks start at once and the fake printer never
    // suspends, so the job is already noted.
    viewer.print();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, QStringLiteral("lab-result.pdf"));
    // The printer gets the downloaded bytes themselves, not a rendering of the pages.
    EXPECT_EQ(printed[0].second, pdf);

    printAnswer = PrintOutcome::failed;
    viewer.print();
    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Couldn't print. Try again."));
    for (const auto& line : logs)
        EXPECT_FALSE(line.contains(QStringLiteral("/files/"))) << line.toStdString();
}

TEST_F(AttachmentViewersTest, FailedDownloadsShowTheLoadErrorWithPrintInactive)
{
    // A 200 answer with no body has to fail just like a 404.
    for (const char* name : {"empty.pdf", "missing.pdf"}) {
        SCOPED_TRACE(name);
        AttachmentPdfViewer viewer(&window, QString::fromUtf8(name), url(name), deps);
        // present() is not called here, so the download has to start with construction.
        ASSERT_TRUE(waitUntil([&] { return viewer.state() != AttachmentPdfViewer::State::loading; }));
        EXPECT_EQ(viewer.state(), AttachmentPdfViewer::State::failed);
        EXPECT_EQ(viewer.errorText(), QStringLiteral("Couldn't load this file. Try opening it outside the app."));
        EXPECT_FALSE(viewer.canPrint());
        viewer.openOutside(); // the way out still works
        ASSERT_FALSE(launcher.opened.isEmpty());
        // The launcher's list grows over both passes; comparing its last entry with this pass's
        // address shows that this pass added it.
        EXPECT_EQ(launcher.opened.back(), QUrl(url(name)));
    }
}

TEST_F(AttachmentViewersTest, EachOpeningDownloadsAgainAndClosingResolvesTheOpen)
{
    for (int i = 0; i < 2; ++i) {
        bool done = false;
        // The lambda has to stay a named object: its captures live in it, and the coroutine still
        // uses them after each suspension.
        auto open = [&]() -> QCoro::Task<> {
            co_await openAttachmentUrl(&window, QStringLiteral("report.PDF"), QString(), url("report.pdf"), deps);
            done = true;
        };
        auto opening = open();
        // Can be looked up at once because the task runs up to its first suspension, by which time
        // the viewer is already a child of the window.
        auto* viewer = window.findChild<AttachmentPdfViewer*>();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(waitUntil([&] { return viewer->state() != AttachmentPdfViewer::State::loading; }));
        EXPECT_FALSE(done);
        // Once by its close control, once by Escape from wherever the focus is inside it.
        if (i == 0)
            QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // Two openings, two downloads: the PDF is not kept from one opening to the next.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/files/report.pdf")), 2);
}

TEST_F(AttachmentViewersTest, ClosingDuringTheDownloadDropsIt)
{
    service.script(QStringLiteral("GET"), QStringLiteral("/files/{name}"), {.delay = std::chrono::milliseconds(300)});
    auto* viewer = new AttachmentPdfViewer(&window, QStringLiteral("slow.pdf"), url("slow.pdf"), deps);
    // Waits until the request has arrived. With the answer held back for 300 ms, the delete below
    // falls in the middle of the transfer.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    delete viewer; // cancels the transfer; nothing may touch the viewer afterwards
    QElapsedTimer t;
    t.start();
    // 500 ms outlasts the 300 ms delay, so a late answer would land within this loop. The test
    // passes by getting through it without a crash.
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    SUCCEED();
}

TEST_F(AttachmentViewersTest, ImagesLoadFromTheServiceOrALocalFile)
{
    auto* shown = AttachmentImageViewer::open(&window, QUrl(url("photo.png")), deps);
    ASSERT_TRUE(waitUntil([&] { return shown->state() != AttachmentImageViewer::State::loading; }));
    EXPECT_EQ(shown->state(), AttachmentImageViewer::State::shown);
    EXPECT_EQ(shown->image().size(), QSize(40, 30));
    // Not touched after this, since dismissing may delete the viewer.
    shown->dismiss();

    AttachmentImageViewer broken(&window, QUrl(url("broken.png")), deps);
    ASSERT_TRUE(waitUntil([&] { return broken.state() != AttachmentImageViewer::State::loading; }));
    EXPECT_EQ(broken.state(), AttachmentImageViewer::State::failed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("local.png"));
    QImage(12, 8, QImage::Format_RGB32).save(path);
    AttachmentImageViewer local(&window, QUrl::fromLocalFile(path), deps);
    // No event loop pass comes before this check: a local file is loaded while the viewer is being
    // constructed.
    EXPECT_EQ(local.state(), AttachmentImageViewer::State::shown);
    EXPECT_EQ(local.image().size(), QSize(12, 8));
}

TEST_F(AttachmentViewersTest, AViewerLiesOverItsWindowKeepsTheKeysAndGivesTheFocusBack)
{
    // Qt reports a focus widget only for an active window, so the focus checks below mean nothing
    // until activation has happened.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* field = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    field->show();
    other->show();
    field->setFocus();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("local.png"));
    QImage(12, 8, QImage::Format_RGB32).save(path);
    const auto inside = [](QWidget* viewer) {
        QWidget* f = QApplication::focusWidget();
        return f && (f == viewer || viewer->isAncestorOf(f));
    };

    // Opened from the line edit, not from the window, to show that the viewer finds the window
    // itself. The QPointer turns null on deletion, which is how the test sees it close.
    QPointer<AttachmentImageViewer> viewer = AttachmentImageViewer::open(field, QUrl::fromLocalFile(path), deps);
    ASSERT_TRUE(viewer);
    // A widget of the window, not a window of its own, covering all of it.
    EXPECT_FALSE(viewer->isWindow());
    EXPECT_EQ(viewer->window(), &window);
    // The picture, there before the viewer first showed, is fitted to the area it got, and again after a resize.
    const auto filled = [&] {
        const QSizeF shown = QSizeF(viewer->image().size()) * viewer->zoom();
        const QSize area = viewer->content()->size();
        return qMax(shown.width() / area.width(), shown.height() / area.height());
    };
    EXPECT_EQ(viewer->geometry(), window.rect());
    EXPECT_GT(filled(), 0.95);
    EXPECT_LE(filled(), 1.0);
    window.resize(800, 560);
    // Checked right after the resize, so the viewer has to follow its window without waiting for
    // another event loop pass.
    EXPECT_EQ(viewer->geometry(), QRect(0, 0, 800, 560));
    EXPECT_GT(filled(), 0.95);
    EXPECT_LE(filled(), 1.0);
    // The middle of the 800 by 560 window. childAt returns the deepest widget there, which may be
    // a child of the viewer.
    QWidget* under = window.childAt(400, 280);
    EXPECT_TRUE(under == viewer || viewer->isAncestorOf(under)) << "the page under the barrier takes the press";
    ASSERT_TRUE(inside(viewer));
    // Alternates Tab and Backtab, so focus is tried in both directions.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        EXPECT_TRUE(inside(viewer)) << "Tab left the viewer for the page under it";
    }

    // Presses on the picture keep it; a press on the barrier closes it.
    const QPoint picture = viewer->content()->geometry().center();
    QTest::mouseClick(viewer, Qt::LeftButton, {}, picture);
    ASSERT_TRUE(viewer && viewer->isVisible());
    // Four pixels in from the corner, outside the picture area.
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(waitUntil([&] { return !viewer; }));
    EXPECT_EQ(QApplication::focusWidget(), field);

    // A second round from another field shows that focus returns to the opener of that round, and
    // that Escape gives it back as a barrier press does.
    other->setFocus();
    viewer = AttachmentImageViewer::open(other, QUrl::fromLocalFile(path), deps);
    ASSERT_TRUE(inside(viewer));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !viewer; }));
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(AttachmentViewersTest, OtherFilesGoOutsideAndRefusedLinksAreNeverOpenedOrLogged)
{
    test::await(openAttachmentUrl(&window, QStringLiteral("notes.docx"), QString(), url("notes.docx"), deps));
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(launcher.opened[0], QUrl(url("notes.docx")));

    // The name x.pdf would select the PDF viewer, so the address has to be refused before the kind
    // of file matters.
    for (const char* bad : {"file:///etc/passwd", "http://files.example.com/x.pdf", "javascript:alert(1)"}) {
        SCOPED_TRACE(bad);
        // Emptied in each pass so that the check for a log line below concerns this refusal and
        // not an earlier one.
        logs.clear();
        test::await(openAttachmentUrl(&window, QStringLiteral("x.pdf"), QString(), QString::fromUtf8(bad), deps));
        EXPECT_EQ(window.findChild<AttachmentPdfViewer*>(), nullptr);
        ASSERT_NE(AppSnackbar::current(), nullptr);
        EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("This link can't be opened safely."));
        ASSERT_FALSE(logs.empty());
        // The refusal may be logged, but not what it pointed to: for the script link the path is
        // alert(1).
        for (const auto& line : logs)
            EXPECT_FALSE(line.contains(QUrl(QString::fromUtf8(bad)).path())) << line.toStdString();
    }
    // Still just notes.docx from the start of the test; a refused link must not reach the launcher
    // either.
    EXPECT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/files/x.pdf")), 0);
}

} // namespace
} // namespace orv
