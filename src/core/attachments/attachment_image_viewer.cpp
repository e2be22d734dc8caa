/*
 * Shows one picture over a window in a view that pans and zooms, with a spinner before it and a
 * failure display in its place. load() reads a local file, asks the image loader or downloads, and
 * showImage() displays the result. With a link renewal, a failed remote load goes to loadFailed()
 * instead, which has renew() fetch a new link once and after that shows the error panel.
 * Coroutines check a QPointer after each await, since the viewer may be gone by then.
 */
#include "core/attachments/attachment_image_viewer.h"

#include "core/l10n/app_localizations.h"
#include "core/attachments/cached_image_loader.h"
#include "core/network/plain_http_client.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QPainter>
#include <QWheelEvent>

namespace orv {

namespace {

QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

// One white icon drawn in a square.
class IconBox : public QWidget {
public:
    IconBox(QString icon, int side, QWidget* parent) : QWidget(parent), icon_(std::move(icon))
    {
        setFixedSize(side, side);
        // Mouse events pass to the widget underneath, so the icon does not block dragging or the
        // wheel.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icon_, QRectF(rect()), Qt::white);
    }

private:
    QString icon_;
};

} // namespace

AttachmentImageViewer::AttachmentImageViewer(QWidget* window, QUrl image, AttachmentViewerDeps deps)
    : AttachmentOverlay(window, new QWidget, 24, 0, black(0.88)), source_(std::move(image)), deps_(std::move(deps)),
      cancel_(std::make_shared<CancelToken>())
{
    QWidget* area = content();
    view_ = new QGraphicsView(area);
    view_->setScene(new QGraphicsScene(view_));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));
    view_->setDragMode(QGraphicsView::ScrollHandDrag);
    view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setRenderHint(QPainter::SmoothPixmapTransform);
    // Wheel and resize events of the view arrive at its viewport, while the area's own resize
    // drives placeChrome(); eventFilter() handles both.
    view_->viewport()->installEventFilter(this);
    area->installEventFilter(this);

    spinner_ = new Qv2Spinner(48, 3, area);
    spinner_->setColor(Qt::white);
    broken_ = new IconBox(QStringLiteral("image-off"), 48, area);
    broken_->hide();

    close_ = new Qv2HoverBox(
        [](QPainter& p, const QRect& r, bool, bool pressed) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(black(pressed ? 0.55 : 0.4));
            p.drawEllipse(r);
            paintIcon(p, icons::close(), QRectF(r).adjusted(10, 10, -10, -10), Qt::white);
        },
        area);
    close_->setFixedSize(40, 40);
    static_cast<Qv2HoverBox*>(close_)->setOnTap([this] { dismiss(); });
    close_->setToolTip(AppLocalizations::of(locale()).attachmentViewerClose());

    // Needs the view, spinner, broken icon and close button to exist already, as it positions all
    // four.
    placeChrome();
    if (!source_.isEmpty())
        load();
}

// Stops a download still running with this token. The load resumes to find its QPointer null and
// returns without touching members.
AttachmentImageViewer::~AttachmentImageViewer() { cancel_->cancel(); }

AttachmentImageViewer* AttachmentImageViewer::open(QWidget* context, QUrl image, AttachmentViewerDeps deps,
                                                   LinkRenewal renewal)
{
    if (!context)
        return nullptr;
    // Built with an empty address so the constructor does not start loading: a failure must find
    // renewal_ and the error panel already in place. The real address is set below and loaded at
    // the end.
    auto* viewer = new AttachmentImageViewer(context->window(), QUrl(), std::move(deps));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->renewal_ = std::move(renewal);
    viewer->source_ = std::move(image);
    const AppLocalizations& l10n = AppLocalizations::of(viewer->locale());
    // The error panel: a broken picture, the message and Retry.
    auto* panel = new QWidget(viewer->content());
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(16);
    column->addWidget(new IconBox(QStringLiteral("image-off"), 48, panel), 0, Qt::AlignHCenter);
    auto* text = new QLabel(l10n.attachmentViewerRenewFailed(), panel);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    column->addWidget(text);
    const QString retryLabel = l10n.attachmentViewerRetry();
    // The painter captures the panel, which is the button's parent and so outlives it.
    auto* retry = new Qv2HoverBox(
        [retryLabel, panel](QPainter& p, const QRect& r, bool hovered, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            paintBox(p, QRectF(r), 10, hovered ? QColor::fromRgbF(1, 1, 1, 0.12f) : QColor(Qt::transparent),
                     QColor::fromRgbF(1, 1, 1, 0.54f));
            paintRow(p, panel, QRectF(r),
                     {RowPiece::icon(icons::refresh(), 16, Qt::white), RowPiece::gap(8),
                      RowPiece::text(retryLabel, TextStyle{.size = 13.5, .weight = 700, .color = QColor(Qt::white)})});
        },
        panel);
    retry->setFixedSize(140, 40);
    retry->setOnTap([viewer] { viewer->retry(); });
    retry->setAccessibleName(retryLabel);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    panel->hide();
    viewer->errorPanel_ = panel;
    viewer->retry_ = retry;
    // Shown first, so a picture that arrives at once is fitted to the window.
    viewer->present();
    // The constructor's call ran before errorPanel_ was set, so the panel gets its first placement
    // here.
    viewer->placeChrome();
    if (viewer->source_.isEmpty())
        viewer->renew();
    else
        viewer->load();
    return viewer;
}

void AttachmentImageViewer::retry()
{
    if (renewing_)
        return;
    renew();
}

QCoro::Task<> AttachmentImageViewer::renew()
{
    if (!renewal_ || renewing_)
        co_return;
    // Set before the await, so a Retry pressed or a queued renewal arriving meanwhile is dropped
    // instead of asking twice.
    renewing_ = true;
    state_ = State::loading;
    errorPanel_->hide();
    broken_->hide();
    spinner_->show();
    QPointer<AttachmentImageViewer> self(this);
    auto asking = renewal_->renew();
    const std::optional<QUrl> link = co_await std::move(asking);
    if (!self)
        co_return;
    renewing_ = false;
    // No link means nothing to load, so the panel appears at once, without another automatic
    // attempt.
    if (!link) {
        state_ = State::failed;
        spinner_->hide();
        errorPanel_->show();
        placeChrome();
        co_return;
    }
    source_ = *link;
    load();
}

// Reports the failure, then spends the single automatic renewal. For example, an expired link
// fails, renew() brings a second one, and if that fails too the panel appears. renewed_ is not
// reset, so a failure after Retry goes straight to the panel. A viewer opened without a link calls
// renew() directly, so its first link still has the automatic renewal left.
void AttachmentImageViewer::loadFailed(const QString& error)
{
    if (renewal_ && renewal_->loadFailed)
        renewal_->loadFailed(error);
    if (!renewed_) {
        renewed_ = true;
        // After the current frame, as the image's own failure is still being handled.
        QPointer<AttachmentImageViewer> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self && !self->renewing_)
                self->renew();
        }, Qt::QueuedConnection);
        return;
    }
    state_ = State::failed;
    spinner_->hide();
    errorPanel_->show();
    placeChrome();
}

AttachmentImageViewer* AttachmentImageViewer::open(QWidget* context, QUrl image, AttachmentViewerDeps deps)
{
    if (!context)
        return nullptr;
    // The constructor already starts the load, so a local file is decoded before the viewer is
    // presented; the resize handling fits it again afterwards.
    auto* viewer = new AttachmentImageViewer(context->window(), std::move(image), std::move(deps));
    // Closing deletes the viewer, so a caller that keeps the returned pointer should hold it in a
    // QPointer.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->present();
    return viewer;
}

QCoro::Task<> AttachmentImageViewer::load()
{
    if (source_.isLocalFile()) {
        QImageReader reader(source_.toLocalFile());
        // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
        // It must be set before read().
        reader.setAutoTransform(true);
        showImage(reader.read());
        co_return;
    }
    QPointer<AttachmentImageViewer> self(this);
    // Copied into the coroutine, so the address outlives the viewer if that is destroyed during
    // the await.
    const QUrl source = source_;
    if (deps_.images) {
        auto picture = co_await deps_.images->load(source);
        if (!self)
            co_return;
        if (renewal_ && !picture) {
            spinner_->show();
            loadFailed(picture.error());
            co_return;
        }
        showImage(picture ? std::move(*picture) : QImage());
        co_return;
    }
    const HttpResult answer = co_await deps_.http->download(source, cancel_);
    if (!self)
        co_return;
    // A failed request and bytes that cannot be decoded both give a null image, so one check
    // covers them.
    QImage image = answer ? QImage::fromData(answer->raw) : QImage();
    if (renewal_ && image.isNull()) {
        // Named by kind and status only: the message may quote the link.
        QString error = answer ? QStringLiteral("not an image")
                               : httpErrorKindName(answer.error().kind) +
                                     (answer.error().response
                                          ? u' ' + QString::number(answer.error().response->status)
                                          : QString());
        spinner_->show();
        loadFailed(error);
        co_return;
    }
    showImage(std::move(image));
}

void AttachmentImageViewer::showImage(QImage image)
{
    spinner_->hide();
    if (image.isNull()) {
        state_ = State::failed;
        broken_->show();
        placeChrome();
        return;
    }
    state_ = State::shown;
    image_ = std::move(image);
    item_ = view_->scene()->addPixmap(QPixmap::fromImage(image_));
    item_->setTransformationMode(Qt::SmoothTransformation);
    // Limits panning to the picture's own area.
    view_->scene()->setSceneRect(item_->boundingRect());
    fit();
}

// Scales the whole picture into the viewport: 2000 by 1000 in 800 by 800 gives a zoom of about
// 0.4. fitted_ makes later resizes fit again, until the wheel clears it.
void AttachmentImageViewer::fit()
{
    if (!item_)
        return;
    view_->resetTransform();
    view_->fitInView(item_, Qt::KeepAspectRatio);
    fitted_ = true;
}

// The view is only scaled, not rotated, so the horizontal factor is the zoom; 1.0 is the picture's
// natural size.
double AttachmentImageViewer::zoom() const { return view_->transform().m11(); }

void AttachmentImageViewer::placeChrome()
{
    const QRect r = content()->rect();
    view_->setGeometry(r);
    // Half of the 48-pixel side, which centres the spinner and likewise the broken icon.
    spinner_->move(r.center() - QPoint(24, 24));
    broken_->move(r.center() - QPoint(24, 24));
    if (errorPanel_) {
        // At least 360 wide, or the full width of a narrower area: 300 in an area of 300.
        const QSize panel = errorPanel_->sizeHint().expandedTo(QSize(qMin(360, r.width()), 0));
        errorPanel_->setGeometry(QRect(r.center() - QPoint(panel.width() / 2, panel.height() / 2), panel));
    }
    // The top end corner: right in left-to-right, left in right-to-left.
    const QRect corner(r.width() - 40, 0, 40, 40);
    close_->setGeometry(rtl::visual(layoutDirection(), r, corner));
    // The error panel is created later and would otherwise stack above the button.
    close_->raise();
    if (fitted_)
        fit();
}

bool AttachmentImageViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content() && event->type() == QEvent::Resize)
        placeChrome();
    // The view lays out its viewport on its own resize, which comes after the
    // area's when the viewer first shows: a picture there already is fitted
    // again to the viewport it really got.
    if (watched == view_->viewport() && event->type() == QEvent::Resize && fitted_)
        fit();
    if (watched == view_->viewport() && event->type() == QEvent::Wheel && item_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // The two steps are inverses (1.25 times 0.8 is 1), so one notch in and one out restore
        // the zoom.
        const double step = wheel->angleDelta().y() > 0 ? 1.25 : 0.8;
        const double next = zoom() * step;
        // At a zoom of 18 a step in would give 22.5 and is ignored.
        if (next > 0.05 && next < 20) {
            view_->scale(step, step);
            // From here on a resize keeps the user's zoom.
            fitted_ = false;
        }
        // Consumed even at the limits, so the view does not scroll instead.
        return true;
    }
    return AttachmentOverlay::eventFilter(watched, event);
}

void AttachmentImageViewer::changeEvent(QEvent* e)
{
    AttachmentOverlay::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange) {
        close_->setToolTip(AppLocalizations::of(locale()).attachmentViewerClose());
        placeChrome();
    }
}

} // namespace orv
