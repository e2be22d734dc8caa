#pragma once
#include "core/attachments/attachment_overlay.h"
#include "core/attachments/attachment_viewer_deps.h"

#include <QCoroTask>
#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsView;
class QGraphicsPixmapItem;

namespace orv {

class CancelToken;
class Qv2Spinner;

// An image fitted into the window with drag to pan and the wheel to zoom;
// a spinner until it arrives, a crossed-out picture when it fails.
class AttachmentImageViewer : public AttachmentOverlay {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };

    // For signed links that expire: after a failed load the viewer asks for
    // a new link once by itself, then shows an error panel whose Retry asks
    // again. Without a link at the start it asks at once.
    struct LinkRenewal {
        std::function<QCoro::Task<std::optional<QUrl>>()> renew;
        // Told why a load failed; the error never holds the link.
        std::function<void(const QString& error)> loadFailed;
    };

    // `image`: a download address or a local file (QUrl::fromLocalFile).
    AttachmentImageViewer(QWidget* window, QUrl image, AttachmentViewerDeps deps);
    ~AttachmentImageViewer() override;

    // Shows the viewer over context's window; does not wait for it.
    static AttachmentImageViewer* open(QWidget* context, QUrl image,
                                       AttachmentViewerDeps deps = defaultAttachmentViewerDeps());
    static AttachmentImageViewer* open(QWidget* context, QUrl image, AttachmentViewerDeps deps, LinkRenewal renewal);

    State state() const { return state_; }
    QWidget* closeButton() const { return close_; }
    QImage image() const { return image_; }
    double zoom() const;
    // The error panel and its Retry (with a link renewal only).
    QWidget* errorPanel() const { return errorPanel_; }
    QWidget* retryButton() const { return retry_; }
    bool renewed() const { return renewed_; }
    void retry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> renew();
    void loadFailed(const QString& error);
    void showImage(QImage image);
    void fit();
    void placeChrome();

    QUrl source_;
    AttachmentViewerDeps deps_;
    std::shared_ptr<CancelToken> cancel_;
    State state_ = State::loading;
    QImage image_;
    QGraphicsView* view_;
    QGraphicsPixmapItem* item_ = nullptr;
    Qv2Spinner* spinner_;
    QWidget* broken_;
    QWidget* close_;
    bool fitted_ = true;
    std::optional<LinkRenewal> renewal_;
    QWidget* errorPanel_ = nullptr;
    QWidget* retry_ = nullptr;
    bool renewed_ = false;
    bool renewing_ = false;
};

} // namespace orv
