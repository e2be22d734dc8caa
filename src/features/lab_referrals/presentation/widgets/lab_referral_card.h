#pragma once
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_card.h"
#include "features/referral_kit/presentation/entry/referral_kit_file_row.h"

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
class LabAttachmentRow final : public ReferralAnswerFileRow {
    Q_OBJECT
public:
    using Thumb = Tile;

    LabAttachmentRow(LabAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                     AttachmentViewerDeps deps, QWidget* parent = nullptr);
    ~LabAttachmentRow() override;

    const LabAttachment& attachment() const { return attachment_; }
    Thumb thumb() const { return pictureTile(); }
    QWidget* thumbnail() const { return tileWidget(); }
    // A tap on the row: the viewer for an image with a link, a forced
    // thumbnail load for one without, the outside open for any other file.
    void activate();
    QSize sizeHint() const override { return {240, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool highlighted() const override;
    void openRow() override { activate(); }
    void trace(Trace what) override;
    void linkSettled() override;

private:
    LabAttachmentRow(LabAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                     AttachmentViewerDeps deps, std::shared_ptr<CancelToken> cancel, QWidget* parent);
    QCoro::Task<> openExternally();
    void openViewer();

    LabAttachment attachment_;
    AttachmentViewerDeps deps_;
    std::shared_ptr<CancelToken> cancel_;
};

// One referral of the Lab tab: the header, the first tests while collapsed;
// every test, the doctor's note, the results and the actions once expanded.
class LabReferralCard final : public ReferralCardFrame {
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
    bool isHighlighted() const override;
    double cardOpacity() const override;
    const std::shared_ptr<LabAttachmentLinks>& links() const { return links_; }

    // Names of the test chips shown, "custom" marked with a trailing " *".
    QStringList chipTexts() const;
    std::optional<QString> moreChip() const;
    std::optional<QString> doctorNote() const;
    QStringList labNoteTexts() const { return labelTexts(labNotes_); }
    std::optional<QString> noResultsText() const;
    QList<LabAttachmentRow*> attachmentRows() const { return rows_.values(); }
    LabAttachmentRow* attachmentRow(qint64 id) const { return rows_.value(id); }

protected:
    void releaseKept() override;
    void clearParts() override;
    void buildHeader(QVBoxLayout* column) override;
    void buildCollapsed(QVBoxLayout* column) override;
    void buildExpanded(QVBoxLayout* column) override;
    void afterRebuild() override;
    QCoro::Task<bool> askCancelQuestion() override;

private:
    QWidget* testChip(const LabReferralLineItem& line, QWidget* parent);

    LabReferral referral_;
    bool busy_;
    bool readOnly_;
    Actions actions_;
    AttachmentViewerDeps deps_;
    std::shared_ptr<LabAttachmentLinks> links_;

    QHash<qint64, LabAttachmentRow*> rows_;
    // Rows shown before the body is built again: the expanded body takes
    // them back, the rest go.
    QHash<qint64, LabAttachmentRow*> kept_;
    QList<QWidget*> chips_;
    QLabel* more_ = nullptr;
    QLabel* note_ = nullptr;
    QList<QLabel*> labNotes_;
    QLabel* noResults_ = nullptr;
};

// "Cancel this referral?": true only for "Cancel referral".
QCoro::Task<bool> showCancelLabReferralDialog(QWidget* context);

using LabCancelReferralDialog = DestructiveConfirm;

} // namespace orv
