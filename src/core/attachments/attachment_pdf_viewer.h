#pragma once
#include "core/attachments/attachment_overlay.h"
#include "core/attachments/attachment_viewer_deps.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedWidget;

namespace orv {

class CancelToken;

// A PDF attachment in a framed sheet over the window: header with the file name, Print,
// Open outside and Close; the pages below. The bytes live in memory only
// and go with the viewer.
class AttachmentPdfViewer : public AttachmentOverlay {
    Q_OBJECT
public:
    enum class State { loading, ready, failed };

    AttachmentPdfViewer(QWidget* window, QString fileName, QString url, AttachmentViewerDeps deps);
    ~AttachmentPdfViewer() override;

    // Shows the viewer over context's window and completes when it closes.
    static QCoro::Task<> open(QWidget* context, QString fileName, QString url,
                              AttachmentViewerDeps deps = defaultAttachmentViewerDeps());

    State state() const { return state_; }
    QString fileName() const { return fileName_; }
    bool canPrint() const { return bytes_.has_value(); }
    int pageCount() const;
    QString errorText() const;
    QWidget* printButton() const { return print_; }
    QWidget* openOutsideButton() const { return outside_; }
    QWidget* closeButton() const { return close_; }

    void print();
    void openOutside();

Q_SIGNALS:
    void stateChanged();

protected:
    void changeEvent(QEvent* e) override;

private:
    QCoro::Task<> download();
    void setState(State state);
    void refresh();

    QString fileName_;
    QString url_;
    AttachmentViewerDeps deps_;
    std::shared_ptr<CancelToken> cancel_;
    State state_ = State::loading;
    std::optional<QByteArray> bytes_;
    QBuffer* buffer_ = nullptr;
    QPdfDocument* document_;
    QWidget* frame_;
    QLabel* title_;
    Qv2HoverBox* print_;
    Qv2HoverBox* outside_;
    Qv2HoverBox* close_;
    QStackedWidget* body_;
    QPdfView* pages_;
    QLabel* error_;
};

} // namespace orv
