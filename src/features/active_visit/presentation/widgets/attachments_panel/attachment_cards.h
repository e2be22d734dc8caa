#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/attachments/attachment_viewer_deps.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;

namespace orv {

class CachedImageLoader;
class CachedNetworkImage;
class Clock;
class Qv2Spinner;

// The day of a file or a visit as the panel writes it: the local day, in the
// interface's language; empty for no time.
QString attachmentDateText(const QDateTime& time, const QLocale& locale);

// What the cards reach outside through.
struct AttachmentCardServices {
    const Clock* clock = nullptr;
    AttachmentViewerDeps viewer;
    // Thumbnails; none: the type icon stays.
    CachedImageLoader* images = nullptr;
};

// A stored file as a card shows it: a visit file or a patient document.
struct StoredAttachmentSource {
    QString fileName;
    QString mimeType;
    QDateTime createdAt;
    // A fresh download address, or none.
    std::function<QCoro::Task<std::optional<QString>>()> resolve;
    // Deletes it; none: no deletion offered.
    std::function<QCoro::Task<bool>()> remove;
};

// A 26 px trash control: red pill on hover, grey icon otherwise.
class DeleteAttachmentButton : public Qv2Hover {
    Q_OBJECT
public:
    DeleteAttachmentButton(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A stored file: its type icon or thumbnail, name and date, and a delete
// control when deletion is allowed. A click opens it through a download
// address kept for 12 minutes.
class AttachmentCard : public Qv2Hover {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kAddressLifetime{12};

    AttachmentCard(StoredAttachmentSource source, AttachmentCardServices services, QWidget* parent = nullptr);

    // Later inputs (name, date, deletion); the address and the flags stay.
    void setSource(StoredAttachmentSource source);

    void open();
    void confirmAndDelete();

    bool isOpening() const { return opening_; }
    bool isDeleting() const { return deleting_; }
    bool isImage() const;
    std::optional<QString> cachedAddress() const { return address_; }
    QWidget* deleteButton() const { return delete_; }
    CachedNetworkImage* thumbnail() const { return thumbnail_; }
    QLabel* nameLabel() const { return name_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> askThumbnail();
    QCoro::Task<> openNow();
    QCoro::Task<> deleteNow();
    bool hasFreshAddress() const;
    void keep(const QString& address);
    void refresh();

    StoredAttachmentSource source_;
    AttachmentCardServices services_;
    bool opening_ = false;
    bool deleting_ = false;
    bool deleteHovered_ = false;
    std::optional<QString> address_;
    QDateTime addressTime_;
    QWidget* leading_;
    QWidget* iconBox_;
    Qv2Spinner* openSpinner_;
    CachedNetworkImage* thumbnail_ = nullptr;
    QLabel* name_;
    QLabel* date_;
    DeleteAttachmentButton* delete_;
    Qv2Spinner* deleteSpinner_;
};

// A picked file on its way: local picture or file icon, name, status line
// and the controls of its status.
class PendingAttachmentCard : public Qv2Hover {
    Q_OBJECT
public:
    PendingAttachmentCard(PendingAttachment file, std::function<void(QString)> remove, std::function<void(QString)> retry,
                          AttachmentViewerDeps viewer, QWidget* parent = nullptr);

    void open();
    void confirmAndRemove();

    const PendingAttachment& file() const { return file_; }
    bool showsLocalPicture() const { return picture_ != nullptr; }
    QLabel* statusLabel() const { return status_; }
    QWidget* deleteButton() const { return delete_; }
    QWidget* retryButton() const { return retry_; }
    QWidget* spinner() const { return spinner_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> removeNow();

    PendingAttachment file_;
    std::function<void(QString)> remove_;
    std::function<void(QString)> retryAction_;
    AttachmentViewerDeps viewer_;
    QWidget* picture_ = nullptr;
    QLabel* status_;
    QWidget* delete_ = nullptr;
    QWidget* retry_ = nullptr;
    QWidget* spinner_ = nullptr;
};

} // namespace orv
