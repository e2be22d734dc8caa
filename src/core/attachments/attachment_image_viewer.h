#pragma once
#include "core/attachments/attachment_overlay.h"
#include "core/attachments/attachment_viewer_deps.h"

#include <QCoroTask>
#include <QImage>
#include <QUrl>

#include <memory>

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

    // `image`: a download address or a local file (QUrl::fromLocalFile).
    AttachmentImageViewer(QWidget* window, QUrl image, AttachmentViewerDeps deps);
    ~AttachmentImageViewer() override;

    // Shows the viewer over context's window; does not wait for it.
    static AttachmentImageViewer* open(QWidget* context, QUrl image,
                                       AttachmentViewerDeps deps = defaultAttachmentViewerDeps());

    State state() const { return state_; }
    QWidget* closeButton() const { return close_; }
    QImage image() const { return image_; }
    double zoom() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    QCoro::Task<> load();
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
};

} // namespace orv
