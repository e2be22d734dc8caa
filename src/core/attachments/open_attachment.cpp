/*
 * Opens an attachment in the viewer that suits it, and supplies what the viewers need by default.
 * openAttachmentUrl() checks the address, then picks the image viewer, the PDF viewer or an
 * outside program. The shared client, image loader and launcher are function-local statics, built
 * on first use and kept for the life of the process. Printing renders each page to an image and
 * paints it on the printer.
 */
#include "core/attachments/open_attachment.h"
#include "core/widgets/launch_context.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/attachments/attachment_kind.h"
#include "core/attachments/attachment_pdf_viewer.h"
#include "core/attachments/cached_image_loader.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/network/plain_http_client.h"
#include "core/platform/platform_info.h"
#include "core/platform/url_launcher.h"
#include "core/time/process_time.h"
#include "core/util/launchers.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/platform_dialog.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <QBuffer>

namespace orv {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("Attachments"));
    return logger;
}

// The address never reaches the log: only its scheme and the document.
bool refuseUnlessAllowed(QWidget* context, const QString& fileName, const QString& url)
{
    const QUrl address(url);
    if (isAllowedAttachmentUrl(address))
        return false;
    log().warning(QStringLiteral("attachment link refused: scheme=\"") + address.scheme() + QStringLiteral("\" ")
                  + LogRedactor::describeDocument(std::nullopt, QString(), fileName, AppLog::verbose()));
    // Without a context the refusal is still logged, but no message appears.
    if (context)
        AppSnackbar::error(context, AppLocalizations::of(context->locale()).attachmentLinkRefused());
    return true;
}

} // namespace

namespace {
PlainHttpClient& sharedPlainHttpClient()
{
    static PlainHttpClient http({}, processTimers());
    return http;
}
} // namespace

CachedImageLoader& sharedCachedImageLoader()
{
    // Asking for the client here builds it first, so at exit it is destroyed after the loader that
    // points to it.
    static CachedImageLoader loader(sharedPlainHttpClient(),
                                    SystemPlatformInfo().cacheDir() + QStringLiteral("/attachment-images"));
    return loader;
}

AttachmentViewerDeps defaultAttachmentViewerDeps()
{
    static DesktopUrlLauncher launcher;
    return {&sharedPlainHttpClient(), &launcher, printPdfWithDialog, &sharedCachedImageLoader()};
}

QCoro::Task<PrintOutcome> printPdfWithDialog(QWidget* parent, QByteArray pdf, QString jobName)
{
    // Declared before the document, which reads from it, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0)
        co_return PrintOutcome::failed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setFromTo(1, document.pageCount());
    auto* dialog = new QPrintDialog(&printer, parent);
    const bool accepted = co_await openPlatformDialog(dialog);
    if (!accepted)
        co_return PrintOutcome::cancelled;
    // Declared after the printer, so an early return ends the painting while the printer still
    // exists.
    QPainter painter;
    if (!painter.begin(&printer))
        co_return PrintOutcome::failed;
    // The printer counts pages from 1 and gives 0 when no range is set, while the document counts
    // from 0. Pages 2 to 4 become indexes 1 to 3; without a range, all pages print.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : document.pageCount() - 1;
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is asked for only from the
        // second page on.
        if (page > first && !printer.newPage())
            co_return PrintOutcome::failed;
        const QRect target = painter.viewport();
        const QSizeF points = document.pagePointSize(page);
        // The largest size that fits without distortion: a 600 by 800 page on a 5000 by 6400
        // viewport grows eightfold to 4800 by 6400 and is drawn 100 from the left.
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        const QImage image = document.render(page, size);
        if (image.isNull())
            co_return PrintOutcome::failed;
        painter.drawImage(QPoint(target.x() + (target.width() - size.width()) / 2, target.y()), image);
    }
    co_return painter.end() ? PrintOutcome::printed : PrintOutcome::failed;
}

void openAttachmentOutside(QWidget* context, const QString& fileName, const QString& url,
                           const AttachmentViewerDeps& deps)
{
    // The address is checked before the context, so a refused link is logged even when there is no
    // widget.
    if (refuseUnlessAllowed(context, fileName, url) || !context)
        return;
    launchExternalUrl(*deps.launcher, snackbarLaunchContext(context), url);
}

QCoro::Task<> openAttachmentUrl(QWidget* context, QString fileName, QString mimeType, QString url,
                                AttachmentViewerDeps deps)
{
    if (!context || refuseUnlessAllowed(context, fileName, url))
        co_return;
    if (isImageAttachment(fileName, mimeType)) {
        // Not awaited, so for a picture this task ends once the viewer is opened; for a PDF it
        // lasts until the viewer closes.
        AttachmentImageViewer::open(context, QUrl(url), std::move(deps));
        co_return;
    }
    if (isPdfAttachment(fileName, mimeType)) {
        co_await AttachmentPdfViewer::open(context, std::move(fileName), std::move(url), std::move(deps));
        co_return;
    }
    // Any other type goes outside. The branches above return after moving their arguments, so
    // these are still intact.
    openAttachmentOutside(context, fileName, url, deps);
}

} // namespace orv
