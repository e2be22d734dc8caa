#pragma once
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "features/lab_referrals/domain/entities/lab_referral.h"

#include "core/attachments/attachment_link_cache.h"
#include "core/attachments/attachment_viewer_deps.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class CancelToken;
class Clock;
class Qv2Spinner;

// The lab card keeps its result files' links like every other card.
using LabAttachmentLinks = AttachmentLinkCache;

// The six endings shown as pictures, in any case; nothing else decides.
bool isLabImageFile(const QString& fileName);

// One result file: an image shows its thumbnail and opens in the viewer;
// any other file opens outside with a fresh link every time.
class LabAttachmentRow final : public Qv2Hover {
    Q_OBJECT
public:
    using ResolveUrl = std::function<QCoro::Task<std::optional<QString>>(bool force)>;
    enum class Thumb { loading, noLink, image, broken };

    LabAttachmentRow(LabAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                     AttachmentViewerDeps deps, QWidget* parent = nullptr);
    ~LabAttachmentRow() override;

    const LabAttachment& attachment() const { return attachment_; }
    bool isImage() const { return image_; }
    std::optional<QString> url() const { return url_; }
    bool isOpening() const { return opening_; }
    Thumb thumb() const;
    QWidget* thumbnail() const { return thumbnail_; }
    // A tap on the row: the viewer for an image with a link, the outside
    // open for any other file.
    void activate();
    QSize sizeHint() const override { return {240, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<> loadThumbnail(bool force);
    QCoro::Task<> fetchPicture(QString url);
    QCoro::Task<> openExternally();
    void openViewer();
    bool ready() const;

    LabAttachment attachment_;
    ResolveUrl resolveUrl_;
    AttachmentViewerDeps deps_;
    bool image_;
    std::optional<QString> url_;
    bool loading_ = false;
    bool failed_ = false;
    bool opening_ = false;
    QImage picture_;
    bool pictureLoading_ = false;
    bool pictureBroken_ = false;
    QString pictureOf_;
    std::shared_ptr<CancelToken> cancel_;
    Qv2Hover* thumbnail_;
    Qv2Spinner* spinner_;
};

// One referral of the Lab tab: the header, the first tests while collapsed;
// every test, the doctor's note, the results and the actions once expanded.
class LabReferralCard final : public Qv2Hover {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onRefresh;
        std::function<void()> onRevoke;
        LabAttachmentLinks::Fetch resolveAttachmentUrl;
    };

    LabReferralCard(LabReferral referral, bool busy, bool readOnly, Actions actions, AttachmentViewerDeps deps,
                    const Clock& clock, QWidget* parent = nullptr);

    // The same referral as the list has it now; the expanded flag, the
    // link cache and the file rows already shown stay.
    void setReferral(LabReferral referral, bool busy, bool readOnly);
    const LabReferral& referral() const { return referral_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool isHighlighted() const;
    double cardOpacity() const;
    const std::shared_ptr<LabAttachmentLinks>& links() const { return links_; }

    QString hintText() const;
    QStringList metaTexts() const;
    // Names of the test chips shown, "custom" marked with a trailing " *".
    QStringList chipTexts() const;
    std::optional<QString> moreChip() const;
    std::optional<QString> doctorNote() const;
    QStringList labNoteTexts() const;
    std::optional<QString> noResultsText() const;
    QList<LabAttachmentRow*> attachmentRows() const { return rows_.values(); }
    LabAttachmentRow* attachmentRow(qint64 id) const { return rows_.value(id); }
    QWidget* refreshButton() const { return refresh_; }
    QWidget* cancelButton() const { return cancel_; }
    QWidget* busyRing() const { return busyRing_; }
    QWidget* actionsRow() const { return actionsRow_; }

    void confirmCancel();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void rebuild();
    void buildHeader(QVBoxLayout* column);
    void buildCollapsed(QVBoxLayout* column);
    void buildExpanded(QVBoxLayout* column);
    QWidget* testChip(const LabReferralLineItem& line, QWidget* parent);
    QCoro::Task<> askCancel();
    void restyleEffects();

    LabReferral referral_;
    bool busy_;
    bool readOnly_;
    Actions actions_;
    AttachmentViewerDeps deps_;
    std::shared_ptr<LabAttachmentLinks> links_;
    bool expanded_ = false;
    Qv2ExpandMotion expand_{this};

    QWidget* body_ = nullptr;
    QHash<qint64, LabAttachmentRow*> rows_;
    QLabel* hint_ = nullptr;
    QList<QLabel*> meta_;
    QList<QWidget*> chips_;
    QLabel* more_ = nullptr;
    QLabel* note_ = nullptr;
    QList<QLabel*> labNotes_;
    QLabel* noResults_ = nullptr;
    QWidget* refresh_ = nullptr;
    QWidget* cancel_ = nullptr;
    QWidget* busyRing_ = nullptr;
    QWidget* actionsRow_ = nullptr;
};

// "Cancel this referral?": true only for "Cancel referral".
QCoro::Task<bool> showCancelLabReferralDialog(QWidget* context);

using LabCancelReferralDialog = DestructiveConfirm;

} // namespace orv
