/*
 * Shows one downloaded PDF inside the overlay, with a stack of loading, error and document pages.
 * The constructor builds the widgets, then starts download(), which keeps the bytes, feeds them to
 * the document and enables printing. The document's status signal and the download's own failures
 * both end in setState(), which turns the stack and tells listeners. open() wraps a self-deleting
 * viewer in a task that ends when the viewer is destroyed.
 */
#include "core/attachments/attachment_pdf_viewer.h"

#include "core/attachments/attachment_kind.h"
#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/network/plain_http_client.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QPdfView>
#include <QPromise>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// Indexes into body_, so the values must follow the order in which the constructor adds the pages.
enum Page { kLoading = 0, kError = 1, kPages = 2 };

// The dialog's rounded sheet; its children are clipped to the corners.
class PdfFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 16, Qv2Palette::of(this).sheet());
    }
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        // The mask cuts off children that would paint over the corners, which the rounded
        // background alone cannot do. It depends on the size, so it is rebuilt on each resize.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// A 40 by 40 header button with a 20 pixel icon in the middle. `active` is asked at each paint
// rather than stored, so whoever changes its answer must also call update() on the box, as
// download() does for Print.
Qv2HoverBox* headerAction(const QString& icon, std::function<bool()> active, QWidget* parent)
{
    auto* box = new Qv2HoverBox(
        [icon, active, parent](QPainter& p, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal = Qv2Palette::of(parent);
            p.setRenderHint(QPainter::Antialiasing);
            const bool on = active();
            // An inactive button gets no hover background, only the paler icon.
            if (on && hovered)
                paintBox(p, QRectF(r).adjusted(2, 2, -2, -2), 8, pal.hover());
            paintIcon(p, icon, QRectF(r.center().x() - 10, r.center().y() - 10, 20, 20),
                      on ? pal.text() : pal.mutedLight());
        },
        parent);
    box->setFixedSize(40, 40);
    return box;
}

} // namespace

AttachmentPdfViewer::AttachmentPdfViewer(QWidget* window, QString fileName, QString url, AttachmentViewerDeps deps)
    : AttachmentOverlay(window, new PdfFrame, 16, 900, QColor::fromRgbF(0, 0, 0, 0.88f)),
      fileName_(std::move(fileName)), url_(std::move(url)), deps_(std::move(deps)),
      cancel_(std::make_shared<CancelToken>())
{
    frame_ = content();
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(frame_);
    header->setFixedHeight(56);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(0);
    auto* docIcon = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            paintIcon(p, QStringLiteral("file-text"), QRectF(r), Qv2Palette::of(this).muted());
        },
        header);
    docIcon->setFixedSize(18, 18);
    row->addWidget(docIcon);
    row->addSpacing(10);
    title_ = new QLabel(header);
    keepTextAtStartEdge(title_);
    // File names come from outside: markup in one must show as typed, not be rendered.
    title_->setTextFormat(Qt::PlainText);
    // With the width hint ignored, a long name cannot widen the header or push the buttons out;
    // the title takes just what the row leaves.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    // Print gets no tap handler yet: download() sets it once there are bytes to print.
    print_ = headerAction(QStringLiteral("printer"), [this] { return canPrint(); }, header);
    outside_ = headerAction(QStringLiteral("external-link"), [] { return true; }, header);
    close_ = headerAction(icons::close(), [] { return true; }, header);
    outside_->setOnTap([this] { openOutside(); });
    close_->setOnTap([this] { dismiss(); });
    row->addWidget(print_);
    row->addWidget(outside_);
    row->addWidget(close_);
    column->addWidget(header);

    auto* divider = new QWidget(frame_);
    divider->setObjectName(QStringLiteral("pdfDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    column->addWidget(divider);

    body_ = new QStackedWidget(frame_);
    auto* loading = new QWidget(body_);
    auto* spinner = new Qv2Spinner(36, 3, loading);
    spinner->setColor(QColor::fromRgba(brand::primary));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(loading);

    auto* errorPage = new QWidget(body_);
    auto* errorLayout = new QVBoxLayout(errorPage);
    errorLayout->setContentsMargins(32, 32, 32, 32);
    errorLayout->addStretch(1);
    auto* warn = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            paintIcon(p, icons::warning(), QRectF(r), Qv2Palette::of(this).muted());
        },
        errorPage);
    warn->setFixedSize(32, 32);
    errorLayout->addWidget(warn, 0, Qt::AlignHCenter);
    errorLayout->addSpacing(12);
    error_ = new QLabel(errorPage);
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(error_);
    errorLayout->addStretch(1);
    body_->addWidget(errorPage);

    document_ = new QPdfDocument(this);
    pages_ = new QPdfView(body_);
    pages_->setPageMode(QPdfView::PageMode::MultiPage);
    pages_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    pages_->setDocument(document_);
    body_->addWidget(pages_);
    column->addWidget(body_, 1);

    connect(document_, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
        // A file that parses but has no pages counts as failed, otherwise the viewer would show an
        // empty area without a message.
        if (status == QPdfDocument::Status::Ready)
            setState(document_->pageCount() > 0 ? State::ready : State::failed);
        else if (status == QPdfDocument::Status::Error)
            setState(State::failed);
    });

    // Texts and colours first, then the download, which must stay last: the task starts running at
    // once, and a refused address calls setState() before the constructor returns. body_ must
    // exist by then, and nobody can have connected to stateChanged yet, so callers should read
    // state() as well.
    refresh();
    download();
}

// Stops a transfer still under way; download() then finds its guard pointer null and touches
// nothing.
AttachmentPdfViewer::~AttachmentPdfViewer() { cancel_->cancel(); }

QCoro::Task<> AttachmentPdfViewer::open(QWidget* context, QString fileName, QString url, AttachmentViewerDeps deps)
{
    if (!context)
        co_return;
    auto* viewer = new AttachmentPdfViewer(context->window(), std::move(fileName), std::move(url), std::move(deps));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // Shared between this task and the destroyed handler, so the promise outlives whichever
    // finishes first.
    auto closed = std::make_shared<QPromise<void>>();
    closed->start();
    // Tied to destruction rather than to dismiss(), so the waiting caller also resumes when the
    // window goes away and takes the viewer with it.
    connect(viewer, &QObject::destroyed, [closed] { closed->finish(); });
    viewer->present();
    co_await closed->future();
}

QCoro::Task<> AttachmentPdfViewer::download()
{
    // The viewer may be deleted during the wait below, so members may be used after it only once
    // this pointer has been checked.
    QPointer<AttachmentPdfViewer> self(this);
    const QUrl address(url_);
    if (!isAllowedAttachmentUrl(address)) {
        setState(State::failed);
        co_return;
    }
    const HttpResult answer = co_await deps_.http->download(address, cancel_);
    if (!self)
        co_return; // closed meanwhile: the bytes are dropped
    // An empty body is treated like a failed transfer and never reaches the document.
    if (!answer || answer->raw.isEmpty()) {
        setState(State::failed);
        co_return;
    }
    // From here canPrint() is true; the tap handler and the repaint of the button follow from it.
    bytes_ = answer->raw;
    // Owned by the viewer rather than by this function, because the document goes on reading from
    // the device after load() as pages are drawn.
    buffer_ = new QBuffer(this);
    buffer_->setData(*bytes_);
    buffer_->open(QIODevice::ReadOnly);
    print_->setOnTap([this] { print(); });
    print_->update();
    document_->load(buffer_);
    // Asks the status directly as well, so a load that fails does not depend on the signal alone.
    // Setting the failed state twice is harmless, though listeners then hear it twice.
    if (document_->status() == QPdfDocument::Status::Error)
        setState(State::failed);
}

void AttachmentPdfViewer::setState(State state)
{
    // Stored before the signal, so a listener that calls state() reads the new value. There is no
    // check for an unchanged state: each call emits.
    state_ = state;
    body_->setCurrentIndex(state == State::loading ? kLoading : state == State::failed ? kError : kPages);
    Q_EMIT stateChanged();
}

int AttachmentPdfViewer::pageCount() const { return document_->pageCount(); }

QString AttachmentPdfViewer::errorText() const { return error_->text(); }

namespace {

// The viewer may close while the print dialog is open.
QCoro::Task<> printThroughDialog(QPointer<AttachmentPdfViewer> viewer,
                                 std::function<QCoro::Task<PrintOutcome>(QWidget*, QByteArray, QString)> print,
                                 QByteArray bytes, QString fileName)
{
    // The bytes and the name are this coroutine's own copies, so printing can go on after the
    // viewer has closed.
    QCoro::Task<PrintOutcome> printed = print(viewer.data(), bytes, fileName);
    const PrintOutcome outcome = co_await std::move(printed);
    // Cancelling is the user's choice and stays silent; a failure is reported only while there is
    // still a viewer to show it on.
    if (outcome == PrintOutcome::failed && viewer)
        AppSnackbar::error(viewer, AppLocalizations::of(viewer->locale()).attachmentViewerPrintError());
}

} // namespace

void AttachmentPdfViewer::print()
{
    // This is public and can be called before the bytes arrive, and calling an empty print
    // function would throw.
    if (!bytes_ || !deps_.print)
        return;
    printThroughDialog(this, deps_.print, *bytes_, fileName_);
}

// Works in any state, so a PDF that would not load can still be opened elsewhere. The address is
// checked again on that path.
void AttachmentPdfViewer::openOutside() { openAttachmentOutside(this, fileName_, url_, deps_); }

// Sets whatever depends on language or palette, for the constructor and for later changes. A new
// text or colour belongs here, or it would keep its first value after a switch.
void AttachmentPdfViewer::refresh()
{
    const Qv2Palette p = Qv2Palette::of(this);
    const auto& l10n = AppLocalizations::of(locale());
    title_->setText(fileName_);
    title_->setFont(qv2Text(this, {.size = 14, .weight = weight::bold, .letterSpacing = -0.1}).font(font()));
    title_->setStyleSheet(QStringLiteral("color:%1;").arg(p.text().name(QColor::HexArgb)));
    print_->setToolTip(l10n.attachmentViewerPrint());
    outside_->setToolTip(l10n.attachmentViewerOpenOutside());
    close_->setToolTip(l10n.attachmentViewerClose());
    // Coloured through its palette, which shows because the constructor turned on
    // autoFillBackground.
    if (auto* divider = frame_->findChild<QWidget*>(QStringLiteral("pdfDivider"))) {
        QPalette dp = divider->palette();
        dp.setColor(QPalette::Window, p.divider());
        divider->setPalette(dp);
    }
    error_->setText(l10n.attachmentViewerLoadError());
    error_->setFont(qv2Text(this, {.size = 13}).font(font()));
    error_->setStyleSheet(QStringLiteral("color:%1;").arg(p.muted().name(QColor::HexArgb)));
    pages_->setStyleSheet(QStringLiteral("QPdfView{background:%1;border:none;}").arg(p.appBg().name(QColor::HexArgb)));
}

void AttachmentPdfViewer::changeEvent(QEvent* e)
{
    AttachmentOverlay::changeEvent(e);
    // refresh() restyles child widgets only, so the change events it causes go to them and do not
    // come back here.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
