#include "core/attachments/attachment_image_viewer.h"

#include "core/l10n/app_localizations.h"
#include "core/network/plain_http_client.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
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
    static_cast<Qv2HoverBox*>(close_)->setOnTap([this] { reject(); });
    close_->setToolTip(AppLocalizations::of(locale()).attachmentViewerClose());

    placeChrome();
    load();
}

AttachmentImageViewer::~AttachmentImageViewer() { cancel_->cancel(); }

AttachmentImageViewer* AttachmentImageViewer::open(QWidget* context, QUrl image, AttachmentViewerDeps deps)
{
    if (!context)
        return nullptr;
    auto* viewer = new AttachmentImageViewer(context->window(), std::move(image), std::move(deps));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->present();
    return viewer;
}

QCoro::Task<> AttachmentImageViewer::load()
{
    if (source_.isLocalFile()) {
        QImageReader reader(source_.toLocalFile());
        reader.setAutoTransform(true);
        showImage(reader.read());
        co_return;
    }
    QPointer<AttachmentImageViewer> self(this);
    const HttpResult answer = co_await deps_.http->download(source_, cancel_);
    if (!self)
        co_return;
    showImage(answer ? QImage::fromData(answer->raw) : QImage());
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
    view_->scene()->setSceneRect(item_->boundingRect());
    fit();
}

void AttachmentImageViewer::fit()
{
    if (!item_)
        return;
    view_->resetTransform();
    view_->fitInView(item_, Qt::KeepAspectRatio);
    fitted_ = true;
}

double AttachmentImageViewer::zoom() const { return view_->transform().m11(); }

void AttachmentImageViewer::placeChrome()
{
    const QRect r = content()->rect();
    view_->setGeometry(r);
    spinner_->move(r.center() - QPoint(24, 24));
    broken_->move(r.center() - QPoint(24, 24));
    // The top end corner: right in left-to-right, left in right-to-left.
    const QRect corner(r.width() - 40, 0, 40, 40);
    close_->setGeometry(rtl::visual(layoutDirection(), r, corner));
    close_->raise();
    if (fitted_)
        fit();
}

bool AttachmentImageViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content() && event->type() == QEvent::Resize)
        placeChrome();
    if (watched == view_->viewport() && event->type() == QEvent::Wheel && item_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const double step = wheel->angleDelta().y() > 0 ? 1.25 : 0.8;
        const double next = zoom() * step;
        if (next > 0.05 && next < 20) {
            view_->scale(step, step);
            fitted_ = false;
        }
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
